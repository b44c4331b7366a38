/*
 * Turns image bytes into Bitmaps and estimates their decoded size beforehand. The kind comes from
 * the first bytes. The claimed-size functions read only headers, JPEG segments through FileBytes,
 * or a GIF through its counting reader, so the size is known without decoding any pixel. The
 * transparent loaders find a GIF or PNG key colour, decode unconverted when a mask is wanted, and
 * build the mask from the original colours before mapping to the display palette. Library failures
 * and exceptions become nullptr. The cube palette, the placeholder pictures and the one
 * ImageGlobals are built here too.
 */
#include "htmldoc/image_loading.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "htmldoc/gif_decoder.h"
#include "platform/file_system.h"

namespace htmldoc {

namespace {

// The first n bytes of a regular file (fewer when it is shorter); empty when it cannot be read.
std::vector<std::uint8_t> ReadFileStart(const std::string& fileName, std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    platform::RegularFile file(fileName);
    std::size_t got = 0;
    // Read may return fewer bytes than asked, so the loop keeps reading until n bytes have come or
    // a read gives 0 or less.
    while (file.IsOpen() && got < n) {
        const long read = file.Read(bytes.data() + got, n - got);
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    // Shrinks to what was read, so a short or unopenable file yields a short or empty vector
    // rather than trailing zeros.
    bytes.resize(got);
    return bytes;
}

const std::uint8_t* BytesOf(const std::string& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

std::uint32_t Be32(const std::uint8_t* p) {
    // Big-endian, as PNG stores its numbers: bytes 00 00 03 20 give 800.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

std::uint32_t ColorRefOfRgb(const std::uint8_t* rgb) {
    // Packs RGB bytes as 0x00BBGGRR, the form MakeMask compares against.
    return rgb[0] | (std::uint32_t{rgb[1]} << 8) | (std::uint32_t{rgb[2]} << 16);
}

std::unique_ptr<Bitmap> ToBitmap(platform::LibraryImage& image) {
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = image.width;
    bitmap->height = image.height;
    bitmap->pixels = std::move(image.pixels);
    return bitmap;
}

// Runs a library decode and turns its picture into ours; nullptr on failure or any exception.
template <typename Decode>
std::unique_ptr<Bitmap> Decoded(bool convert, const Decode& decode) {
    try {
        platform::LibraryImage image;
        // A library result below 1 counts as failure. The catch below keeps any exception from
        // leaving the loaders.
        if (decode(image) < 1) return nullptr;
        auto bitmap = ToBitmap(image);
        if (convert) ConvertToDisplayPalette(*bitmap);
        return bitmap;
    } catch (...) {
        return nullptr;
    }
}

std::string LowerExtension(const std::string& fileName) {
    std::string extension = std::filesystem::path(fileName).extension().string();
    // ASCII-only lowering of the dotted extension: "photo.PNG" gives ".png", and a name without an
    // extension gives "".
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// The common part of the two transparency loaders: decode(convert) decodes the picture.
template <typename Decode>
std::unique_ptr<Bitmap> LoadWithTransparency(std::optional<std::uint32_t> gifColor,
                                             std::optional<std::uint32_t> pngColor,
                                             std::uint8_t& transparency,
                                             std::unique_ptr<Mask>& mask, const Decode& decode) {
    mask.reset();
    std::uint32_t color = 0;
    // Any incoming value other than Corner starts as None. A GIF colour then wins over a PNG
    // colour.
    std::uint8_t kind = transparency == TransparencyCorner ? TransparencyCorner : TransparencyNone;
    if (gifColor) {
        kind = TransparencyGif;
        color = *gifColor;
    } else if (pngColor) {
        kind = TransparencyPng;
        color = *pngColor;
    }
    transparency = kind;
    if (kind == TransparencyNone) return decode(true);
    // Decoded without conversion because palette mapping moves pixels to their nearest palette
    // colour, and the key colour would then no longer match.
    auto picture = decode(false);
    if (!picture) return nullptr;
    try {
        mask = MakeMask(*picture, kind != TransparencyCorner, color);
    } catch (...) {
        mask.reset();
    }
    // A failed mask still returns the picture, just marked as having no transparency.
    if (!mask) transparency = TransparencyNone;
    // Conversion comes only after the mask has been made from the original colours.
    ConvertToDisplayPalette(*picture);
    return picture;
}

}  // namespace

int ImageKindOf(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr) return ImageKindUnknown;
    // Every check tests size before reading. "GIF8" with a fifth byte of '9' is GIF89; "GIF8"
    // alone, or any other fifth byte, is plain GIF.
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0)
        return size >= 5 && data[4] == '9' ? ImageKindGif89 : ImageKindGif;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageKindBmp;
    if (size >= 4 && std::memcmp(data, "\x89PNG", 4) == 0) return ImageKindPng;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return ImageKindJpeg;
    return ImageKindUnknown;
}

int ImageKindOfFile(const std::string& fileName) {
    const auto start = ReadFileStart(fileName, 11);
    return ImageKindOf(start.data(), start.size());
}

std::size_t ClaimedPictureBytes(const std::uint8_t* data, std::size_t size) {
    long long pixels = 0;
    const int kind = ImageKindOf(data, size);
    if (kind == ImageKindGif || kind == ImageKindGif89) {
        // The screen as every image of the file grows it; no pixel is decoded.
        GifFile file;
        if (ReadGif(data, size, GifReading::CountOnly, file))
            pixels = static_cast<long long>(file.Width) * file.Height;
    } else if (kind != ImageKindUnknown) {
        // BMP is the only known kind left at this point.
        const char* format = kind == ImageKindPng ? "png" : kind == ImageKindJpeg ? "jpeg" : "bmp";
        int width = 0, height = 0;
        if (platform::ClaimedImageSize(data, size, format, width, height) && width > 0 &&
            height > 0)
            pixels = static_cast<long long>(width) * height;
    }
    // Example: an 800 x 600 PNG claims 480000 pixels, which gives 1920000 bytes; an unknown or
    // sizeless image gives 0.
    return static_cast<std::size_t>(pixels) * sizeof(std::uint32_t);
}

namespace {

// A PNG or BMP header (its size) lies in the first bytes of the file.
constexpr std::size_t kHeaderBytes = 4096;

// The bytes of a file one at a time, read in blocks.
class FileBytes {
  public:
    explicit FileBytes(const std::string& fileName)
        : file_(fileName, static_cast<std::size_t>(platform::MaxLibraryFileBytes)) {}
    // Returns a byte 0..255, or -1 at the end or on a read failure. pos_ and end_ both start at 0,
    // so the first call reads a block.
    int Next() {
        if (pos_ == end_) {
            const long got = file_.IsOpen() ? file_.Read(block_.data(), block_.size()) : 0;
            if (got <= 0) return -1;
            pos_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        return block_[pos_++];
    }
    // Consumes n bytes one at a time and fails as soon as the file ends.
    bool Skip(std::size_t n) {
        for (; n > 0; --n)
            if (Next() < 0) return false;
        return true;
    }

  private:
    platform::RegularFile file_;
    std::array<std::uint8_t, 4096> block_{};
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// A JPEG file's claimed size (width, height), from its first frame header: the segments before
// it are stepped over as they come (each says its length), so only a block of the file is held
// at a time. Nothing when the scan data or the end of the file comes first.
std::optional<std::pair<int, int>> ClaimedJpegFileSize(const std::string& fileName) {
    FileBytes in(fileName);
    // A JPEG opens with the start-of-image marker FF D8.
    if (in.Next() != 0xFF || in.Next() != 0xD8) return std::nullopt;
    for (;;) {
        int marker = in.Next();
        if (marker != 0xFF) return std::nullopt;
        while (marker == 0xFF)  // fill bytes
            marker = in.Next();
        // Per the JPEG standard, DA starts the scan data and D9 ends the image; either one before
        // a frame header means no size is claimed.
        if (marker < 0 || marker == 0xD9 || marker == 0xDA) return std::nullopt;
        // TEM and the restart markers D0..D7 carry no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        const int high = in.Next(), low = in.Next();
        // The length counts its own two bytes, so values below 2 are malformed; two is subtracted
        // to get the payload length.
        if (high < 0 || low < 0 || ((high << 8) | low) < 2) return std::nullopt;
        const std::size_t length = static_cast<std::size_t>((high << 8) | low) - 2;
        // C0..CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // conditioning).
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            if (!in.Skip(length)) return std::nullopt;
            continue;
        }
        int header[5];
        for (int& b : header)
            b = in.Next();
        if (length < 5 || std::any_of(header, header + 5, [](int b) { return b < 0; }))
            return std::nullopt;
        // The frame header is the precision byte, then a 2-byte height, then a 2-byte width, so
        // the pair is (width, height).
        return std::make_pair((header[3] << 8) | header[4], (header[1] << 8) | header[2]);
    }
}

}  // namespace

std::size_t ClaimedPictureFileBytes(const std::string& fileName) {
    long long pixels = 0;
    const auto start = ReadFileStart(fileName, kHeaderBytes);
    const int kind = ImageKindOf(start.data(), start.size());
    if (kind == ImageKindGif || kind == ImageKindGif89) {
        // The screen as every image of the file grows it, read as the images come.
        GifFile file;
        // Only the GIF reader is given the file name; it walks the whole file itself.
        if (CountGifFile(fileName, file)) pixels = static_cast<long long>(file.Width) * file.Height;
    } else if (kind == ImageKindJpeg) {
        if (const auto size = ClaimedJpegFileSize(fileName); size && size->first > 0)
            pixels = static_cast<long long>(size->first) * size->second;
    } else if (kind == ImageKindPng) {
        // The header chunk comes first; the chunks after it (text, profiles) may be as long as
        // the file, so the size is read from it here.
        if (start.size() < 24 || std::memcmp(start.data() + 12, "IHDR", 4) != 0) return 0;
        constexpr std::uint32_t kLargest = 1u << 30;
        const std::uint32_t width = Be32(start.data() + 16), height = Be32(start.data() + 20);
        // Sides above 2^30 claim the largest size_t, which is past any budget. Accepted sides
        // multiply to at most 2^60, which fits in long long.
        if (width > kLargest || height > kLargest) return std::numeric_limits<std::size_t>::max();
        pixels = static_cast<long long>(width) * height;
    } else {
        // BMP is judged from the first 4096 bytes; unknown data comes back as 0 from there.
        return ClaimedPictureBytes(start.data(), start.size());
    }
    return static_cast<std::size_t>(pixels) * sizeof(std::uint32_t);
}

std::uint32_t ColorRefOf(std::uint32_t pixel) {
    // Swaps red and blue and drops alpha: 0xFF102030 becomes 0x00302010.
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

std::optional<std::uint32_t> GifTransparentColor(const std::uint8_t* data, std::size_t size) {
    // The header, a table of at most 768 bytes and the graphic control block lie in the first
    // 790 bytes; bytes past the end of the data count as 0.
    std::array<std::uint8_t, 790> head{};
    if (data == nullptr) return std::nullopt;
    // The array starts zeroed, so short data reads as zeros past its end instead of running out of
    // bounds.
    std::memcpy(head.data(), data, std::min(size, head.size()));
    if (ImageKindOf(head.data(), std::min(size, head.size())) != ImageKindGif89)
        return std::nullopt;
    // Byte 10 of the logical screen descriptor: its top bit flags a global table, and its low 3
    // bits give the table's size.
    const std::uint8_t packed = head[10];
    if ((packed & 0x80) == 0) return std::nullopt;
    // Low bits 7 give 256 entries (768 bytes), so the control block starts at 13 + 768 = 781 and
    // its index at 787, still inside 790.
    const int entries = 2 << (packed & 7);
    const std::uint8_t* control = &head[13 + 3 * entries];
    // Graphic control extension 21 F9; bit 0 of its packed byte says whether a transparent index
    // exists.
    if (control[0] != 0x21 || control[1] != 0xF9 || (control[3] & 1) == 0) return std::nullopt;
    const int index = control[6];
    if (index >= entries) return std::nullopt;
    return ColorRefOfRgb(&head[13 + 3 * index]);
}

std::optional<std::uint32_t> PngTransparentColor(const std::uint8_t* data, std::size_t size) {
    if (size < 8 || ImageKindOf(data, size) != ImageKindPng) return std::nullopt;
    std::optional<std::uint32_t> entry0;
    std::size_t pos = 8;
    // Each chunk: length, type, data, check value. A length past the data ends the walk, and
    // every step moves forward by at least 12 bytes.
    while (size - pos >= 8) {
        const std::uint32_t length = Be32(data + pos);
        const std::uint8_t* type = data + pos + 4;
        const std::uint8_t* body = data + pos + 8;
        if (length > size - pos - 8) break;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            // Only colour type 3 (palette) is followed; other types stop the walk.
            if (length < 13 || body[9] != 3) break;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (length >= 3) entry0 = ColorRefOfRgb(body);
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            // The tRNS chunk's first byte is the alpha of palette entry 0, and it counts only when
            // a PLTE came before it.
            if (entry0 && length >= 1 && body[0] < 127) return entry0;
        } else if (std::memcmp(type, "IEND", 4) == 0 || std::memcmp(type, "IDAT", 4) == 0) {
            break;
        }
        // The 4-byte check value must fit as well. This keeps pos + 12 + length within size, so
        // size - pos never underflows. Example: a 13-byte chunk at 8 moves pos to 33.
        if (size - pos - 8 - length < 4) break;
        pos += 12 + static_cast<std::size_t>(length);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> GifFileTransparentColor(const std::string& fileName) {
    // 790 bytes cover everything GifTransparentColor reads.
    const auto start = ReadFileStart(fileName, 790);
    return GifTransparentColor(start.data(), start.size());
}

std::optional<std::uint32_t> PngFileTransparentColor(const std::string& fileName) {
    std::string bytes;
    // The PNG walk may need any part of the file, so the whole file is read.
    if (!platform::ReadImageFileBytes(fileName, bytes)) return std::nullopt;
    return PngTransparentColor(BytesOf(bytes), bytes.size());
}

bool DecodeStillGifForLibrary(const std::uint8_t* data, std::size_t size,
                              platform::LibraryImage& image) {
    Bitmap picture;
    if (!DecodeStillGif(data, size, picture)) return false;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels = std::move(picture.pixels);
    return true;
}

std::unique_ptr<Bitmap> LoadBitmapFromStream(const std::uint8_t* data, std::size_t size,
                                             bool convert) {
    return Decoded(convert, [&](platform::LibraryImage& image) -> std::int16_t {
        // The decoder is chosen from the data's content; unknown data returns 0, which Decoded
        // turns into nullptr.
        switch (ImageKindOf(data, size)) {
            case ImageKindGif:
            case ImageKindGif89:
                return platform::rgifstream(data, size, image, DecodeStillGifForLibrary);
            case ImageKindPng:
                return platform::rpngstream(data, size, image);
            case ImageKindJpeg:
                return platform::rjpgstream(data, size, image);
            case ImageKindBmp:
                return platform::rbmpstream(data, size, image);
            default:
                return 0;
        }
    });
}

std::unique_ptr<Bitmap> LoadBitmapFromFile(const std::string& fileName, bool convert) {
    return Decoded(convert, [&](platform::LibraryImage& image) -> std::int16_t {
        // The file is opened once for its first 11 bytes and then again by the library decoder.
        switch (ImageKindOfFile(fileName)) {
            case ImageKindGif:
            case ImageKindGif89:
                return platform::rgif(fileName, image, DecodeStillGifForLibrary);
            case ImageKindPng:
                return platform::rpng(fileName, image);
            case ImageKindJpeg:
                return platform::rjpg(fileName, image);
            case ImageKindBmp:
                return platform::rbmp(fileName, image);
            default:
                return 0;
        }
    });
}

std::unique_ptr<Bitmap> LoadConvertedBitmapFile(const std::string& fileName) {
    return LoadBitmapFromFile(fileName, true);
}

std::unique_ptr<Bitmap> LoadImageStream(const std::uint8_t* data, std::size_t size,
                                        std::uint8_t& transparency, std::unique_ptr<Mask>& mask) {
    mask.reset();
    // Data of fewer than 20 bytes is refused before any colour search.
    if (data == nullptr || size < 20) return nullptr;
    const auto gifColor = GifTransparentColor(data, size);
    // A stream is searched by its content, with no file name; the PNG search runs only when no GIF
    // colour was found.
    return LoadWithTransparency(
        gifColor, gifColor ? std::nullopt : PngTransparentColor(data, size), transparency, mask,
        [&](bool convert) { return LoadBitmapFromStream(data, size, convert); });
}

std::unique_ptr<Bitmap> LoadImageFile(const std::string& fileName, std::uint8_t& transparency,
                                      std::unique_ptr<Mask>& mask) {
    mask.reset();
    std::string bytes;
    if (!platform::ReadImageFileBytes(fileName, bytes)) return nullptr;
    // The bytes are read once and used for both the colour search and the decode.
    return LoadImageFileData(fileName, BytesOf(bytes), bytes.size(), transparency, mask);
}

std::unique_ptr<Bitmap> LoadImageFileData(const std::string& fileName, const std::uint8_t* data,
                                          std::size_t size, std::uint8_t& transparency,
                                          std::unique_ptr<Mask>& mask) {
    mask.reset();
    const std::string extension = LowerExtension(fileName);
    // Here the extension picks the search while the decode still goes by content, so a GIF saved
    // as ".png" gets no GIF colour.
    const auto gifColor = extension == ".gif" ? GifTransparentColor(data, size) : std::nullopt;
    const auto pngColor =
        !gifColor && extension == ".png" ? PngTransparentColor(data, size) : std::nullopt;
    return LoadWithTransparency(gifColor, pngColor, transparency, mask, [&](bool convert) {
        return LoadBitmapFromStream(data, size, convert);
    });
}

std::unique_ptr<Mask> MakeMask(const Bitmap& picture, bool useGivenColor, std::uint32_t color) {
    // An empty picture, or one whose pixel count does not equal width times height, gets no mask.
    if (picture.empty() ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
        return nullptr;
    // The lower-left pixel sits at row height - 1; both sides are compared in 0x00BBGGRR form, so
    // alpha is ignored.
    const std::uint32_t key = useGivenColor ? color : ColorRefOf(picture.at(0, picture.height - 1));
    auto mask = std::make_unique<Mask>(picture.width, picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        mask->bits[i] = ColorRefOf(picture.pixels[i]) != key;
    return mask;
}

Bitmap CombineWithMask(const Bitmap& picture, const Mask* mask) {
    Bitmap combined = picture;
    if (mask == nullptr || mask->width != picture.width || mask->height != picture.height ||
        mask->bits.size() != picture.pixels.size())
        return combined;
    for (std::size_t i = 0; i < combined.pixels.size(); ++i)
        if (!mask->bits[i]) combined.pixels[i] = 0;
    return combined;
}

Palette BuildCubePalette(const Palette& systemPalette) {
    Palette palette(256, 0);
    // Slots the system palette does not fill stay 0. Slots 249..255 keep the system palette's last
    // 7 entries.
    std::copy_n(systemPalette.begin(), std::min<std::size_t>(systemPalette.size(), 256),
                palette.begin());
    static constexpr int Levels[6] = {55, 115, 165, 205, 235, 255};
    std::size_t at = 10;
    for (int blue : Levels)
        for (int green : Levels)
            for (int red : Levels) {
                // 216 cube colours minus white leaves 215, filling slots 10..224 with red varying
                // fastest and blue slowest.
                if (red == 255 && green == 255 && blue == 255) continue;
                palette[at++] = (static_cast<std::uint32_t>(red) << 16) | (green << 8) | blue;
            }
    for (int i = 1; i <= 24; ++i) {
        // Greys 135, 140, ... 250 fill slots 225..248.
        const std::uint32_t grey = static_cast<std::uint32_t>(5 * i + 130);
        palette[at++] = (grey << 16) | (grey << 8) | grey;
    }
    return palette;
}

Palette CopyPalette(const Palette& palette) {
    return Palette(palette.begin(), palette.begin() + std::min<std::size_t>(palette.size(), 256));
}

void MapToPalette(Bitmap& picture, const Palette& palette) {
    // An empty palette leaves the picture as it is; front() below needs at least one entry.
    if (palette.empty()) return;
    auto distance = [](std::uint32_t a, std::uint32_t b) {
        int d = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int c =
                static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            d += c * c;
        }
        return d;
    };
    for (std::uint32_t& pixel : picture.pixels) {
        const std::uint32_t* best = &palette.front();
        for (const std::uint32_t& entry : palette)
            if (distance(pixel, entry) < distance(pixel, *best)) best = &entry;
        pixel = (pixel & 0xFF000000u) | (*best & 0x00FFFFFFu);
    }
}

void ConvertToDisplayPalette(Bitmap& picture) {
    const ImageGlobals& globals = Images();
    // 24-bit screens skip the mapping; an empty program palette does nothing either.
    if (globals.ColorBits >= 9) return;
    MapToPalette(picture, globals.ThePalette);
}

namespace {

// The placeholder pictures, drawn here: a framed landscape for a picture still to come, a
// page with a red cross for one that could not be had.
constexpr std::uint32_t Black = 0xFF000000u, White = 0xFFFFFFFFu, Grey = 0xFF808080u,
                        Sky = 0xFF80C0FFu, Grass = 0xFF40A040u, Red = 0xFFE00000u;

std::shared_ptr<const Bitmap> DrawPendingBitmap() {
    auto bitmap = std::make_shared<Bitmap>(16, 16, Grey);
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x)
            bitmap->at(x, y) = y + x / 3 >= 11 ? Grass : Sky;
    return bitmap;
}

std::shared_ptr<const Bitmap> DrawErrorBitmap() {
    auto bitmap = std::make_shared<Bitmap>(16, 16, White);
    for (int i = 0; i < 16; ++i) {
        bitmap->at(i, 0) = bitmap->at(i, 15) = bitmap->at(0, i) = bitmap->at(15, i) = Black;
        if (i >= 3 && i <= 12) {
            // Two pixels per row on each diagonal for rows 3..12 make a thick cross. For i = 3
            // these are (3,3), (3,2), (12,3) and (13,3).
            bitmap->at(i, i) = bitmap->at(15 - i, i) = Red;
            bitmap->at(i, i - 1) = bitmap->at(16 - i, i) = Red;
        }
    }
    return bitmap;
}

}  // namespace

ImageGlobals::ImageGlobals()
    : PendingBitmap(DrawPendingBitmap()),
      ErrorBitmap(DrawErrorBitmap()),
      ErrorBitmapMask(std::make_shared<Mask>(16, 16, 1)),
      WaitStream(std::make_shared<MemoryStream>()) {}

ImageGlobals& Images() {
    // A function-local static, built on the first call; C++ makes that construction run once even
    // with concurrent callers.
    static ImageGlobals globals;
    return globals;
}

}  // namespace htmldoc
