#include "formatter/writable_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/text_routines.h"
#include "platform/directory.h"
#include "platform/file_system.h"

namespace formatter {

namespace {

namespace fs = std::filesystem;

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* account = ::getpwuid(::geteuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
}

// The shipped settings and style files, relative to the program folder.
std::vector<std::string> ShippedSettingsFiles(const std::string& programDir) {
    std::vector<std::string> files = {"prg.ini", "trim.ini"};
    std::vector<platform::DirEntry> styles;
    platform::ListDirectory(programDir + "styles/", styles);
    for (const platform::DirEntry& style : styles) {
        if (!style.isDirectory) continue;
        for (const char* name : {"options.ini", "tag.ini"})
            files.push_back("styles/" + style.name + "/" + name);
    }
    return files;
}

// Copies every shipped file the user's folder does not hold yet; what is there stays.
bool Seed(const std::string& programDir, const std::string& folder) {
    bool complete = true;
    for (const std::string& file : ShippedSettingsFiles(programDir)) {
        const std::string from = programDir + file;
        const std::string to = folder + file;
        if (!platform::IsRegularFile(from) ||
            fs::symlink_status(to).type() != fs::file_type::not_found)
            continue;
        std::error_code ec;
        fs::create_directories(fs::path(to).parent_path(), ec);
        complete = engine::CopyFileKeepDate(from, to) && complete;
    }
    return complete;
}

}  // namespace

std::string UserConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = config != nullptr && config[0] == '/' ? config : "";
    if (base.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = engine::EnsureTrailingSlash(home) + ".config";
    }
    return engine::EnsureTrailingSlash(base) + "vornichtml/";
}

std::string WritableProgramFolder(const std::string& programDir, std::string& error) {
    error.clear();
    if (platform::MayWrite(programDir)) return programDir;
    const std::string folder = UserConfigFolder();
    if (folder.empty()) {
        error = "No folder of your own was found to keep the settings in.";
        return programDir;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!platform::IsDirectory(folder) || !platform::MayWrite(folder)) {
        error = "The settings folder " + folder + " cannot be written.";
        return programDir;
    }
    if (!Seed(programDir, folder))
        error = "Not every shipped settings file could be copied to " + folder + ".";
    return folder;
}

}  // namespace formatter
