/*
 * Picks a private per-user folder: XDG_RUNTIME_DIR when it passes the checks, else a uid-named
 * folder under a temp root, created with mode 0700 or reused. Both paths go through
 * CheckPrivateFolder, which opens without following links and inspects the opened folder.
 * UserRuntimeDir only feeds the real environment into UserRuntimeDirFrom.
 */
#include "platform/user_runtime_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string TrimSlashes(std::string path) {
    // A lone "/" is kept; "/tmp//" becomes "/tmp".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Opens the folder itself, never a link to it, and checks what is really there (no window
// between the check and the thing checked). Empty error when it is ours and private.
std::string CheckPrivateFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved because the lstat below may overwrite errno.
        const int err = errno;
        struct stat link {};
        // Linux answers ENOTDIR rather than ELOOP for a link opened as a folder.
        const bool is_link = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        if (err == ELOOP || is_link) return "\"" + path + "\" is a symbolic link";
        if (err == ENOTDIR) return "\"" + path + "\" is not a folder";
        return "\"" + path + "\" cannot be opened: " + std::strerror(err);
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!known) return "\"" + path + "\" cannot be examined";
    if (!S_ISDIR(st.st_mode)) return "\"" + path + "\" is not a folder";
    if (st.st_uid != ::geteuid())
        return "\"" + path + "\" belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    // Any group or other permission bit, even a read-only one, rejects the folder.
    if ((st.st_mode & 077) != 0) return "\"" + path + "\" is open to other users";
    return {};
}

// Also needs write and search access, since lock files and sockets are made inside it.
bool UsableXdgDir(const std::string& dir) {
    return !dir.empty() && dir.front() == '/' && CheckPrivateFolder(dir).empty() &&
           ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string UserRuntimeDirFrom(const std::string& xdg_runtime_dir, const std::string& temp_root,
                               std::string& error) {
    error.clear();
    const std::string xdg = TrimSlashes(xdg_runtime_dir);
    if (UsableXdgDir(xdg)) return xdg;

    const std::string root = TrimSlashes(temp_root.empty() ? std::string("/tmp") : temp_root);
    // A root of "/" is dropped to avoid a double slash; for uid 1000 under "/tmp" the name ends in
    // "-1000".
    const std::string dir =
        (root == "/" ? std::string() : root) + "/vornichtml-" + std::to_string(::geteuid());
    // EEXIST is accepted because an existing entry, even a link, is then judged by
    // CheckPrivateFolder.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "Cannot create the private folder \"" + dir + "\": " + std::strerror(errno);
        return {};
    }
    const std::string problem = CheckPrivateFolder(dir);
    if (!problem.empty()) {
        error = "Refusing the private folder: " + problem;
        return {};
    }
    return dir;
}

std::string UserRuntimeDir(std::string& error) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    return UserRuntimeDirFrom(xdg != nullptr ? xdg : "", "/tmp", error);
}

}  // namespace platform
