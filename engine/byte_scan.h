#pragma once
// Looking at eight characters at a time (which bytes of a 64-bit word equal a character), or at
// sixteen with the machine's vector instructions.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The eight characters at s as one word (the first in the lowest byte).
inline std::uint64_t LoadWord(const char* s) {
    std::uint64_t x;
    std::memcpy(&x, s, 8);
    return x;
}

// The high bit of every byte of x that equals c, and no other bit.
constexpr std::uint64_t BytesEqual(std::uint64_t x, char c) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t y = x ^ (kEachByte * static_cast<unsigned char>(c));  // 0 where c is
    return ~(((y & kLow7) + kLow7) | y | kLow7);
}

// Whether one of the bytes of x is c.
constexpr bool HasByte(std::uint64_t x, char c) {
    const std::uint64_t y = x ^ (kEachByte * static_cast<unsigned char>(c));
    return ((y - kEachByte) & ~y & kHighBits) != 0;
}

// The high bit of every byte of x that lies in lo..hi (hi below 128), and no other bit.
constexpr std::uint64_t BytesInRange(std::uint64_t x, unsigned char lo, unsigned char hi) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t low = x & kLow7;  // the sums below stay inside their bytes
    const std::uint64_t atLeastLo = low + kEachByte * static_cast<unsigned char>(128 - lo);
    const std::uint64_t aboveHi = low + kEachByte * static_cast<unsigned char>(127 - hi);
    return atLeastLo & ~aboveHi & ~x & kHighBits;
}

#if defined(__SSE2__)

// Which of sixteen characters a test picked, as one vector: tests are joined before their
// positions are taken out (Bits, bit k for character k).
class Mask16 {
  public:
    explicit Mask16(__m128i m) : m_(m) {}
    Mask16 operator|(Mask16 other) const { return Mask16(_mm_or_si128(m_, other.m_)); }
    std::uint32_t Bits() const { return static_cast<std::uint32_t>(_mm_movemask_epi8(m_)); }
    __m128i Vector() const { return m_; }

  private:
    __m128i m_;
};

// Sixteen characters and the tests on them.
class Bytes16 {
  public:
    Bytes16() : v_(_mm_setzero_si128()) {}  // sixteen NUL characters
    static Bytes16 Load(const char* s) {
        return Bytes16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    }
    void Store(char* s) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(s), v_); }
    // The first eight characters as one word (the first in the lowest byte).
    std::uint64_t Low() const { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v_)); }

    Mask16 Is(char c) const { return Mask16(_mm_cmpeq_epi8(v_, _mm_set1_epi8(c))); }
    // The characters in lo..hi (as unsigned bytes).
    Mask16 In(unsigned char lo, unsigned char hi) const {
        const __m128i shifted = _mm_sub_epi8(v_, _mm_set1_epi8(static_cast<char>(lo)));
        const __m128i limit = _mm_set1_epi8(static_cast<char>(hi - lo));
        return Mask16(_mm_cmpeq_epi8(_mm_min_epu8(shifted, limit), shifted));
    }
    // The characters from 128 up.
    Mask16 High() const { return Mask16(_mm_cmplt_epi8(v_, _mm_setzero_si128())); }
    // The characters with the 0x20 bit turned over where the mask says (letters to the other
    // case).
    Bytes16 FlipCase(Mask16 where) const {
        return Bytes16(_mm_xor_si128(v_, _mm_and_si128(where.Vector(), _mm_set1_epi8(0x20))));
    }

    std::uint32_t Equal(char c) const { return Is(c).Bits(); }

  private:
    explicit Bytes16(__m128i v) : v_(v) {}

    __m128i v_;
};

#else

// Which of sixteen characters a test picked (bit k for character k).
class Mask16 {
  public:
    explicit Mask16(std::uint32_t bits) : bits_(bits) {}
    Mask16 operator|(Mask16 other) const { return Mask16(bits_ | other.bits_); }
    std::uint32_t Bits() const { return bits_; }

  private:
    std::uint32_t bits_;
};

// Sixteen characters and the tests on them, one character at a time.
class Bytes16 {
  public:
    static Bytes16 Load(const char* s) {
        Bytes16 b;
        std::memcpy(b.c_, s, 16);
        return b;
    }
    void Store(char* s) const { std::memcpy(s, c_, 16); }
    std::uint64_t Low() const {
        std::uint64_t w;
        std::memcpy(&w, c_, 8);
        return w;
    }

    Mask16 Is(char c) const {
        return Where([c](unsigned char x) { return x == static_cast<unsigned char>(c); });
    }
    Mask16 In(unsigned char lo, unsigned char hi) const {
        return Where([lo, hi](unsigned char x) { return x >= lo && x <= hi; });
    }
    Mask16 High() const {
        return Where([](unsigned char x) { return x >= 128; });
    }
    Bytes16 FlipCase(Mask16 where) const {
        Bytes16 b = *this;
        for (int k = 0; k < 16; ++k)
            b.c_[k] ^= (where.Bits() >> k) & 1 ? 0x20 : 0;
        return b;
    }

    std::uint32_t Equal(char c) const { return Is(c).Bits(); }

  private:
    template <typename Test>
    Mask16 Where(Test test) const {
        std::uint32_t m = 0;
        for (int k = 0; k < 16; ++k)
            m |= test(c_[k]) ? 1u << k : 0u;
        return Mask16(m);
    }

    unsigned char c_[16] = {};  // sixteen NUL characters until loaded
};

#endif

}  // namespace engine
