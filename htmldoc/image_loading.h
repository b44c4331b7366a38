#pragma once
// Loading pictures: the kind of an image from its first bytes, the loaders for files and
// memory (through the image library, still GIFs through our own decoder), the transparent
// colour of GIF and PNG files, masks, and the program-wide picture state (the one image cache,
// the placeholder pictures, the screen's colour depth).
//
// Loaders never throw: they answer nullptr on any failure.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "htmldoc/bitmap.h"
#include "htmldoc/image_cache.h"
#include "platform/image_library.h"

namespace htmldoc {

// Kinds of image data by their first bytes.
enum : int {
    ImageKindUnknown = 0,
    ImageKindBmp = 1,
    ImageKindGif = 2,    // "GIF8" not followed by "9"
    ImageKindGif89 = 3,  // "GIF89"
    ImageKindPng = 4,
    ImageKindJpeg = 5,
};

int ImageKindOf(const std::uint8_t* data, std::size_t size);
// The same on the first 11 bytes of the file; ImageKindUnknown when it cannot be read.
int ImageKindOfFile(const std::string& fileName);

// The bytes the decoded picture would take by the size its data claims (a GIF's screen grown to
// cover its images, the header size of a PNG, JPEG or BMP), read without decoding; 0 when the
// data claims no size (it will not decode either).
std::size_t ClaimedPictureBytes(const std::uint8_t* data, std::size_t size);
// The same for a picture file, read only as far as its claim needs: the header chunk of a PNG,
// the first bytes of a BMP, the segments before the first frame header of a JPEG, and a GIF
// front to back through a small window (its screen and image descriptors as they come).
std::size_t ClaimedPictureFileBytes(const std::string& fileName);

// Colours handed between the loaders are 0x00BBGGRR (red in the low byte).
std::uint32_t ColorRefOf(std::uint32_t pixel);

// The transparent colour of a GIF89a file: the global colour table entry named by a graphic
// control block right after that table. Nothing for GIF87a, without a global table, or when the
// index lies outside the table.
std::optional<std::uint32_t> GifTransparentColor(const std::uint8_t* data, std::size_t size);
// The colour of palette entry 0 of a palette PNG whose transparency chunk gives that entry an
// alpha below 127.
std::optional<std::uint32_t> PngTransparentColor(const std::uint8_t* data, std::size_t size);
std::optional<std::uint32_t> GifFileTransparentColor(const std::string& fileName);
std::optional<std::uint32_t> PngFileTransparentColor(const std::string& fileName);

// Decodes by the kind of the data's first bytes; with convert, for the display's palette.
std::unique_ptr<Bitmap> LoadBitmapFromStream(const std::uint8_t* data, std::size_t size,
                                             bool convert);
std::unique_ptr<Bitmap> LoadBitmapFromFile(const std::string& fileName, bool convert);
std::unique_ptr<Bitmap> LoadConvertedBitmapFile(const std::string& fileName);

// Loads a picture with its transparency. On entry transparency is TransparencyCorner when the
// image asked for a mask from its corner colour, else TransparencyNone; on return it is the
// kind found (TransparencyGif or TransparencyPng from the file), and mask is set to the mask
// made, or reset. A picture whose mask cannot be made comes back without one (kind None).
// Data shorter than 20 bytes gives nullptr.
std::unique_ptr<Bitmap> LoadImageStream(const std::uint8_t* data, std::size_t size,
                                        std::uint8_t& transparency, std::unique_ptr<Mask>& mask);
// The same for a file; the GIF colour is sought only in a ".gif" file, the PNG colour only in a
// ".png" file.
std::unique_ptr<Bitmap> LoadImageFile(const std::string& fileName, std::uint8_t& transparency,
                                      std::unique_ptr<Mask>& mask);
// The same for the data of that file, read once by the caller.
std::unique_ptr<Bitmap> LoadImageFileData(const std::string& fileName, const std::uint8_t* data,
                                          std::size_t size, std::uint8_t& transparency,
                                          std::unique_ptr<Mask>& mask);

// A mask of the picture: 0 where the pixel has the key colour (0x00BBGGRR), 1 elsewhere. The
// key is the given colour, or the lower-left pixel's. nullptr for an empty picture.
std::unique_ptr<Mask> MakeMask(const Bitmap& picture, bool useGivenColor, std::uint32_t color);

// A new picture with alpha: the picture's pixels (with their own alpha) where the mask shows,
// fully transparent where it does not. Without a mask (or with one of another size) the picture is
// copied as it is. The picture itself is never changed.
Bitmap CombineWithMask(const Bitmap& picture, const Mask* mask);

// The still-GIF decoder handed to the image library.
bool DecodeStillGifForLibrary(const std::uint8_t* data, std::size_t size,
                              platform::LibraryImage& image);

// Palettes of 0x00RRGGBB colours; used only on screens of 256 colours or fewer.
using Palette = std::vector<std::uint32_t>;
// The program palette: the system palette's first 10 and last 7 entries, between them the
// 6 x 6 x 6 colour cube (levels 55, 115, 165, 205, 235, 255; no white) and 24 greys.
Palette BuildCubePalette(const Palette& systemPalette);
// At most 256 entries of the palette.
Palette CopyPalette(const Palette& palette);
// Every pixel becomes the nearest colour of the palette (alpha kept).
void MapToPalette(Bitmap& picture, const Palette& palette);
// Maps the picture to the program palette on screens of 8 bits or fewer; nothing otherwise.
void ConvertToDisplayPalette(Bitmap& picture);

// An image request handler answers with this very buffer to say that the data comes later.
using MemoryStream = std::vector<std::uint8_t>;

// The program-wide picture state.
struct ImageGlobals {
    int ColorBits = 24;  // 4, 8 or 24
    Palette ThePalette;  // empty unless ColorBits is 8
    TStringBitmapList BitmapList;
    std::shared_ptr<const Bitmap> PendingBitmap;  // 16 x 16, for a picture still to come
    std::shared_ptr<const Bitmap> ErrorBitmap;    // 16 x 16, for a picture that could not be had
    std::shared_ptr<const Mask> ErrorBitmapMask;
    std::shared_ptr<const MemoryStream> WaitStream;

    ImageGlobals();
};

ImageGlobals& Images();

}  // namespace htmldoc
