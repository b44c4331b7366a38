/*
 * Computes a * b / c with a 64-bit product and rounding. MulDiv and ScaledExtent share that
 * computation and differ only on c == 0 and on results too large: MulDiv answers -1, ScaledExtent
 * clamps to kMaxExtent.
 */
#include "htmldoc/geometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace htmldoc {

namespace {

// |a * b / c| rounded with halves away from zero, and its sign; c is not 0.
std::uint64_t RoundedQuotient(int a, int b, int c, bool& negative) {
    // The product of two ints always fits in 64 bits; magnitudes are then taken unsigned, so even
    // INT_MIN negates without overflow.
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    negative = (product < 0) != (c < 0);
    const std::uint64_t num =
        product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
    const std::uint64_t den = c < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(c))
                                    : static_cast<std::uint64_t>(c);
    std::uint64_t q = num / den;
    // For 5 / 2: q = 2, remainder 1, 2 * 1 >= 2, so q = 3; for -5 / 2 the same magnitude gives -3.
    if (2 * (num % den) >= den) ++q;  // halves away from zero
    return q;
}

}  // namespace

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    bool negative = false;
    const std::uint64_t q = RoundedQuotient(a, b, c, negative);
    // Negatives may reach 2^31, so INT_MIN is still answered.
    const std::uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (q > limit) return -1;
    return negative ? static_cast<int>(-static_cast<std::int64_t>(q)) : static_cast<int>(q);
}

int ScaledExtent(int a, int b, int c) {
    if (c == 0) return 0;
    bool negative = false;
    const auto q = static_cast<std::int64_t>(
        std::min<std::uint64_t>(RoundedQuotient(a, b, c, negative), kMaxExtent));
    return static_cast<int>(negative ? -q : q);
}

}  // namespace htmldoc
