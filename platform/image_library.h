#pragma once
// The image library: decodes JPEG, PNG and BMP pictures (and, through a decoder the caller hands
// in, still GIF pictures) into plain 32-bit pixels.
//
// Every entry point reads its own format only. The result is 1 or more on success and below 1
// on failure; on failure the output is left exactly as it was. No exception leaves an entry
// point. Pictures larger than MaxLibraryPixels are refused.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// A decoded picture: pixels are 0xAARRGGBB, row by row from the top.
struct LibraryImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The largest picture the library decodes (width x height).
inline constexpr long long MaxLibraryPixels = 64LL * 1024 * 1024;
// The largest file the file forms read.
inline constexpr long long MaxLibraryFileBytes = 256LL * 1024 * 1024;

// Reads a whole picture file of at most MaxLibraryFileBytes; false otherwise.
bool ReadImageFileBytes(const std::string& fileName, std::string& bytes);

// Decodes a whole GIF file held in memory into its still picture; false on failure.
using StillGifDecoder =
    std::function<bool(const std::uint8_t* data, std::size_t size, LibraryImage& image)>;

// File forms.
std::int16_t rjpg(const std::string& fileName, LibraryImage& image);
std::int16_t rpng(const std::string& fileName, LibraryImage& image);
std::int16_t rbmp(const std::string& fileName, LibraryImage& image);
std::int16_t rgif(const std::string& fileName, LibraryImage& image, const StillGifDecoder& lzw);

// The width and height a JPEG, PNG or BMP picture claims in its header, read without decoding
// it; false when the header gives none. format is "jpeg", "png" or "bmp".
bool ClaimedImageSize(const std::uint8_t* data, std::size_t size, const char* format, int& width,
                      int& height);

// Memory forms; a missing or empty buffer fails.
std::int16_t rjpgstream(const std::uint8_t* data, std::size_t size, LibraryImage& image);
std::int16_t rpngstream(const std::uint8_t* data, std::size_t size, LibraryImage& image);
std::int16_t rbmpstream(const std::uint8_t* data, std::size_t size, LibraryImage& image);
std::int16_t rgifstream(const std::uint8_t* data, std::size_t size, LibraryImage& image,
                        const StillGifDecoder& lzw);

}  // namespace platform
