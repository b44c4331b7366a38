/*
 * Reads and writes the help language kept under OPTIONS/Language in help.ini and builds the start
 * page path for it. Every code passes through CheckedLanguage, so only the German or English code
 * comes out. LanguageFilesFor picks which help.ini is used: the program's own when it may be
 * written, else a copy in the user's folder.
 */
#include "helpbrowser/language.h"

#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "platform/ini_file.h"

namespace helpbrowser {

namespace {

constexpr char kSection[] = "OPTIONS";
constexpr char kKey[] = "Language";

}  // namespace

LanguageFiles LanguageFilesFor(const std::string& program_dir, const std::string& user_folder) {
    std::string shipped = program_dir;
    if (!shipped.empty() && shipped.back() != '/') shipped += '/';
    shipped += kHelpIniName;
    // No user folder, or a writable shipped file: both paths are the shipped file.
    if (user_folder.empty() || platform::MayWrite(shipped)) return {shipped, shipped};
    std::string own = user_folder;
    // user_folder is non-empty here, since the empty case has returned.
    if (own.back() != '/') own += '/';
    own += kHelpIniName;
    std::error_code ec;
    // The first path falls back to the shipped file until the user's copy exists; the second is
    // always the user's copy.
    return {std::filesystem::exists(own, ec) ? own : shipped, own};
}

std::string CheckedLanguage(std::string_view code) {
    const std::size_t first = code.find_first_not_of(" \t");
    const std::size_t last = code.find_last_not_of(" \t");
    // Trims spaces and tabs at both ends; an all-blank code folds to "", which becomes English.
    const std::string folded = first == std::string_view::npos
                                   ? ""
                                   : platform::AsciiFold(code.substr(first, last - first + 1));
    // Any code other than German, unknown ones included, becomes English.
    return folded == kGerman ? kGerman : kEnglish;
}

std::string ReadLanguage(const std::string& ini_path) {
    const platform::IniFile ini(ini_path);
    // A missing key or file reads as English.
    return CheckedLanguage(ini.ReadString(kSection, kKey, kEnglish));
}

bool WriteLanguage(const std::string& ini_path, std::string_view code) {
    platform::IniFile ini(ini_path);
    // A file that could not be loaded is not written and reports failure.
    if (!ini.Loaded()) return false;
    return ini.WriteString(kSection, kKey, CheckedLanguage(code)) && ini.Flush();
}

std::string StartPagePath(const std::string& program_dir, std::string_view language) {
    std::string path = program_dir;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + CheckedLanguage(language) + "/index.htm";
}

}  // namespace helpbrowser
