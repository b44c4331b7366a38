#pragma once
// Pictures in memory, as the image decoders fill them and the canvas draws them. Only the Qt
// canvas turns them into platform images.

#include <cstdint>
#include <vector>

namespace htmldoc {

// Pixels are 0xAARRGGBB, row by row from the top; alpha is 0xFF for every opaque pixel.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h, std::uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    bool empty() const { return width <= 0 || height <= 0; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A transparency mask of the same size as its picture: one byte per pixel, 1 where the picture
// shows and 0 where the background shows through.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;

    Mask() = default;
    Mask(int w, int h, std::uint8_t fill = 1)
        : width(w), height(h), bits(static_cast<std::size_t>(w) * h, fill) {}
    bool empty() const { return width <= 0 || height <= 0; }
    bool shows(int x, int y) const { return bits[static_cast<std::size_t>(y) * width + x] != 0; }
};

}  // namespace htmldoc
