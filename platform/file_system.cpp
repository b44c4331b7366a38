#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string TempNameBeside(const fs::path& target) {
    static std::mt19937_64 rng{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
    fs::path temp = target;
    temp += suffix;
    return temp.string();
}

// Closes the descriptor it holds.
struct FileDescriptor {
    explicit FileDescriptor(int d) : fd(d) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    const int fd;
};

// read() retried when a signal interrupts it.
ssize_t ReadSome(int fd, char* to, std::size_t size) {
    ssize_t n = 0;
    do {
        n = ::read(fd, to, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A symbolic link is written through: the file it points to gets the bytes and the link stays.
// A dangling link is replaced by the file.
fs::path ResolveLinks(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    fs::path real = fs::canonical(path, ec);
    return ec ? path : real;
}

// A working file is written anew under its name: the old file (or a link of that name) is
// removed first and the new one renamed into the free name. Renaming over an existing file
// would make the file system write the new data out at once (several milliseconds per
// megabyte); a working file needs no such care, a crash may lose it.
bool WritePieces(int fd, const BytePieces& pieces) {
    return pieces([fd](std::string_view piece) { return WriteAll(fd, piece); });
}

bool WriteWorkingFile(const std::string& path, const BytePieces& pieces) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) return false;
    const std::string temp = TempNameBeside(fs::path(path));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = WritePieces(fd, pieces);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        return false;
    }
    ::unlink(path.c_str());
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool IsReadable(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    return file.fd >= 0 && ::fstat(file.fd, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // The size read in one go; the file may have grown or shrunk meanwhile, or tell none.
    bytes.resize(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ReadSome(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ReadSome(file.fd, chunk, sizeof chunk);
        if (n <= 0) return n == 0;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, bool durable) {
    return WriteFileAtomic(
        path, [&bytes](const PieceWriter& write) { return write(bytes); }, durable);
}

bool WriteFileAtomic(const std::string& path, const BytePieces& pieces, bool durable) {
    if (!durable) return WriteWorkingFile(path, pieces);
    const fs::path target = ResolveLinks(path);
    const std::string real = target.string();
    std::error_code ec;
    if (fs::is_directory(target, ec)) return false;
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0) mode = st.st_mode & 07777;

    const std::string temp = TempNameBeside(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool written = WritePieces(fd, pieces) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), real.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
