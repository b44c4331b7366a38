#pragma once
// Where the program writes its settings (prg.ini, trim.ini), styles, work files and report: its
// own folder when the user may write there, else the user's settings folder
// (platform/user_config_dir.h), which receives a copy of every shipped settings and style file
// it does not hold yet. Skins, help pages and the other shipped files are always read from the
// program folder.

#include <string>

namespace formatter {

// The folder the program writes into, with a trailing "/". programDir is the program's own
// folder (trailing "/"). When the user's folder cannot be made, the program folder is answered
// and error says why (writes there then fail with their own messages).
std::string WritableProgramFolder(const std::string& programDir, std::string& error);

}  // namespace formatter
