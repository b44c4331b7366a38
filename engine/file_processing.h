#pragma once
// One file through the engine in the current run mode, with the disk check, backup names and
// the protocol's report lines.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/white_space_rules.h"

namespace engine {

// Free bytes in a folder; nullopt when it cannot be told (the disk check is then skipped).
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::string& folder)>;
// Replaces the free-space query (tests); an empty function restores the real one.
void SetFreeSpaceQuery(FreeSpaceQuery query);

// Exit status of the program after "Disk full".
inline constexpr int kExitDiskFull = 3;

// Runs the current RunMode on the file; the result is left in OutputLines (restore copies the
// backup back itself, keeping the page's old bytes while it rewrites it in place). 1 handled;
// 0 skipped (file or backup missing, unreadable, disk full).
int ProcessFile(const std::string& file);
// Reads the file into SourceText with LF line ends. 1 loaded, 0 missing or unreadable.
int LoadSourceFile(const std::string& file);
// The page's own rules for a run (ReadPageWhiteSpace): page is its text, file where its linked
// stylesheets resolve ("" nowhere); each sheet is read once per job (Stylesheets).
WhiteSpaceRules PageRules(std::string_view page, const std::string& file);
// False (after the message, with the program ended) when the file's folder has less than four
// times the file's size free.
bool CheckDiskSpace(const std::string& file);
// Says "Disk full" for the file's folder and ends the program with kExitDiskFull.
void EndForFullDisk(const std::string& file);
// Says "Disk full" for the folder (the settings folder, whose working files did not fit) and
// ends the program with kExitDiskFull.
void EndForFullFolder(const std::string& folder);

std::string MakeBackupName(const std::string& file, const std::string& extension);
// Whether Restore can be offered for the current job.
bool BackupExists();
// JobDir + "_BAK00/" .. "_BAK99/": the first that does not exist; empty when all do.
std::string FindFreeBackupDirName();
// Sets BackupDir and makes the folder; false (after a message) when none could be made.
bool CreateBackupDir();
// BackupDir + the file's path below JobDir; empty for a file outside JobDir.
std::string MirrorPathInBackupDir(const std::string& file);

// Adds the file's line to the protocol and its sizes to the totals.
// result is what ProcessFile answered.
void AddReportLine(std::int64_t before, std::int64_t after, int result);
// What the protocol and status lines of a page add when the page's own stylesheets keep all of
// it as written (so the run changed nothing): a note that says so; else empty.
std::string WholePageKeptNote();
std::string MakeSavingsText(std::int64_t before, std::int64_t after);

}  // namespace engine
