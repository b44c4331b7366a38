#pragma once
// File names as the viewer handles them: full paths, folders and extensions.

#include <string>

namespace viewer {

// The name made absolute against the current folder, "." and ".." resolved by the text.
std::string FullPathOf(const std::string& name);
// Everything up to and including the last folder separator ("/" or "\"); "" when none.
std::string FolderOf(const std::string& name);
// The extension from the last dot after the last folder separator (".htm"); "" when none.
std::string ExtensionOf(const std::string& name);
// Raises std::runtime_error "Can't locate file: " + name unless name is a regular file (or a
// link to one): what every load of a missing page says.
void RequireExistingFile(const std::string& name);

}  // namespace viewer
