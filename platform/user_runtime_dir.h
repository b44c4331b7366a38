#pragma once
// The user's private folder for lock files and local sockets.
//
// $XDG_RUNTIME_DIR is taken when it is an absolute path to a real folder (not a link) that the
// user owns and nobody else may enter. Otherwise a folder "vornichtml-<uid>" under /tmp is
// used, created with mode 0700 when missing. An existing one is accepted only when it is a
// real folder, owned by the user, closed to everyone else; links are never followed.

#include <string>

namespace platform {

// The folder (no trailing '/'), or an empty string with a readable reason in error.
std::string UserRuntimeDir(std::string& error);

// The same decision with the environment given: the value of $XDG_RUNTIME_DIR (empty: unset)
// and the folder that holds the fallback (normally "/tmp").
std::string UserRuntimeDirFrom(const std::string& xdg_runtime_dir, const std::string& temp_root,
                               std::string& error);

}  // namespace platform
