/*
 * Keeps one page's bytes from a read until a later ReadPage, guarded by a stat identity (device,
 * inode, size, modification and change times) so they are handed out only while the file still
 * matches. KeepPage stores them, KeptPageOf checks them, and ReadPage takes them once or reads the
 * file itself.
 */
#include "engine/page_reads.h"

#include <sys/stat.h>

#include <utility>

#include "engine/engine_data.h"
#include "platform/file_system.h"

namespace engine {

namespace {

KeptPage& Kept() {
    return Data().KeptPageRead;
}

}  // namespace

std::string PageIdentity(const std::string& path) {
    struct stat st {};
    // Empty for a missing or non-regular file, which KeepPage treats as not keepable.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
           std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec) + ':' + std::to_string(st.st_ctim.tv_sec) + '.' +
           std::to_string(st.st_ctim.tv_nsec);
}

void KeepPage(const std::string& path, const std::string& identityBefore, std::string bytes) {
    KeptPage& kept = Kept();
    // A file that changed while it was read is not kept.
    if (identityBefore.empty() || PageIdentity(path) != identityBefore) {
        kept = {};
        return;
    }
    kept = {path, identityBefore, std::move(bytes)};
}

const std::string* KeptPageOf(const std::string& path) {
    const KeptPage& kept = Kept();
    if (kept.path.empty() || kept.path != path || PageIdentity(path) != kept.identity)
        return nullptr;
    return &kept.bytes;
}

bool ReadPage(const std::string& path, std::string& bytes) {
    KeptPage& kept = Kept();
    if (KeptPageOf(path) != nullptr) {
        // Bytes are moved out and the slot emptied, so a second read goes to disk.
        bytes = std::move(kept.bytes);
        kept = {};
        return true;
    }
    // A kept page of another or changed file is dropped.
    kept = {};
    return platform::ReadFileBytes(path, bytes);
}

}  // namespace engine
