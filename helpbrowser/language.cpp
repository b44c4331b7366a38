#include "helpbrowser/language.h"

#include "platform/ini_file.h"

namespace helpbrowser {

namespace {

constexpr char kSection[] = "OPTIONS";
constexpr char kKey[] = "Language";

}  // namespace

std::string CheckedLanguage(std::string_view code) {
    const std::size_t first = code.find_first_not_of(" \t");
    const std::size_t last = code.find_last_not_of(" \t");
    const std::string folded = first == std::string_view::npos
                                   ? ""
                                   : platform::AsciiFold(code.substr(first, last - first + 1));
    return folded == kGerman ? kGerman : kEnglish;
}

std::string ReadLanguage(const std::string& ini_path) {
    const platform::IniFile ini(ini_path);
    return CheckedLanguage(ini.ReadString(kSection, kKey, kEnglish));
}

bool WriteLanguage(const std::string& ini_path, std::string_view code) {
    platform::IniFile ini(ini_path);
    if (!ini.Loaded()) return false;
    return ini.WriteString(kSection, kKey, CheckedLanguage(code)) && ini.Flush();
}

std::string StartPagePath(const std::string& program_dir, std::string_view language) {
    std::string path = program_dir;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + CheckedLanguage(language) + "/index.htm";
}

}  // namespace helpbrowser
