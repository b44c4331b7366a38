#pragma once
// The user's own settings folder of the programs: $XDG_CONFIG_HOME/vornichtml when that names
// an absolute path, else $HOME/.config/vornichtml, else the same below the home folder of the
// user's account. Programs installed where the user may not write keep his settings there.

#include <string>

namespace platform {

// The folder with a trailing "/"; empty when no home folder is known.
std::string UserConfigFolder();

// Makes the folder and every missing folder above it, each only the user's to enter (0700), as
// a settings folder is made; folders already there stay as they are. False when it is not a
// folder at the end.
bool MakePrivateFolders(const std::string& folder);

}  // namespace platform
