#pragma once
// Finding files on disk: the HTML files of a directory-tree job and the style folders.

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_data.h"

namespace engine {

// Appends the accepted files below dir to JobFiles: entries in name order (without regard to
// case), sub-folders walked depth first where they stand. Hidden entries (names beginning
// with "."), folders whose name contains "_vti_cnf" (any case) and symbolic links to folders
// are skipped. The file-system root is refused with a message; answers false then.
bool CollectFilesRecursive(const std::string& dir);

// The extension filter of the tree dialog's current choice (Data().TreeFilterIndex).
bool MatchesTypeFilter(std::string_view fileName);

// An existing file whose extension begins with .htm, .asp, .sht, .dht, .cfm or .xml (any case);
// with validation on (or in a command-line run) a non-XML file must also hold "<html" (any case).
bool IsAcceptedHtmlFile(const std::string& path);
// Why the file is not accepted, in words for a message ("not found", "permission denied",
// "not a regular file", "empty", ...); empty when it is accepted.
std::string WhyNotAcceptedHtmlFile(const std::string& path);

// True for a symbolic link whose file lies outside the folder root (a tree job skips it).
bool IsLinkOutside(const std::string& file, const std::string& root);

// Fills list with the names of the valid style folders of stylesDir, sorted without regard to
// case, and answers their number. None: tells the user, asks the host to end the program with
// a non-zero status, and answers 0.
int ListStyleDirs(const std::string& stylesDir, Lines& list);

// Removes the temporary files a killed run left in the program's writable folder and its style
// folders (only names the program makes, older than ten minutes).
void RemoveStaleTemporaries();

// True when the folder holds both options.ini and tag.ini.
bool IsValidStyleDir(const std::string& dir);

}  // namespace engine
