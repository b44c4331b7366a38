/*
 * Tests the image readers that decode PNG, JPEG and BMP bytes, files or GIF data into a
 * LibraryImage. Saved uses Qt to encode one small known picture in each format, and every reader
 * is tried on every format. A result of at least 1 means success. On any failure the caller's
 * picture must stay exactly as Untouched built it, which the tests check after each failing call.
 * GIF decoding goes through a decoder function passed in by the caller.
 */
#include "platform/image_library.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

// Every pixel of the 4x2 picture is (10, 20, 30) except the last, (200, 100, 0); quality 100 asks
// for the best JPEG the encoder gives.
std::vector<std::uint8_t> Saved(const char* format) {
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(3, 1, qRgb(200, 100, 0));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 100));
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

using StreamForm = std::int16_t (*)(const std::uint8_t*, std::size_t, LibraryImage&);

// A picture the caller already had stays as it was after a failure.
LibraryImage Untouched() {
    // A 1x1 picture whose one pixel differs from anything the readers produce here, so a partial
    // overwrite shows up.
    return LibraryImage{1, 1, {0x12345678u}};
}

// Three formats by three readers give nine cases; only the three matching pairs may succeed.
TEST(ImageLibrary, EveryEntryPointReadsItsOwnFormatOnly) {
    const struct {
        const char* format;
        StreamForm read;
    } forms[] = {{"PNG", rpngstream}, {"JPEG", rjpgstream}, {"BMP", rbmpstream}};
    for (const auto& data : forms) {
        const auto bytes = Saved(data.format);
        for (const auto& reader : forms) {
            LibraryImage image = Untouched();
            const std::int16_t result = reader.read(bytes.data(), bytes.size(), image);
            // Comparing the function pointers picks out the matching pairs.
            if (reader.read == data.read) {
                EXPECT_GE(result, 1) << data.format;
                EXPECT_EQ(image.width, 4);
                EXPECT_EQ(image.height, 2);
                ASSERT_EQ(image.pixels.size(), 8u);
                // JPEG is lossy, so only its size is checked.
                if (std::string(data.format) != "JPEG") {
                    // Pixels are 0xAARRGGBB with full alpha: (10, 20, 30) gives 0xFF0A141E, and
                    // index 7 (row 1, column 3 of a 4-wide picture) gives 0xFFC86400.
                    EXPECT_EQ(image.pixels[0], 0xFF0A141Eu);
                    EXPECT_EQ(image.pixels[7], 0xFFC86400u);
                }
            } else {
                EXPECT_LT(result, 1) << data.format << " read as " << reader.format;
                EXPECT_EQ(image.pixels, Untouched().pixels);
                EXPECT_EQ(image.width, 1);
            }
        }
    }
    LibraryImage image = Untouched();
    // A null pointer, a zero length and a file cut to half its size must each fail without
    // touching the picture.
    EXPECT_LT(rpngstream(nullptr, 10, image), 1);
    const auto png = Saved("PNG");
    EXPECT_LT(rpngstream(png.data(), 0, image), 1);
    EXPECT_LT(rpngstream(png.data(), png.size() / 2, image), 1);  // cut short
    EXPECT_EQ(image.pixels, Untouched().pixels);
}

// The four bad decoders fail, write a half-done result, give 5x5 dimensions with only one pixel,
// or throw. rgifstream must turn each of these, and a null decoder, into a failure.
TEST(ImageLibrary, StillGifsGoThroughTheDecoderHandedIn) {
    const std::uint8_t data[] = {'G', 'I', 'F'};
    LibraryImage image = Untouched();
    auto good = [](const std::uint8_t*, std::size_t, LibraryImage& out) {
        out = LibraryImage{2, 1, {1u, 2u}};
        return true;
    };
    auto failing = [](const std::uint8_t*, std::size_t, LibraryImage& out) {
        out.width = 99;  // a decoder that fails half way
        return false;
    };
    auto inconsistent = [](const std::uint8_t*, std::size_t, LibraryImage& out) {
        out = LibraryImage{5, 5, {1u}};
        return true;
    };
    auto throwing = [](const std::uint8_t*, std::size_t, LibraryImage&) -> bool {
        throw std::runtime_error("broken");
    };
    EXPECT_LT(rgifstream(data, sizeof data, image, failing), 1);
    EXPECT_LT(rgifstream(data, sizeof data, image, inconsistent), 1);
    EXPECT_LT(rgifstream(data, sizeof data, image, throwing), 1);
    EXPECT_LT(rgifstream(data, sizeof data, image, nullptr), 1);
    // The failing decoder wrote width 99 into its output, so a decoder's partial writes must not
    // reach the caller's picture.
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.pixels, Untouched().pixels);
    EXPECT_GE(rgifstream(data, sizeof data, image, good), 1);
    EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{1u, 2u}));
}

// The folder name carries the process id, so parallel test processes do not collide.
TEST(ImageLibrary, FileForms) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("image_library_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "a.png").string();
    const auto bytes = Saved("PNG");
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    LibraryImage image;
    EXPECT_GE(rpng(png, image), 1);
    EXPECT_EQ(image.width, 4);
    image = Untouched();
    // A PNG file read as BMP, a missing file and a folder path must all fail and leave the picture
    // unchanged.
    EXPECT_LT(rbmp(png, image), 1);
    EXPECT_LT(rjpg((dir / "missing.jpg").string(), image), 1);
    EXPECT_LT(rpng(dir.string(), image), 1);
    EXPECT_EQ(image.pixels, Untouched().pixels);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
