#pragma once
// What the help browser puts in place of an include directive <!--#command name="value"-->
// (FrameViewerInclude): "Date" and "Time" give the current date and time, "Include" with a
// first parameter FILE="name" gives the contents of that file. Commands ignore letter case.

#include <QDateTime>
#include <string>
#include <vector>

namespace helpbrowser {

// The text for the directive; "" for an unknown command or a file that cannot be read (also
// one that is no regular file of stored data or is larger than platform::kMaxDocumentBytes).
// params are the directive's lines NAME="value" as the parser hands them over; a relative
// file name is taken from base_dir (the folder of the page being read).
std::string IncludeText(const std::string& command, const std::vector<std::string>& params,
                        const std::string& base_dir, const QDateTime& now);

}  // namespace helpbrowser
