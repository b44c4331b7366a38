#pragma once
// Digests of what a test produces from the real pages, which cannot be committed (what the
// tests produce from inputs in the tree is kept as text, expected_text.h), kept in a file
// beside the test so that work on speed can show it changed nothing: every run compares its
// digests with the recorded ones; after a change that means to alter the output,
// UPDATE_EXPECTED=1 (or the environment variable the test names) records the digests of this
// run (then review them).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/expected_text.h"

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

// With UPDATE_EXPECTED or the environment variable update on (expected_text::Switched), records the
// digests (name and digest a line) in path, beside the recorded ones of pages this run did not
// have, and answers true (the caller skips the test). Otherwise expects every digest whose name is
// recorded in path to be the recorded one (a name not recorded, such as a page that was
// missing when the file was written, is passed over), at least minimum of them.
inline bool WriteOrCompare(const std::map<std::string, std::string>& digests,
                           const std::string& path, const char* update, int minimum) {
    std::map<std::string, std::string> recorded;
    {
        std::ifstream in(path);
        std::string key, value;
        while (in >> key >> value)
            recorded[key] = value;
    }
    if (expected_text::Switched(update) || expected_text::Updating()) {
        for (const auto& [key, value] : digests)
            recorded[key] = value;
        std::ostringstream written;
        for (const auto& [key, value] : recorded)
            written << key << ' ' << value << '\n';
        std::ofstream(path) << written.str();
        return true;
    }
    if (minimum > 0) EXPECT_FALSE(recorded.empty()) << "no digests in " << path;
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
