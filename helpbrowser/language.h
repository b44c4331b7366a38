#pragma once
// The help browser's language: "eng" or "ger", kept in help.ini beside the program
// ([OPTIONS] Language); each language has its own help folder with a start page index.htm.
// In an installed copy, where the user may not write beside the program, his choice is kept
// in help.ini of his settings folder.

#include <string>
#include <string_view>

namespace helpbrowser {

inline constexpr char kHelpIniName[] = "help.ini";
inline constexpr char kEnglish[] = "eng";
inline constexpr char kGerman[] = "ger";

// The files the language is read from and stored in: both help.ini beside the program while
// the user may write it (or no settings folder of his is known); else help.ini in his folder,
// which is read once it exists (the shipped file until then) and whose folder the writer
// makes.
struct LanguageFiles {
    std::string read;
    std::string write;
};
LanguageFiles LanguageFilesFor(const std::string& program_dir, const std::string& user_folder);

// "eng" or "ger" (letter case ignored, blanks around trimmed); anything else is "eng".
std::string CheckedLanguage(std::string_view code);

// The language stored in the settings file; "eng" when it is missing, unreadable or unknown.
std::string ReadLanguage(const std::string& ini_path);

// Stores the language (an unknown code is stored as "eng"). False when the file cannot be
// written; an existing file that could not be read is never written over.
bool WriteLanguage(const std::string& ini_path, std::string_view code);

// <program dir>/<language>/index.htm; program_dir may end in '/' or not.
std::string StartPagePath(const std::string& program_dir, std::string_view language);

}  // namespace helpbrowser
