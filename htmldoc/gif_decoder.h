#pragma once
// Reading GIF files: every image of the file with its colours, position, timing, disposal and
// transparency, and the loop count of the looping application block.
//
// Every length, count and code read from the file is checked against what is left, so a
// truncated or corrupt file never reads past its end: a file that is not a GIF at all, or whose
// picture would be too large, is refused with a reason; a broken image ends reading and keeps
// the images read before it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "htmldoc/bitmap.h"

namespace htmldoc {

inline constexpr int GifMaxFrames = 256;
// Limits on the logical screen (width x height) and on the pixels of all images together.
inline constexpr long long GifMaxScreenPixels = 16LL * 1024 * 1024;
inline constexpr long long GifMaxTotalPixels = 64LL * 1024 * 1024;

// 256 entries of red, green, blue; entries the file does not give are black.
using GifColorTable = std::array<std::uint8_t, 768>;

// One image of the file.
struct TFrame {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int ColorBits = 0;  // bits of the image's own colour table, 0 when it uses the global one
    int Delay = 0;      // milliseconds
    // 0 unspecified, 1 leave in place, 2 restore to background, 3 restore previous.
    std::uint8_t Disposal = 0;
    bool OwnColorTable = false;
    bool Interlaced = false;
    bool Transparent = false;
    std::uint8_t TransparentIndex = 0;
    std::uint32_t TransparentColor = 0;  // 0x00BBGGRR of the transparent entry
    GifColorTable ColorTable{};          // the image's own table or a copy of the global one
    Bitmap Image;                        // opaque pixels; transparent ones are black
    Mask ImageMask;                      // only for a transparent image
    std::string Comment;                 // comment blocks read before the image
};

struct GifFile {
    int Width = 0;  // logical screen, grown to cover every image
    int Height = 0;
    int ColorBits = 0;  // of the global table, raised to the largest local table's
    int LoopCount = 1;  // total number of plays; 0 plays endlessly
    bool Transparent = false;
    GifColorTable GlobalColorTable{};
    std::vector<TFrame> Frames;
};

enum class GifReading {
    CountOnly,  // images are checked and counted, no pixels are decoded
    Full,       // every image is decoded, transparent pixels black with a mask
    FirstStill  // only the first image, transparent pixels in their own colour, no mask
};

// Reads a whole GIF file held in memory. False (with the reason in error) when the data is not
// a GIF file or its screen is too large; otherwise true with the images that could be read.
bool ReadGif(const std::uint8_t* data, std::size_t size, GifReading reading, GifFile& file,
             std::string* error = nullptr);

// How many GIF images this process has decoded to pixels (counting walks decode none).
std::size_t GifImagesDecoded();

// Reads a GIF file front to back as ReadGif does with GifReading::CountOnly, holding only a
// small window of it: the screen grown to cover its images, and the images counted. A file
// that cannot be read is not a GIF file.
bool CountGifFile(const std::string& fileName, GifFile& file, std::string* error = nullptr);

// The first image of a GIF file placed on its logical screen (the rest black), transparent
// pixels in the colour of their table entry, as still pictures are handed out. False when the
// file holds no readable image.
bool DecodeStillGif(const std::uint8_t* data, std::size_t size, Bitmap& picture);

}  // namespace htmldoc
