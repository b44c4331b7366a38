#pragma once
// Builds GIF files for tests and benchmarks, with an LZW encoder whose clear codes, table
// resets and sub-block sizes can be chosen.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gif_test {

// Codes least significant bit first.
class BitWriter {
  public:
    void Put(int code, int width) {
        buffer_ |= static_cast<std::uint32_t>(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
            buffer_ >>= 8;
            bits_ -= 8;
        }
    }
    std::vector<std::uint8_t> Finish() {
        if (bits_ > 0) bytes_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
        bits_ = 0;
        buffer_ = 0;
        return std::move(bytes_);
    }

  private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t buffer_ = 0;
    int bits_ = 0;
};

struct LzwOptions {
    int clearEvery = 0;         // a clear code after this many codes (0: never)
    bool resetWhenFull = true;  // a clear code when the table is full, else keep the full table
};

// The LZW data of the pixels (each below 2^minimumSize), without sub-blocks.
inline std::vector<std::uint8_t> LzwEncode(const std::vector<std::uint8_t>& pixels, int minimumSize,
                                           LzwOptions options = {}) {
    const int clear = 1 << minimumSize;
    const int end = clear + 1;
    BitWriter out;
    // The code width follows the decoder's table, which is one entry behind the encoder's.
    int width = minimumSize + 1;
    int decoderNext = clear + 2;
    bool decoderFirst = true;
    int codesSinceClear = 0;
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    auto put = [&](int code) {
        out.Put(code, width);
        if (code == clear) {
            width = minimumSize + 1;
            decoderNext = clear + 2;
            decoderFirst = true;
            codesSinceClear = 0;
            table.clear();
            next = clear + 2;
            return;
        }
        if (code == end) return;
        ++codesSinceClear;
        if (!decoderFirst && decoderNext < 4096) {
            ++decoderNext;
            if (decoderNext == (1 << width) && width < 12) ++width;
        }
        decoderFirst = false;
    };
    put(clear);
    if (!pixels.empty()) {
        int prefix = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const int pixel = pixels[i];
            const auto found = table.find({prefix, pixel});
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            put(prefix);
            if (next < 4096)
                table[{prefix, pixel}] = next++;
            else if (options.resetWhenFull)
                put(clear);
            if (options.clearEvery > 0 && codesSinceClear >= options.clearEvery) put(clear);
            prefix = pixel;
        }
        put(prefix);
    }
    put(end);
    return out.Finish();
}

inline void PutSubBlocks(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& data,
                         int blockSize = 255) {
    for (std::size_t at = 0; at < data.size(); at += static_cast<std::size_t>(blockSize)) {
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(blockSize), data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
}

inline void Put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// 2^bits colours of 0xRRGGBB, missing ones black.
inline void PutColorTable(std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& colors,
                          int bits) {
    for (int i = 0; i < (1 << bits); ++i) {
        const std::uint32_t c = i < static_cast<int>(colors.size()) ? colors[i] : 0;
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c));
    }
}

// The default global table's colours as decoded pixels (0xAARRGGBB).
inline constexpr std::uint32_t Black = 0xFF000000u, Red = 0xFFFF0000u, Green = 0xFF00FF00u,
                               Blue = 0xFF0000FFu;

struct FrameSpec {
    int left = 0, top = 0, width = 1, height = 1;
    std::vector<std::uint8_t> pixels;  // row by row from the top
    std::vector<std::uint32_t> localColors;
    int localBits = 0;  // 0: the global table
    bool interlaced = false;
    bool control = false;  // a graphic control block before the image
    int disposal = 0;
    int delay = 0;  // hundredths of a second
    bool transparent = false;
    int transparentIndex = 0;
    int minimumSize = 0;  // 0: the smallest that holds the table
    LzwOptions lzw;
    int blockSize = 255;
    std::string comment;
};

struct GifSpec {
    std::string version = "89a";
    int width = 1, height = 1;
    std::vector<std::uint32_t> globalColors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    int globalBits = 2;  // 0: no global table
    int loopCount = -1;  // -1: no looping block
    std::vector<FrameSpec> frames;
};

inline std::vector<std::uint8_t> InterlacedRows(const FrameSpec& frame) {
    std::vector<std::uint8_t> rows;
    static constexpr int Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = Start[pass]; y < frame.height; y += Step[pass])
            rows.insert(rows.end(), frame.pixels.begin() + y * frame.width,
                        frame.pixels.begin() + (y + 1) * frame.width);
    return rows;
}

inline std::vector<std::uint8_t> BuildGif(const GifSpec& desc) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F'};
    out.insert(out.end(), desc.version.begin(), desc.version.end());
    Put16(out, desc.width);
    Put16(out, desc.height);
    out.push_back(desc.globalBits > 0 ? static_cast<std::uint8_t>(0x80 | (desc.globalBits - 1))
                                      : 0);
    out.push_back(0);
    out.push_back(0);
    if (desc.globalBits > 0) PutColorTable(out, desc.globalColors, desc.globalBits);
    if (desc.loopCount >= 0) {
        const std::string id = "NETSCAPE2.0";
        out.insert(out.end(), {0x21, 0xFF, 11});
        out.insert(out.end(), id.begin(), id.end());
        out.insert(out.end(), {3, 1});
        Put16(out, desc.loopCount);
        out.push_back(0);
    }
    for (const FrameSpec& frame : desc.frames) {
        if (!frame.comment.empty()) {
            out.insert(out.end(), {0x21, 0xFE});
            PutSubBlocks(out,
                         std::vector<std::uint8_t>(frame.comment.begin(), frame.comment.end()));
        }
        if (frame.control) {
            out.insert(out.end(), {0x21, 0xF9, 4});
            out.push_back(
                static_cast<std::uint8_t>((frame.disposal << 2) | (frame.transparent ? 1 : 0)));
            Put16(out, frame.delay);
            out.push_back(static_cast<std::uint8_t>(frame.transparentIndex));
            out.push_back(0);
        }
        out.push_back(0x2C);
        Put16(out, frame.left);
        Put16(out, frame.top);
        Put16(out, frame.width);
        Put16(out, frame.height);
        out.push_back(
            static_cast<std::uint8_t>((frame.localBits > 0 ? 0x80 | (frame.localBits - 1) : 0) |
                                      (frame.interlaced ? 0x40 : 0)));
        if (frame.localBits > 0) PutColorTable(out, frame.localColors, frame.localBits);
        const int bits = frame.localBits > 0 ? frame.localBits : desc.globalBits;
        const int minimumSize = frame.minimumSize > 0 ? frame.minimumSize : std::max(2, bits);
        out.push_back(static_cast<std::uint8_t>(minimumSize));
        PutSubBlocks(out,
                     LzwEncode(frame.interlaced ? InterlacedRows(frame) : frame.pixels, minimumSize,
                               frame.lzw),
                     frame.blockSize);
    }
    out.push_back(0x3B);
    return out;
}

// A frame of one colour index.
inline FrameSpec Solid(int left, int top, int width, int height, std::uint8_t index) {
    FrameSpec frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<std::size_t>(width) * height, index);
    return frame;
}

// Two frames: an opaque one cleared after it, then an interlaced transparent one with its own
// colour table that restores what lay beneath; looping forever.
inline std::vector<std::uint8_t> TwoFrameFile() {
    GifSpec desc;
    desc.width = 6;
    desc.height = 5;
    desc.loopCount = 0;
    FrameSpec first = Solid(0, 0, 6, 5, 1);
    first.control = true;
    first.delay = 5;
    first.disposal = 2;
    FrameSpec second = Solid(1, 1, 4, 3, 2);
    second.pixels = {0, 2, 3, 2, 3, 0, 2, 2, 1, 1, 0, 3};
    second.control = true;
    second.transparent = true;
    second.disposal = 3;
    second.interlaced = true;
    second.localBits = 3;
    second.localColors = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    desc.frames = {first, second};
    return BuildGif(desc);
}

// A picture bomb of about 150 bytes: a GIF whose screen and images claim 4096 x 4096 pixels
// (frames images, one still picture by default) while its data gives a single pixel each.
// variant makes the bytes of each bomb its own.
inline std::vector<std::uint8_t> GifBomb(int variant, int frames = 1) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, 4096);
    Put16(out, 4096);
    out.insert(out.end(), {0x81, 0, 0});  // a global table of 4 entries
    PutColorTable(
        out, {0x000000, static_cast<std::uint32_t>(variant) & 0xFFFFFF, 0x00FF00, 0x0000FF}, 2);
    const std::string note = "bomb " + std::to_string(variant) + std::string(60, '.');
    out.insert(out.end(), {0x21, 0xFE});
    PutSubBlocks(out, std::vector<std::uint8_t>(note.begin(), note.end()));
    for (int i = 0; i < frames; ++i) {
        if (frames > 1) out.insert(out.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});
        out.push_back(0x2C);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 4096);
        Put16(out, 4096);
        out.push_back(0);
        out.push_back(2);
        PutSubBlocks(out, LzwEncode({1}, 2));
    }
    out.push_back(0x3B);
    return out;
}

}  // namespace gif_test
