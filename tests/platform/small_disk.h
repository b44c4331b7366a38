#pragma once
// A small file system of its own (tmpfs) mounted on a temporary folder, to see what writes do
// when the disk is full. Mounting needs the right to mount; where it is refused, Mounted() is
// false and the test falls back to an injected write failure.

#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "tests/engine/temp_dir.h"

namespace platform::testing {

class SmallDisk {
  public:
    // extra: more mount options ("nr_inodes=3" to run out of files rather than bytes).
    explicit SmallDisk(std::size_t bytes, const std::string& extra = "") {
        const std::string options =
            "size=" + std::to_string(bytes) + ",mode=0777" + (extra.empty() ? "" : "," + extra);
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // The folder with a trailing "/".
    std::string Dir() const { return dir_.Dir(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        return dir_.Write(name, bytes);
    }

  private:
    engine::testing::TempDir dir_;
    bool mounted_ = false;
};

}  // namespace platform::testing
