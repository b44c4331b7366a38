#include "platform/file_system.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string RandomTempNameBeside(const fs::path& target) {
    static std::mt19937_64 rng{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
    fs::path temp = target;
    temp += suffix;
    return temp.string();
}

// FNV-1a of the text: the fixed digits of a sole writer's temporary name.
std::uint64_t NameDigits(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The process's umask, read without changing it.
mode_t CurrentUmask() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    unsigned mask = 022;
    if (status != nullptr) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
        }
        std::fclose(status);
    }
    return static_cast<mode_t>(mask & 0777);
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

std::optional<std::size_t>& WriteLimit() {
    static std::optional<std::size_t> limit;
    return limit;
}

thread_local int lastError = 0;

bool Fail(int error) {
    lastError = error;
    errno = error;
    return false;
}

bool FailWithErrno() {
    return Fail(errno != 0 ? errno : EIO);
}

// Writes every byte from offset on, retrying interrupted and short writes. already: the bytes
// of the file written before these (for the test limit).
bool WriteAll(int fd, std::string_view bytes, off_t offset = -1, std::size_t already = 0) {
    std::size_t size = bytes.size();
    const std::size_t room =
        WriteLimit() ? (*WriteLimit() > already ? *WriteLimit() - already : 0) : size;
    const bool limited = size > room;
    if (limited) size = room;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = offset < 0 ? ::write(fd, bytes.data() + done, size - done)
                                     : ::pwrite(fd, bytes.data() + done, size - done,
                                                offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FailWithErrno();
        if (n == 0) return Fail(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return limited ? Fail(ENOSPC) : true;
}

// A symbolic link is written through: the file it points to gets the bytes and the link stays.
// A dangling link is replaced by the file.
fs::path ResolveLinks(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    fs::path real = fs::canonical(path, ec);
    return ec ? path : real;
}

// The new file gets the old one's owner and group where the user may set them (the group
// alone when only that is allowed), and its permissions after that.
void KeepOwnerAndMode(int fd, const struct stat& old, mode_t mode) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    (void)::fchmod(fd, mode);
}

// A file with more than one name is rewritten in place: the new size is reserved first, so a
// full disk refuses the write before the file is touched.
bool WriteInPlace(const std::string& real, std::string_view bytes) {
    if (WriteLimit() && bytes.size() > *WriteLimit()) return Fail(ENOSPC);
    const FileDescriptor file(::open(real.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd < 0) return FailWithErrno();
    const auto size = static_cast<off_t>(bytes.size());
    if (size > 0) {
        const int reserved = ::posix_fallocate(file.fd, 0, size);
        if (reserved != 0) return Fail(reserved);
    }
    if (!WriteAll(file.fd, bytes, 0)) return false;
    if (::ftruncate(file.fd, size) != 0 || ::fsync(file.fd) != 0) return FailWithErrno();
    return true;
}

// Every piece written to fd, in order; *size gets the number of bytes written.
bool WritePieces(int fd, const BytePieces& pieces, std::size_t* size = nullptr) {
    std::size_t written = 0;
    const bool ok = pieces([fd, &written](std::string_view piece) {
        if (!WriteAll(fd, piece, -1, written)) return false;
        written += piece.size();
        return true;
    });
    if (size != nullptr) *size = written;
    return ok;
}

enum class Overwrite { kNotTaken, kWritten, kFailed };

// A working file written over its old bytes once the disk has reserved the new size: no new
// file, no rename, nothing for the file system to write out at once. Only a plain file of the
// user's own with one name is taken (a link or a second name would carry the bytes elsewhere);
// the file is never cut to nothing first (which would make the file system write it out on
// close). A full disk refuses the write before the file is touched.
Overwrite OverwriteWorkingFile(const std::string& real, const struct stat& old,
                               const BytePieces& pieces, std::size_t size, mode_t mode) {
    if (!S_ISREG(old.st_mode) || old.st_nlink != 1 || old.st_uid != ::geteuid())
        return Overwrite::kNotTaken;
    const FileDescriptor file(::open(real.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat now {};
    if (file.fd < 0 || ::fstat(file.fd, &now) != 0 || now.st_dev != old.st_dev ||
        now.st_ino != old.st_ino || now.st_nlink != 1)
        return Overwrite::kNotTaken;
    if ((now.st_mode & 07777) != mode && ::fchmod(file.fd, mode) != 0) return Overwrite::kNotTaken;
    if (WriteLimit() && size > *WriteLimit()) {
        Fail(ENOSPC);
        return Overwrite::kFailed;
    }
    if (size > static_cast<std::size_t>(now.st_size)) {
        const int reserved = ::posix_fallocate(file.fd, 0, static_cast<off_t>(size));
        if (reserved != 0) {
            Fail(reserved);
            return Overwrite::kFailed;
        }
    }
    std::size_t written = 0;
    if (!WritePieces(file.fd, pieces, &written)) return Overwrite::kFailed;
    if (::ftruncate(file.fd, static_cast<off_t>(written)) != 0) {
        FailWithErrno();
        return Overwrite::kFailed;
    }
    return Overwrite::kWritten;
}

// The pieces joined (for the rare write that needs the whole size first).
bool JoinPieces(const BytePieces& pieces, std::string& bytes) {
    return pieces([&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    });
}

}  // namespace

bool IsReadable(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    return file.fd >= 0 && ::fstat(file.fd, &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<std::string>*& ReadLog() {
    static std::vector<std::string>* log = nullptr;
    return log;
}

void LogReadsForTests(std::vector<std::string>* log) {
    ReadLog() = log;
}

namespace {

// File systems whose files are the kernel's live state rather than stored data.
bool OnPseudoFileSystem(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case BPF_FS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case PSTOREFS_MAGIC:
        case EFIVARFS_MAGIC:
        case BINFMTFS_MAGIC:
        case 0x62656570:  // configfs
        case 0x65735543:  // fusectl
            return true;
        default:
            return false;
    }
}

// errno for a descriptor that is no regular file of stored data of at most maxBytes; 0 for one.
int RefusalOf(int fd, std::size_t maxBytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if (OnPseudoFileSystem(fd)) return ENODEV;
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return EFBIG;
    return 0;
}

}  // namespace

RegularFile::RegularFile(const std::string& path, std::size_t maxBytes)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)), left_(maxBytes) {
    if (fd_ < 0) return;
    // The file stays non-blocking: a regular file ignores it, and whatever else slips through
    // answers at once instead of waiting.
    if (const int error = RefusalOf(fd_, maxBytes)) {
        Close();
        errno = error;
    }
}

std::string ReadRefusalText(int error) {
    switch (error) {
        case EINVAL:
            return "not a regular file";
        case ENODEV:
            return "a file of the system's live state, not a document";
        case EFBIG:
            return "larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MB";
        case EAGAIN:
            return "gives no data without waiting";
        default:
            return std::strerror(error);
    }
}

RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(other.fd_), left_(other.left_) {
    other.fd_ = -1;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        left_ = other.left_;
        other.fd_ = -1;
    }
    return *this;
}

RegularFile::~RegularFile() {
    Close();
}

long RegularFile::Read(void* to, std::size_t size) {
    if (fd_ < 0) return -1;
    // One byte past the limit is asked for, so that a file grown past it is told from one
    // that ends there.
    const ssize_t n = ReadSome(fd_, static_cast<char*>(to), std::min(size, left_ + 1));
    if (n < 0) return -1;
    if (static_cast<std::size_t>(n) > left_) {
        errno = EFBIG;
        return -1;
    }
    left_ -= static_cast<std::size_t>(n);
    return static_cast<long>(n);
}

bool ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    if (ReadLog() != nullptr) ReadLog()->push_back(path);
    RegularFile file(path, maxBytes);
    if (!file.IsOpen()) return false;
    std::string read;
    char chunk[1 << 16];
    for (;;) {
        const long n = file.Read(chunk, sizeof chunk);
        if (n < 0) return false;
        if (n == 0) break;
        read.append(chunk, static_cast<std::size_t>(n));
    }
    bytes = std::move(read);
    return true;
}

void RegularFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool ReadFileBytes(const std::string& path, std::string& bytes, bool followLinks) {
    if (ReadLog() != nullptr) ReadLog()->push_back(path);
    const FileDescriptor file(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW)));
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

bool WriteFileAtomic(const std::string& path, const std::string& bytes, bool durable,
                     WriteKind kind) {
    return WriteFileAtomic(path, bytes, WriteOptions{.durable = durable, .kind = kind});
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes,
                     const WriteOptions& options) {
    WriteOptions withSize = options;
    withSize.size = bytes.size();
    return WriteFileAtomic(
        path, [&bytes](const PieceWriter& write) { return write(bytes); }, withSize);
}

bool WriteFileAtomic(const std::string& path, const BytePieces& pieces, bool durable,
                     WriteKind kind, std::size_t size) {
    return WriteFileAtomic(path, pieces,
                           WriteOptions{.durable = durable, .kind = kind, .size = size});
}

namespace {

// A new temporary file beside the target, only the user's to read; a sole writer's fixed
// name left by a killed run is replaced.
int CreateTemporary(const std::string& temp, bool soleWriter) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(temp.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST && soleWriter && ::unlink(temp.c_str()) == 0)
        fd = ::open(temp.c_str(), flags, 0600);
    return fd;
}

bool InPlaceTarget(const struct stat& st, const std::string& real) {
    if (st.st_nlink > 1) return true;
    const fs::path folder = fs::path(real).parent_path();
    return ::access((folder.empty() ? fs::path(".") : folder).c_str(), W_OK | X_OK) != 0;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, const BytePieces& pieces,
                     const WriteOptions& options) {
    const bool userFile = options.kind == WriteKind::kUserFile;
    const bool working = !options.durable && !userFile;
    const fs::path target = userFile ? ResolveLinks(path) : fs::path(path);
    const std::string real = target.string();
    struct stat old {};
    const bool exists = ::lstat(real.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return Fail(EISDIR);
    const bool regular = exists && S_ISREG(old.st_mode);
    mode_t mode = regular ? old.st_mode & 07777 : 0644 & ~CurrentUmask();
    if (working) mode = 0600;
    if (options.mode >= 0) mode = static_cast<mode_t>(options.mode) & 07777;
    if (working && regular && options.size != kSizeUnknown) {
        const Overwrite done = OverwriteWorkingFile(real, old, pieces, options.size, mode);
        if (done != Overwrite::kNotTaken) return done == Overwrite::kWritten;
    }
    if (userFile && regular) {
        if (!MayWrite(real)) return Fail(EACCES);
        if (InPlaceTarget(old, real)) {
            std::string bytes;
            return JoinPieces(pieces, bytes) && WriteInPlace(real, bytes);
        }
    }

    const std::string temp =
        options.soleWriter ? TemporaryNameOf(real) : RandomTempNameBeside(target);
    const int fd = CreateTemporary(temp, options.soleWriter);
    if (fd < 0) return FailWithErrno();
    bool ok = WritePieces(fd, pieces) && (!options.durable || ::fsync(fd) == 0 || FailWithErrno());
    // The file is the user's alone until it has its name.
    struct stat owner {};
    if (ok && userFile && regular) {
        KeepOwnerAndMode(fd, old, mode);
    } else if (ok && !options.ownerOf.empty() && ::stat(options.ownerOf.c_str(), &owner) == 0) {
        KeepOwnerAndMode(fd, owner, mode);
    } else if (ok && ::fchmod(fd, mode) != 0) {
        ok = FailWithErrno();
    }
    if (::close(fd) != 0 && ok) ok = FailWithErrno();
    // A working file: the old one goes first, so that the rename does not replace a file.
    if (ok && working && exists) ::unlink(real.c_str());
    if (ok && ::rename(temp.c_str(), real.c_str()) != 0) ok = FailWithErrno();
    if (ok) return true;
    const int error = lastError;
    ::unlink(temp.c_str());
    return Fail(error);
}

bool RewritesInPlace(const std::string& path) {
    const std::string real = ResolveLinks(path).string();
    struct stat st {};
    return ::lstat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) && MayWrite(real) &&
           InPlaceTarget(st, real);
}

std::string ResolvedFile(const std::string& path) {
    return ResolveLinks(path).string();
}

std::string TemporaryNameOf(const std::string& path) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                  static_cast<unsigned long long>(NameDigits(fs::path(path).filename().string())));
    return path + suffix;
}

int PermissionBits(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

bool LastErrorWasDiskFull() {
    return lastError == ENOSPC || lastError == EDQUOT;
}

std::vector<std::string> StaleTemporariesIn(const std::string& folder, long maxAgeSeconds) {
    std::vector<std::string> stale;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return stale;
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        // "<name>." + 16 hex digits + ".tmp", as TempNameBeside makes them.
        if (name.size() < 22 ||
            !IsTemporaryNameOf(name, std::string_view(name).substr(0, name.size() - 21)))
            continue;
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        const auto age = now - entry.last_write_time(ec);
        if (ec || age < std::chrono::seconds(maxAgeSeconds)) continue;
        stale.push_back(std::move(name));
    }
    return stale;
}

int RemoveStaleTemporaries(const std::string& folder, long maxAgeSeconds) {
    int removed = 0;
    std::error_code ec;
    for (const std::string& name : StaleTemporariesIn(folder, maxAgeSeconds)) {
        if (fs::remove(fs::path(folder) / name, ec)) ++removed;
    }
    return removed;
}

bool IsTemporaryNameOf(std::string_view name, std::string_view target) {
    if (name.size() != target.size() + 21 || !name.starts_with(target) || !name.ends_with(".tmp"))
        return false;
    const std::string_view suffix = name.substr(target.size());
    return suffix[0] == '.' &&
           suffix.substr(1, 16).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool MayWrite(const std::string& path) {
    struct stat st {};
    std::string probe = path;
    if (::stat(probe.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;
        const fs::path folder = fs::path(path).parent_path();
        probe = (folder.empty() ? fs::path(".") : folder).string();
        if (::stat(probe.c_str(), &st) != 0) return false;
    }
    if (::access(probe.c_str(), W_OK) != 0) return false;
    return ::geteuid() != 0 || (st.st_mode & 0222) != 0;
}

std::string LastErrorText() {
    return std::strerror(lastError != 0 ? lastError : EIO);
}

void FailWritesBeyondForTests(std::optional<std::size_t> limit) {
    WriteLimit() = limit;
}

}  // namespace platform
