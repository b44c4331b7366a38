#include "htmldoc/gif_decoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/file_system.h"
#include "platform/image_library.h"

namespace htmldoc {

namespace {

constexpr int MaxCodes = 4096;

std::atomic<std::size_t> decodedImages{0};

// A read position in the file that never passes its end.
// The readers of a GIF: the whole file in memory (ByteReader), or a file read front to back
// through a window (FileByteReader, for counting only). Both answer Left, Bytes and Here for at
// least the next kLook bytes, all the header, extension and descriptor reads ask for.
constexpr std::size_t kLook = 1024;

class ByteReader {
  public:
    static constexpr bool kHoldsAll = true;
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Left() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ >= size_; }
    // The next byte, or -1 at the end.
    int Byte() { return pos_ < size_ ? data_[pos_++] : -1; }
    // n bytes into to; false (and nothing read) when fewer are left.
    bool Bytes(std::uint8_t* to, std::size_t n) {
        if (Left() < n) return false;
        std::memcpy(to, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    const std::uint8_t* Here() const { return data_ + pos_; }
    void Skip(std::size_t n) { pos_ += std::min(n, Left()); }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class FileByteReader {
  public:
    static constexpr bool kHoldsAll = false;
    explicit FileByteReader(const std::string& fileName)
        : file_(fileName, static_cast<std::size_t>(platform::MaxLibraryFileBytes)) {
        ended_ = !file_.IsOpen();
    }

    // The bytes at hand: all that are left when fewer than kLook are.
    std::size_t Left() {
        Fill();
        return end_ - pos_;
    }
    bool AtEnd() { return Left() == 0; }
    int Byte() { return Left() > 0 ? buffer_[pos_++] : -1; }
    bool Bytes(std::uint8_t* to, std::size_t n) {
        if (Left() < n) return false;
        std::memcpy(to, buffer_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    const std::uint8_t* Here() {
        Fill();
        return buffer_.data() + pos_;
    }
    void Skip(std::size_t n) {
        while (n > 0 && Left() > 0) {
            const std::size_t step = std::min(n, end_ - pos_);
            pos_ += step;
            n -= step;
        }
    }

  private:
    // Keeps kLook bytes at hand while the file has them.
    void Fill() {
        if (end_ - pos_ >= kLook || ended_) return;
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        while (end_ < buffer_.size()) {
            const long got = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
            if (got <= 0) {
                ended_ = true;
                return;
            }
            end_ += static_cast<std::size_t>(got);
        }
    }

    platform::RegularFile file_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(64 * 1024);
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

// Skips data sub-blocks up to and including the zero-length terminator; a sub-block longer than
// the data left, or a missing terminator, ends the data.
template <typename Reader>
void SkipSubBlocks(Reader& in) {
    while (!in.AtEnd()) {
        const int length = in.Byte();
        if (length == 0) return;
        in.Skip(static_cast<std::size_t>(length));
    }
}

int Le16(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}

// Reads 3 x 2^bits bytes of colours into a zero-filled table; a table cut short keeps the
// colours that are there.
template <typename Reader>
void ReadColorTable(Reader& in, int bits, GifColorTable& table) {
    table.fill(0);
    const std::size_t n = std::min<std::size_t>(3u << bits, in.Left());
    in.Bytes(table.data(), n);
}

// Codes of the image data, least significant bit first, across any number of sub-blocks.
class CodeReader {
  public:
    explicit CodeReader(ByteReader& in) : in_(in) {}

    // The next code of the given width, or -1 at the end of the data.
    int Code(int width) {
        while (bits_ < width) {
            const int byte = NextByte();
            if (byte < 0) return -1;
            buffer_ |= static_cast<std::uint32_t>(byte) << bits_;
            bits_ += 8;
        }
        const int code = static_cast<int>(buffer_ & ((1u << width) - 1));
        buffer_ >>= width;
        bits_ -= width;
        return code;
    }

    // Moves the file position past the terminator of the image data.
    void Finish() {
        if (ended_) return;
        in_.Skip(blockLeft_);
        SkipSubBlocks(in_);
        ended_ = true;
    }

  private:
    int NextByte() {
        if (blockLeft_ == 0) {
            if (ended_) return -1;
            const int length = in_.Byte();
            if (length <= 0) {  // terminator, or no terminator at the end of the file
                ended_ = true;
                return -1;
            }
            blockLeft_ = static_cast<std::size_t>(length);
            if (in_.Left() == 0) {
                ended_ = true;
                blockLeft_ = 0;
                return -1;
            }
        }
        const int byte = in_.Byte();
        if (byte < 0) {
            ended_ = true;
            blockLeft_ = 0;
            return -1;
        }
        --blockLeft_;
        return byte;
    }

    ByteReader& in_;
    std::size_t blockLeft_ = 0;
    std::uint32_t buffer_ = 0;
    int bits_ = 0;
    bool ended_ = false;
};

// Puts pixels into the rows of an image in file order, interlaced or not; never past the last
// row.
class RowWriter {
  public:
    RowWriter(std::uint8_t* pixels, int width, int height, bool interlaced)
        : pixels_(pixels),
          rowStart_(pixels),
          width_(width),
          height_(height),
          interlaced_(interlaced) {}

    bool Done() const { return done_; }

    void Put(std::uint8_t value) {
        rowStart_[x_] = value;
        if (++x_ == width_) NextRow();
    }

  private:
    void NextRow() {
        x_ = 0;
        static constexpr int PassStart[4] = {0, 4, 2, 1};
        static constexpr int PassStep[4] = {8, 8, 4, 2};
        if (!interlaced_) {
            ++row_;
        } else {
            row_ += PassStep[pass_];
            while (row_ >= height_ && ++pass_ < 4)
                row_ = PassStart[pass_];
        }
        if (row_ >= height_ || pass_ >= 4) {
            done_ = true;
            return;
        }
        rowStart_ = pixels_ + static_cast<std::size_t>(row_) * width_;
    }

    std::uint8_t* pixels_;
    std::uint8_t* rowStart_;
    int width_;
    int height_;
    bool interlaced_;
    int x_ = 0;
    int row_ = 0;
    int pass_ = 0;
    bool done_ = false;
};

// Decodes the LZW data of one image into pixel indices (clamped to maxIndex). Stops at the end
// code, at the end of the data, at a code the table does not hold yet, or when every row is
// filled; the file position then lies after the image data. False when the minimum code size
// is not 2 to 11.
bool DecodeLzw(ByteReader& in, std::uint8_t* pixels, int width, int height, bool interlaced,
               int maxIndex) {
    const int minimumSize = in.Byte();
    if (minimumSize < 2 || minimumSize > 11) return false;
    const int clear = 1 << minimumSize;
    const int end = clear + 1;

    std::uint16_t prefix[MaxCodes];
    std::uint8_t suffix[MaxCodes];
    std::uint8_t first[MaxCodes];  // first pixel of each entry's string
    std::uint16_t length[MaxCodes];
    for (int i = 0; i < clear; ++i) {
        suffix[i] = static_cast<std::uint8_t>(std::min(i, maxIndex));
        first[i] = suffix[i];
        length[i] = 1;
    }
    std::uint8_t string[MaxCodes + 1];

    CodeReader codes(in);
    RowWriter out(pixels, width, height, interlaced);
    int codeWidth = minimumSize + 1;
    int next = clear + 2;
    int old = -1;

    while (!out.Done()) {
        const int code = codes.Code(codeWidth);
        if (code < 0 || code == end) break;
        if (code == clear) {
            codeWidth = minimumSize + 1;
            next = clear + 2;
            old = -1;
            continue;
        }
        if (old < 0) {
            if (code >= clear) break;  // the first code after a clear must be a pixel
            out.Put(suffix[code]);
            old = code;
            continue;
        }
        if (code > next) break;  // a code the table cannot hold yet ends the data

        // The new entry is the old string plus the first pixel of this code's string (of the
        // old string itself when the code is the entry being made).
        const int source = code < next ? code : old;
        const std::uint8_t head = first[source];
        if (next < MaxCodes) {
            prefix[next] = static_cast<std::uint16_t>(old);
            suffix[next] = head;
            first[next] = first[old];
            length[next] = static_cast<std::uint16_t>(std::min(length[old] + 1, MaxCodes));
            ++next;
            if (next == (1 << codeWidth) && codeWidth < 12) ++codeWidth;
        }

        // Walk the chain back to front; every entry's prefix is an older entry, and the walk
        // is capped at the table size anyway.
        int n = std::min<int>(length[code], MaxCodes);
        int walk = code;
        for (int i = n - 1; i >= 0; --i) {
            string[i] = suffix[walk];
            if (walk < clear) {
                // Reached the pixel that starts the string early: shorten accordingly.
                std::memmove(string, string + i, static_cast<std::size_t>(n - i));
                n -= i;
                break;
            }
            walk = prefix[walk];
        }
        for (int i = 0; i < n && !out.Done(); ++i)
            out.Put(string[i]);
        old = code;
    }
    codes.Finish();
    return true;
}

struct GraphicControl {
    bool present = false;
    std::uint8_t packed = 0;
    int delay = 0;
    std::uint8_t transparentIndex = 0;
};

// Decodes the pixels of the image whose descriptor ReadImage read.
bool DecodeImage(ByteReader& in, GifReading reading, long long pixels, int entries, TFrame& frame);

// Reads one image (the separator already read). False when the image block is broken or the
// image would pass the limits.
template <typename Reader>
bool ReadImage(Reader& in, const GifFile& file, int globalBits, const GraphicControl& control,
               GifReading reading, long long& pixelsLeft, TFrame& frame) {
    std::uint8_t descriptor[9];
    if (!in.Bytes(descriptor, sizeof descriptor)) return false;
    frame.Left = Le16(descriptor);
    frame.Top = Le16(descriptor + 2);
    frame.Width = Le16(descriptor + 4);
    frame.Height = Le16(descriptor + 6);
    const std::uint8_t packed = descriptor[8];
    if (frame.Width == 0 || frame.Height == 0) return false;
    const long long pixels = static_cast<long long>(frame.Width) * frame.Height;
    const long long right = std::max(file.Width, frame.Left + frame.Width);
    const long long bottom = std::max(file.Height, frame.Top + frame.Height);
    if (pixels > pixelsLeft || right * bottom > GifMaxScreenPixels) return false;
    pixelsLeft -= pixels;

    int tableBits = globalBits;
    if (packed & 0x80) {
        frame.OwnColorTable = true;
        frame.ColorBits = (packed & 7) + 1;
        tableBits = frame.ColorBits;
        ReadColorTable(in, frame.ColorBits, frame.ColorTable);
    } else {
        frame.ColorTable = file.GlobalColorTable;
    }
    frame.Interlaced = (packed & 0x40) != 0;
    // A file without any colour table still has 256 (black) entries to index.
    const int entries = tableBits > 0 ? 1 << tableBits : 256;

    if (control.present) {
        const int disposal = (control.packed >> 2) & 7;
        frame.Disposal = static_cast<std::uint8_t>(disposal <= 1 || disposal == 3 ? disposal : 2);
        frame.Delay = control.delay * 10;
        frame.TransparentIndex = control.transparentIndex;
        // A transparent index outside the table marks no pixel.
        frame.Transparent = (control.packed & 1) != 0 && control.transparentIndex < entries;
        if (frame.Transparent) {
            const std::uint8_t* rgb = &frame.ColorTable[3u * frame.TransparentIndex];
            frame.TransparentColor = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
        }
    }

    if (reading == GifReading::CountOnly || !Reader::kHoldsAll) {
        const int minimumSize = in.Byte();
        if (minimumSize < 2 || minimumSize > 11) return false;
        SkipSubBlocks(in);
        return true;
    }
    if constexpr (Reader::kHoldsAll) return DecodeImage(in, reading, pixels, entries, frame);
    return false;
}

bool DecodeImage(ByteReader& in, GifReading reading, long long pixels, int entries, TFrame& frame) {
    decodedImages.fetch_add(1, std::memory_order_relaxed);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(pixels), 0);
    if (!DecodeLzw(in, indices.data(), frame.Width, frame.Height, frame.Interlaced, entries - 1))
        return false;

    std::array<std::uint32_t, 256> colors;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* rgb = &frame.ColorTable[3u * i];
        colors[i] = 0xFF000000u | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    }
    const bool masked = frame.Transparent && reading == GifReading::Full;
    if (masked) colors[frame.TransparentIndex] = 0xFF000000u;
    frame.Image = Bitmap(frame.Width, frame.Height);
    for (std::size_t i = 0; i < indices.size(); ++i)
        frame.Image.pixels[i] = colors[indices[i]];
    if (masked) {
        frame.ImageMask = Mask(frame.Width, frame.Height);
        for (std::size_t i = 0; i < indices.size(); ++i)
            frame.ImageMask.bits[i] = indices[i] != frame.TransparentIndex;
    }
    return true;
}

// Reads an extension block (the introducer already read) into the state it changes.
template <typename Reader>
void ReadExtension(Reader& in, GifFile& file, GraphicControl& control, std::string& comment) {
    const int label = in.Byte();
    if (label == 0xF9) {
        // The graphic control block, read by its own size byte.
        const int size = in.Byte();
        if (size >= 4 && in.Left() >= static_cast<std::size_t>(size)) {
            const std::uint8_t* p = in.Here();
            control.present = true;
            control.packed = p[0];
            control.delay = Le16(p + 1);
            control.transparentIndex = p[3];
        }
        if (size > 0) in.Skip(static_cast<std::size_t>(size));
        SkipSubBlocks(in);
    } else if (label == 0xFE) {
        while (!in.AtEnd()) {
            const int length = in.Byte();
            if (length <= 0) break;
            const std::size_t n =
                std::min<std::size_t>(static_cast<std::size_t>(length), in.Left());
            // A walk that only counts keeps no comment.
            if constexpr (Reader::kHoldsAll)
                comment.append(reinterpret_cast<const char*>(in.Here()), n);
            in.Skip(n);
        }
    } else if (label == 0xFF) {
        const int size = in.Byte();
        const bool looping =
            size == 11 && in.Left() >= 11 && std::memcmp(in.Here(), "NETSCAPE2.0", 11) == 0;
        if (size > 0) in.Skip(static_cast<std::size_t>(size));
        if (looping && in.Left() >= 4 && in.Here()[0] >= 3 && in.Here()[1] == 1)
            file.LoopCount = Le16(in.Here() + 2);
        SkipSubBlocks(in);
    } else if (label >= 0) {
        // Plain text and any extension we do not know: header and sub-blocks are passed over.
        SkipSubBlocks(in);
    }
}

bool Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

template <typename Reader>
bool ReadGifFrom(Reader& in, GifReading reading, GifFile& file, std::string* error) {
    file = GifFile{};
    if (in.Left() < 3 || std::memcmp(in.Here(), "GIF", 3) != 0)
        return Fail(error, "not a GIF file");
    in.Skip(6);
    std::uint8_t screen[7];
    if (!in.Bytes(screen, sizeof screen)) return Fail(error, "the GIF header is cut short");
    file.Width = Le16(screen);
    file.Height = Le16(screen + 2);
    if (static_cast<long long>(file.Width) * file.Height > GifMaxScreenPixels)
        return Fail(error, "the GIF picture is too large");
    if (screen[4] & 0x80) {
        file.ColorBits = (screen[4] & 7) + 1;
        ReadColorTable(in, file.ColorBits, file.GlobalColorTable);
    }
    const int globalBits = file.ColorBits;

    GraphicControl control;
    std::string comment;
    long long pixelsLeft = GifMaxTotalPixels;
    while (!in.AtEnd()) {
        const int introducer = in.Byte();
        if (introducer == 0x21) {
            ReadExtension(in, file, control, comment);
        } else if (introducer == 0x2C) {
            if (static_cast<int>(file.Frames.size()) >= GifMaxFrames) break;
            TFrame frame;
            if (!ReadImage(in, file, globalBits, control, reading, pixelsLeft, frame)) break;
            file.Width = std::max(file.Width, frame.Left + frame.Width);
            file.Height = std::max(file.Height, frame.Top + frame.Height);
            file.ColorBits = std::max(file.ColorBits, frame.ColorBits);
            file.Transparent = file.Transparent || frame.Transparent;
            frame.Comment = std::move(comment);
            comment.clear();
            control = GraphicControl{};
            file.Frames.push_back(std::move(frame));
            if (reading == GifReading::FirstStill) break;
        } else {
            break;  // the trailer, or a block of no known kind
        }
    }
    return true;
}

}  // namespace

bool ReadGif(const std::uint8_t* data, std::size_t size, GifReading reading, GifFile& file,
             std::string* error) {
    if (data == nullptr) {
        file = GifFile{};
        return Fail(error, "not a GIF file");
    }
    ByteReader in(data, size);
    return ReadGifFrom(in, reading, file, error);
}

std::size_t GifImagesDecoded() {
    return decodedImages.load(std::memory_order_relaxed);
}

bool CountGifFile(const std::string& fileName, GifFile& file, std::string* error) {
    FileByteReader in(fileName);
    return ReadGifFrom(in, GifReading::CountOnly, file, error);
}

bool DecodeStillGif(const std::uint8_t* data, std::size_t size, Bitmap& picture) {
    GifFile file;
    if (!ReadGif(data, size, GifReading::FirstStill, file) || file.Frames.empty()) return false;
    const TFrame& frame = file.Frames.front();
    Bitmap result(file.Width, file.Height);
    for (int y = 0; y < frame.Height; ++y)
        std::copy_n(&frame.Image.pixels[static_cast<std::size_t>(y) * frame.Width], frame.Width,
                    &result.at(frame.Left, frame.Top + y));
    picture = std::move(result);
    return true;
}

}  // namespace htmldoc
