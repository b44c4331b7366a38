#pragma once
// File access with error codes: whole-file reads and writes that never leave half a file.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether the file can be opened for reading (and is no folder).
bool IsReadable(const std::string& path);

// The most bytes a document (a page, a frame, a refresh target or an included file) is read
// with; pictures have their own limit (MaxLibraryFileBytes, of the same size).
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{256} * 1024 * 1024;

// A file opened for reading only when it is a regular file that holds data of its own. The
// name is opened without waiting (a FIFO without a writer would block the open for ever) and
// the opened descriptor is checked, so a device, a FIFO, a socket or a folder never reaches a
// reader, also when it takes the place of a file between a test of the name and the open.
// Files of the kernel's pseudo file systems (/proc, /sys, debugfs, cgroups, ...) are refused
// too: they call themselves regular files of size 0 and then give gigabytes (/proc/self/
// pagemap) or wait for ever (/proc/kmsg). Reads never wait (the file stays non-blocking) and
// stop at the byte limit. Closes on destruction.
class RegularFile {
  public:
    RegularFile() = default;
    // Opens the file; IsOpen() tells whether it is open, errno why not: EINVAL not a regular
    // file, ENODEV a file of a pseudo file system, EFBIG larger than maxBytes (see
    // ReadRefusalText).
    explicit RegularFile(const std::string& path, std::size_t maxBytes = kMaxDocumentBytes);
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    bool IsOpen() const { return fd_ >= 0; }
    // Reads up to size bytes; answers how many, 0 at the end of the file, -1 on an error
    // (errno EFBIG: the file grew past the byte limit; EAGAIN: it had nothing to give at once).
    long Read(void* to, std::size_t size);
    void Close();

  private:
    int fd_ = -1;
    std::size_t left_ = 0;  // bytes that may still be read
};

// Why a RegularFile could not be opened or read, in words, from its errno.
std::string ReadRefusalText(int error);

// Reads the whole of a regular file of at most maxBytes through RegularFile; false (errno
// telling why) when it cannot be opened, is refused, grows past the limit or fails to read.
bool ReadRegularFile(const std::string& path, std::string& bytes,
                     std::size_t maxBytes = kMaxDocumentBytes);

// Reads the whole file; false when it cannot be opened or read. Without followLinks a symbolic
// link at the name is refused (ELOOP) rather than read through.
bool ReadFileBytes(const std::string& path, std::string& bytes, bool followLinks = true);
// For tests: while a list is set, ReadFileBytes and ReadRegularFile add the path of every file
// they open to it.
void LogReadsForTests(std::vector<std::string>* log);

// What a write replaces.
enum class WriteKind {
    // A file the program makes for itself (backup, snapshot, work file, report, lock table): a
    // symbolic link at the name is replaced by a plain file, never written through.
    kOwnFile,
    // A page or a settings file: a symbolic link is written through to the file it points to;
    // the file's owner and group are kept where the user may set them; a file with more than
    // one hard link, or one in a folder the user may not write, is rewritten in place (once
    // the new size is reserved on the disk, see RewritesInPlace) so that every name sees the
    // new text; a file the user may not write is refused (EACCES).
    kUserFile,
};

// How a file is written (see WriteFileAtomic).
inline constexpr std::size_t kSizeUnknown = static_cast<std::size_t>(-1);
struct WriteOptions {
    bool durable = true;
    WriteKind kind = WriteKind::kOwnFile;
    // The number of bytes the pieces give, when known beforehand.
    std::size_t size = kSizeUnknown;
    // The permission bits of the written file. -1: those of the file it replaces; a new file
    // gets 0644 (less the umask), and a working file (kOwnFile, not durable) always 0600.
    int mode = -1;
    // The caller holds the lock that makes it the only writer of this name: the temporary file
    // gets the one name TemporaryNameOf(path), so that one left by a killed run is found
    // without listing the folder, and is replaced by the next write.
    bool soleWriter = false;
    // A file whose owner and group the written file takes where the user may set them (the
    // group alone when only that is allowed): a backup made by another account belongs to
    // its page's owner. Empty: the writer's own.
    std::string ownerOf = {};
};

// Writes the bytes to a temporary file in the target's folder (made 0600, given its mode just
// before it takes the target's place) and renames it over the target, so a crash or a full
// disk never leaves the target half written. Keeps the target's permissions when it existed.
// Every write, flush and close is checked: false on any failure, with errno telling why, and
// the target is then unchanged (a rewrite in place that fails while it writes excepted).
// With durable set the data is also flushed to the disk before the rename. Working files that
// are written anew for every page leave it off (kOwnFile): when the size is known, an existing
// plain file of the user's own with one name is written over in place once the disk has
// reserved the size (making, renaming and flushing files cost milliseconds each, and a working
// file needs no such care); else the old file goes first and the new one is renamed into the
// free name (renaming over a file would make the file system write the new data out at once).
// A working file holds a copy of a page, so only the user may read it.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, bool durable = true,
                     WriteKind kind = WriteKind::kOwnFile);
bool WriteFileAtomic(const std::string& path, const std::string& bytes,
                     const WriteOptions& options);

// A file's bytes given piece by piece: calls write for each piece in order and answers false
// as soon as write does.
using PieceWriter = std::function<bool(std::string_view piece)>;
using BytePieces = std::function<bool(const PieceWriter& write)>;
// WriteFileAtomic with the bytes given in pieces, so that a large file never needs to be held
// whole in memory.
bool WriteFileAtomic(const std::string& path, const BytePieces& pieces, bool durable = true,
                     WriteKind kind = WriteKind::kOwnFile, std::size_t size = kSizeUnknown);
bool WriteFileAtomic(const std::string& path, const BytePieces& pieces,
                     const WriteOptions& options);

// Whether a write of kind kUserFile rewrites the file in place rather than replacing it: a
// regular file (links followed) that the user may write, with more than one hard link or in a
// folder the user may not write (a file the user may not write is refused, not rewritten). A kill
// during such a write leaves the file torn; the caller keeps the old bytes.
bool RewritesInPlace(const std::string& path);

// The file a symbolic link at path names (path itself when it is none or dangles).
std::string ResolvedFile(const std::string& path);

// The one name of the temporary file of a write with soleWriter set: path + "." + 16 hex
// digits fixed by the file's name + ".tmp".
std::string TemporaryNameOf(const std::string& path);

// The permission bits of the file (links followed); -1 when there is none.
int PermissionBits(const std::string& path);

// Whether the last failed call of this layer failed for want of space (ENOSPC, EDQUOT).
bool LastErrorWasDiskFull();

// Removes from the folder the temporary files that WriteFileAtomic makes ("name.<16 hex
// digits>.tmp") and that are older than maxAgeSeconds: what a killed run left behind. Only
// plain files of that form go; answers how many.
int RemoveStaleTemporaries(const std::string& folder, long maxAgeSeconds);
// The names of those files, without removing them.
std::vector<std::string> StaleTemporariesIn(const std::string& folder, long maxAgeSeconds);
// Whether name is one that WriteFileAtomic gives a temporary file for the file named target
// (target + "." + 16 hex digits + ".tmp").
bool IsTemporaryNameOf(std::string_view name, std::string_view target);

// Whether the user may write the existing file (or create it when missing): the permission
// the system grants, and for the superuser at least one write permission bit, so that a file
// or folder marked read-only is left alone by every user.
bool MayWrite(const std::string& path);

// Why the last failed call of this layer failed, in words ("No space left on device").
std::string LastErrorText();

// Tests: every write of more than limit bytes in one file fails with ENOSPC; nothing restores
// the normal behaviour.
void FailWritesBeyondForTests(std::optional<std::size_t> limit);

}  // namespace platform
