#pragma once
// Digests of what a test produces, kept in a file beside the test so that work on speed can
// show it changed nothing: every run compares its digests with the recorded ones; after a
// change that means to alter the output, the environment variable the test names writes the
// file anew (then review it).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace digest_file {

// FNV-1a, 64 bits.
class Digest {
  public:
    void Add(std::string_view bytes) {
        for (const char c : bytes)
            hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    }
    std::string Hex() const {
        char text[20];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

// With the environment variable update set, writes the digests (name and digest a line) to
// path and answers true (the caller skips the test). Otherwise expects every digest whose
// name is recorded in path to be the recorded one (a name not recorded, such as a page that
// was missing when the file was written, is passed over), at least minimum of them.
inline bool WriteOrCompare(const std::map<std::string, std::string>& digests,
                           const std::string& path, const char* update, int minimum) {
    if (std::getenv(update) != nullptr) {
        std::ostringstream written;
        for (const auto& [key, value] : digests)
            written << key << ' ' << value << '\n';
        std::ofstream(path) << written.str();
        return true;
    }
    std::map<std::string, std::string> recorded;
    std::ifstream in(path);
    std::string key, value;
    while (in >> key >> value)
        recorded[key] = value;
    EXPECT_FALSE(recorded.empty()) << "no digests in " << path;
    int compared = 0;
    for (const auto& [name, digest] : digests) {
        const auto it = recorded.find(name);
        if (it == recorded.end()) continue;
        EXPECT_EQ(digest, it->second) << name;
        ++compared;
    }
    EXPECT_GE(compared, minimum);
    return false;
}

}  // namespace digest_file
