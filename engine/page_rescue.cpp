#include "engine/page_rescue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/engine_data.h"
#include "engine/engine_host.h"
#include "platform/file_system.h"

namespace engine {

namespace {

// "<device>-<inode>" in hex of the file a link names; empty when it is no regular file.
std::string FileNumbers(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    char text[48];
    std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return text;
}

struct RescueNames {
    std::string bytes;  // the old bytes
    std::string page;   // the page's name
};

RescueNames NamesFor(const std::string& numbers) {
    const std::string base = RescueFolder() + numbers;
    return {base + ".htm", base + ".path"};
}

// The files and what a run killed while it wrote them left.
void RemoveRescue(const RescueNames& names) {
    for (const std::string& name : {names.bytes, names.page}) {
        ::unlink(name.c_str());
        ::unlink(platform::TemporaryNameOf(name).c_str());
    }
}

// A plain file of the user's own: in a folder others may write too, a file they put there is
// never taken for his page's old text.
bool IsOwnPlainFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool MakeRescueFolder() {
    const std::string folder = RescueFolder();
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether the page was written later than a stopped run could have written it: a minute after
// its old text was kept.
bool ChangedSinceKept(const std::string& page, const std::string& kept) {
    struct stat pageStat {};
    struct stat keptStat {};
    if (::stat(page.c_str(), &pageStat) != 0 || ::stat(kept.c_str(), &keptStat) != 0) return false;
    return pageStat.st_mtim.tv_sec > keptStat.st_mtim.tv_sec + 60;
}

}  // namespace

std::string RescueFolder() {
    return Data().ProgramDir + "rescue/";
}

std::string WriteKeepingOldBytes(const std::string& page, const std::function<bool()>& write) {
    if (!platform::RewritesInPlace(page)) {
        return write() ? std::string() : "it could not be saved: " + platform::LastErrorText();
    }
    const std::string numbers = FileNumbers(page);
    const RescueNames names = NamesFor(numbers);
    std::string old;
    // Written under the page's lock: a killed run's temporaries are replaced by name.
    const platform::WriteOptions kept{.mode = 0600, .soleWriter = true};
    if (numbers.empty() || !platform::ReadFileBytes(page, old) || !MakeRescueFolder() ||
        !platform::WriteFileAtomic(names.bytes, old, kept) ||
        !platform::WriteFileAtomic(names.page, platform::ResolvedFile(page), kept)) {
        return "its old text could not be kept in " + RescueFolder() +
               " before it was rewritten in place: " + platform::LastErrorText();
    }
    if (write()) {
        RemoveRescue(names);
        return {};
    }
    const std::string failure = "it could not be saved: " + platform::LastErrorText();
    // A write in place that failed half way is undone; the old size always fits.
    if (platform::WriteFileAtomic(page, old, {.kind = platform::WriteKind::kUserFile}))
        RemoveRescue(names);
    return failure;
}

bool PutBackStoppedRewrite(const std::string& page) {
    const std::string numbers = FileNumbers(page);
    if (numbers.empty()) return true;
    const RescueNames names = NamesFor(numbers);
    std::string named;
    std::string old;
    if (!IsOwnPlainFile(names.page) || !IsOwnPlainFile(names.bytes) ||
        !platform::ReadFileBytes(names.page, named, false))
        return true;
    // Only for the page they were kept of (the numbers of a removed file are given again).
    if (FileNumbers(named) != numbers || !platform::ReadFileBytes(names.bytes, old, false))
        return true;
    if (ChangedSinceKept(page, names.bytes)) {
        // Edited since the stopped run (in place, by another program): its text is the user's
        // now. The old text stays where it is, offered no more.
        ::unlink(names.page.c_str());
        Host().ShowMessage("A run stopped while it rewrote " + page +
                               ";\r\nthe page was changed since and is left as it is. Its text "
                               "from before that run is kept in:\r\n" +
                               names.bytes,
                           0);
        return true;
    }
    if (!platform::WriteFileAtomic(page, old,
                                   {.kind = platform::WriteKind::kUserFile, .soleWriter = true})) {
        Host().ShowMessage(
            "A run stopped while it rewrote this page; its text from before "
            "that run is kept in:\r\n" +
                names.bytes + "\r\nbut could not be put back: " + platform::LastErrorText(),
            1);
        return false;
    }
    RemoveRescue(names);
    Host().ShowMessage("A run stopped while it rewrote " + page +
                           ";\r\nits text from before that run was put back.",
                       0);
    return true;
}

void RemoveLeftoverTemporaryOf(const std::string& file) {
    ::unlink(platform::TemporaryNameOf(file).c_str());
    const std::string resolved = platform::ResolvedFile(file);
    if (resolved != file) ::unlink(platform::TemporaryNameOf(resolved).c_str());
}

}  // namespace engine
