#pragma once
// A string hash for tables whose keys come from files: its start value is drawn at random once
// per process, so no file can be written to make many keys land on one spot of a table.

#include <cstdint>
#include <string_view>

namespace platform {

// The random start value of this process (drawn on first use).
std::uint64_t HashSeed();

// FNV-1a steps from the seed, one character at a time, so that a caller can hash a key while
// it reads it; HashFinish mixes every bit of the state into the low ones a table uses.
constexpr std::uint64_t HashStep(std::uint64_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
}
constexpr std::uint64_t HashFinish(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53u;
    h ^= h >> 33;
    return h;
}

inline std::uint64_t SeededHash(std::string_view s) {
    std::uint64_t h = HashSeed();
    for (const char c : s)
        h = HashStep(h, c);
    return HashFinish(h);
}

// For standard containers: std::unordered_map<std::string, V, SeededStringHash>.
struct SeededStringHash {
    std::size_t operator()(std::string_view s) const { return SeededHash(s); }
};

}  // namespace platform
