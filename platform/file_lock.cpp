/*
 * Makes processes take turns on a file by holding flock on an open descriptor. A process-wide
 * table keyed by device and inode lets every lock of one process on the same file share one
 * descriptor and count its holders. Take opens the file, refuses anything but a regular file, and
 * either joins an entry already in the table or takes the flock, waiting if needed, and records
 * it. Release drops one holder and closes the descriptor, which frees the flock, when the count
 * reaches zero.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace platform {

namespace {

using FileKey = std::pair<unsigned long long, unsigned long long>;  // device, inode

// The descriptor that carries the flock stays open while holders is above zero.
struct HeldLock {
    int fd = -1;
    int holders = 0;
};

// The locks this process holds: flock would make a second descriptor of the same file wait
// for the first.
struct LockTable {
    std::mutex mutex;
    std::map<FileKey, HeldLock> locks;
};

// Built on first use, so the table exists before any lock is taken.
LockTable& Table() {
    static LockTable table;
    return table;
}

FileKey KeyOf(const struct stat& st) {
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

int OpenForLock(const std::string& path, bool lockFile) {
    if (lockFile)
        return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    // Without waiting in the open (a FIFO); a file the user may only write is locked too.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A file the user may only write fails the read-only open with EACCES; flock works on a
    // descriptor of either mode.
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    return fd;
}

int LockRetried(int fd, int operation) {
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept
    : held_(std::exchange(other.held_, false)), device_(other.device_), inode_(other.inode_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        held_ = std::exchange(other.held_, false);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

FileLock::~FileLock() {
    Release();
}

FileLock FileLock::OnFile(const std::string& path, const std::function<void()>& waiting) {
    return Take(path, false, waiting);
}

FileLock FileLock::OnLockFile(const std::string& path, const std::function<void()>& waiting) {
    return Take(path, true, waiting);
}

FileLock FileLock::Take(const std::string& path, bool lockFile,
                        const std::function<void()>& waiting) {
    FileLock lock;
    bool toldWaiting = false;
    for (;;) {
        const int fd = OpenForLock(path, lockFile);
        struct stat st {};
        if (fd < 0) return lock;
        // Folders, FIFOs and devices are refused, so only regular files are ever locked.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return lock;
        }
        const FileKey key = KeyOf(st);
        LockTable& table = Table();
        {
            const std::lock_guard<std::mutex> guard(table.mutex);
            const auto found = table.locks.find(key);
            // Already held by this process: the new descriptor is closed at once, since a flock on
            // it would wait for the process's own lock.
            if (found != table.locks.end()) {
                ::close(fd);
                ++found->second.holders;
                lock.held_ = true;
                std::tie(lock.device_, lock.inode_) = key;
                return lock;
            }
        }
        // The lock is tried without blocking first, so waiting is called only when another process
        // holds it; toldWaiting keeps it to one call across retries of the loop.
        if (LockRetried(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) {
                ::close(fd);
                return lock;
            }
            if (!toldWaiting && waiting) waiting();
            toldWaiting = true;
            if (LockRetried(fd, LOCK_EX) != 0) {
                ::close(fd);
                return lock;
            }
        }
        // The holder before may have put another file in its place: that one is locked.
        struct stat now {};
        // When the name now leads to another inode, this lock is dropped and the loop locks the
        // new file; when stat fails, the lock on the opened file is kept.
        if (::stat(path.c_str(), &now) == 0 && KeyOf(now) != key) {
            ::close(fd);
            continue;
        }
        const std::lock_guard<std::mutex> guard(table.mutex);
        table.locks[key] = HeldLock{fd, 1};
        lock.held_ = true;
        std::tie(lock.device_, lock.inode_) = key;
        return lock;
    }
}

void FileLock::Release() {
    if (!held_) return;
    held_ = false;
    LockTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.mutex);
    const auto found = table.locks.find({device_, inode_});
    // Only the last holder closes the descriptor, which frees the flock for other processes.
    if (found == table.locks.end() || --found->second.holders > 0) return;
    ::close(found->second.fd);
    table.locks.erase(found);
}

}  // namespace platform
