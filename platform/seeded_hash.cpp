/*
 * Draws the process's hash seed once, from two random_device values and a fixed constant; later
 * calls return it unchanged.
 */
#include "platform/seeded_hash.h"

#include <random>

namespace platform {

std::uint64_t HashSeed() {
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ 0xcbf29ce484222325u;
    }();
    return seed;
}

}  // namespace platform
