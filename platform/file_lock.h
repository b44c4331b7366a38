#pragma once
// Exclusive locks that make runs of the programs take turns: on a page (all its names and
// links are one file, so one lock) and on a lock file of a folder. A lock lives on an open
// descriptor (flock), so the system lets it go however the process ends, a kill included.
// Within one process a lock already held is taken again without waiting, and let go when the
// last holder lets go of it.

#include <functional>
#include <string>

namespace platform {

class FileLock {
  public:
    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Locks the existing file (links followed), waiting while another process holds it;
    // waiting is called once before the wait. When the file is replaced by another under its
    // name meanwhile (a rename over it), the new one is locked. Not held when the file
    // cannot be opened (missing, no right to read or write it).
    static FileLock OnFile(const std::string& path, const std::function<void()>& waiting = {});
    // Locks the lock file of that name, made (0600, never through a link) when missing.
    static FileLock OnLockFile(const std::string& path, const std::function<void()>& waiting = {});

    bool Held() const { return held_; }

  private:
    static FileLock Take(const std::string& path, bool lockFile,
                         const std::function<void()>& waiting);
    void Release();

    bool held_ = false;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

}  // namespace platform
