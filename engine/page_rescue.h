#pragma once
// A page rewritten in place (it has a second hard link, or lies in a folder the user may not
// write) is torn when the run is killed while it writes. Its old bytes are kept first in the
// "rescue/" folder of the program's writable folder: "<device>-<inode>.htm" holds them and
// "<device>-<inode>.path" names the page; both go once the page is written. A run that finds
// them for its page (a run before it was stopped while it wrote) puts the old bytes back
// before it does anything else. Callers hold the page's lock.

#include <functional>
#include <string>

namespace engine {

// ProgramDir + "rescue/".
std::string RescueFolder();

// Calls write, which writes the page; when the page is rewritten in place its old bytes are
// kept before and put back when write fails. Empty when written, else what failed (errno and
// the platform's last error tell why).
std::string WriteKeepingOldBytes(const std::string& page, const std::function<bool()>& write);

// Puts back the old bytes a stopped run kept for the page, and tells the user. False when they
// are there but could not be put back.
bool PutBackStoppedRewrite(const std::string& page);

// Removes the temporary files a killed run left while it wrote the file under its lock (the
// one name a sole writer gives them, beside the file a link names too).
void RemoveLeftoverTemporaryOf(const std::string& file);

}  // namespace engine
