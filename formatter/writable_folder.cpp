/*
 * Picks the folder the program writes into: the program folder when the user may write there, else
 * the user's settings folder, made and seeded with shipped files it lacks. ShippedSettingsFiles
 * lists prg.ini, trim.ini and each style subfolder's options.ini and tag.ini. Seed copies the
 * missing ones, and WritableProgramFolder fills error whenever it falls back.
 */
#include "formatter/writable_folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/text_routines.h"
#include "platform/directory.h"
#include "platform/file_system.h"
#include "platform/user_config_dir.h"

namespace formatter {

namespace {

namespace fs = std::filesystem;

// The shipped settings and style files, relative to the program folder.
std::vector<std::string> ShippedSettingsFiles(const std::string& programDir) {
    std::vector<std::string> files = {"prg.ini", "trim.ini"};
    std::vector<platform::DirEntry> styles;
    platform::ListDirectory(programDir + "styles/", styles);
    for (const platform::DirEntry& style : styles) {
        // Only subfolders count as styles: styles/compact/ adds styles/compact/options.ini and
        // styles/compact/tag.ini.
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
        // A missing shipped file is skipped without marking the seed incomplete; symlink_status
        // makes even a dangling link at the target count as present.
        if (!platform::IsRegularFile(from) ||
            fs::symlink_status(to).type() != fs::file_type::not_found)
            continue;
        std::error_code ec;
        fs::create_directories(fs::path(to).parent_path(), ec);
        // The copy runs before the &&, so a failure does not stop the later files.
        complete = engine::CopyFileKeepDate(from, to) && complete;
    }
    return complete;
}

}  // namespace

std::string WritableProgramFolder(const std::string& programDir, std::string& error) {
    error.clear();
    if (platform::MayWrite(programDir)) return programDir;
    const std::string folder = platform::UserConfigFolder();
    if (folder.empty()) {
        error = "No folder of your own was found to keep the settings in.";
        return programDir;
    }
    platform::MakePrivateFolders(folder);
    if (!platform::IsDirectory(folder) || !platform::MayWrite(folder)) {
        error = "The settings folder " + folder + " cannot be written.";
        return programDir;
    }
    // A partial copy still answers the user folder; only error reports it.
    if (!Seed(programDir, folder))
        error = "Not every shipped settings file could be copied to " + folder + ".";
    return folder;
}

}  // namespace formatter
