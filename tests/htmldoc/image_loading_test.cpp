/*
 * Tests for the picture loader: telling a format from its first bytes, reading a GIF's or PNG's
 * transparent colour, decoding PNG, JPEG, BMP and GIF data from memory and from files, building
 * and applying masks, the small-screen palette, and reading a picture's claimed size from its
 * header. Qt saves the test pictures, and a GIF builder makes GIFs with exact tables and
 * transparency settings. The only shared state is the temporary folder of the file tests, made
 * before each test and removed after it.
 */
#include "htmldoc/image_loading.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/htmldoc/gif_builder.h"

namespace htmldoc {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A picture saved by Qt in the given format.
std::vector<std::uint8_t> Saved(const QImage& image, const char* format) {
    // Qt writes into this byte array through the buffer, and the array's bytes are copied out at
    // the end; 100 is the quality argument of QImage::save.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, since an ASSERT cannot return from a function that returns a
    // value; a failed save still fails the test.
    EXPECT_TRUE(image.save(&buffer, format, 100));
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

QImage TestPicture() {
    // 5 by 3 with every pixel different, so a decoded picture that is shifted, flipped or swapped
    // shows up in the pixel checks.
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(x * 50, y * 100, 200));
    return image;
}

TEST(ImageLoading, KindFromTheFirstBytes) {
    struct Case {
        std::string bytes;
        int kind;
    } cases[] = {
        {"GIF89a...", ImageKindGif89}, {"GIF87a", ImageKindGif},   {"GIF8", ImageKindGif},
        {"GIF89", ImageKindGif89},     {"GIF", ImageKindUnknown},  {"BM", ImageKindBmp},
        {"B", ImageKindUnknown},       {"\x89PNG", ImageKindPng},  {"\x89PN", ImageKindUnknown},
        {"\xFF\xD8", ImageKindJpeg},   {"\xFF", ImageKindUnknown}, {"", ImageKindUnknown},
        {"<html>", ImageKindUnknown},
    };
    for (const Case& c : cases) {
        const auto bytes = Bytes(c.bytes);
        EXPECT_EQ(ImageKindOf(bytes.data(), bytes.size()), c.kind) << c.bytes;
    }
    // A null pointer with a nonzero length must still give unknown rather than be read.
    EXPECT_EQ(ImageKindOf(nullptr, 4), ImageKindUnknown);
}

// Builds a 2 by 2 GIF filled with colour index 1 from a four-colour global table; version, table
// bits, whether a control block is written and the transparent index vary per call.
std::vector<std::uint8_t> GifWithControl(const std::string& version, int tableBits, bool control,
                                         int index) {
    gif_test::GifSpec desc;
    desc.version = version;
    desc.globalBits = tableBits;
    desc.globalColors = {0x000000, 0x112233, 0x445566, 0x778899};
    gif_test::FrameSpec frame = gif_test::Solid(0, 0, 2, 2, 1);
    frame.minimumSize = 2;
    frame.control = control;
    frame.transparent = true;
    frame.transparentIndex = index;
    desc.frames = {frame};
    return gif_test::BuildGif(desc);
}

TEST(ImageLoading, GifTransparentColour) {
    auto color = [](const std::vector<std::uint8_t>& bytes) {
        return GifTransparentColor(bytes.data(), bytes.size());
    };
    // Index 2 picks 0x445566 from the global table, and the expected value holds the same bytes in
    // reverse order.
    EXPECT_EQ(color(GifWithControl("89a", 2, true, 2)), 0x665544u);  // 0x00BBGGRR
    EXPECT_EQ(color(GifWithControl("87a", 2, true, 2)), std::nullopt);
    EXPECT_EQ(color(GifWithControl("89a", 2, false, 2)), std::nullopt);
    EXPECT_EQ(color(GifWithControl("89a", 0, true, 0)), std::nullopt);  // no global table
    // One table bit gives a two-entry table, so index 2 falls outside it.
    EXPECT_EQ(color(GifWithControl("89a", 1, true, 2)), std::nullopt);  // index outside it
    const auto whole = GifWithControl("89a", 2, true, 3);
    EXPECT_EQ(GifTransparentColor(whole.data(), 20), std::nullopt);  // cut before the block
}

// A palette PNG: IHDR, PLTE, the given tRNS body, IDAT, IEND (check values not verified).
std::vector<std::uint8_t> PalettePng(const std::vector<std::uint8_t>& transparency,
                                     int colorType = 3) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& body) {
        const std::uint32_t n = static_cast<std::uint32_t>(body.size());
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                    static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        out.insert(out.end(), 4, 0);
    };
    // Width and height of 1, bit depth 8, and colorType in the colour-type byte; type 3 makes the
    // PLTE entries usable.
    chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, static_cast<std::uint8_t>(colorType), 0, 0, 0});
    chunk("PLTE", {0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF});
    if (!transparency.empty()) chunk("tRNS", transparency);
    chunk("IDAT", {});
    chunk("IEND", {});
    return out;
}

TEST(ImageLoading, PngTransparentColour) {
    auto color = [](const std::vector<std::uint8_t>& bytes) {
        return PngTransparentColor(bytes.data(), bytes.size());
    };
    // The expectations make an alpha of 126 count as transparent and 127 not; the colour is
    // palette entry 0, whose red, green and blue bytes are 0x10, 0x20, 0x30.
    EXPECT_EQ(color(PalettePng({126})), 0x302010u);
    EXPECT_EQ(color(PalettePng({127})), std::nullopt);
    EXPECT_EQ(color(PalettePng({})), std::nullopt);
    EXPECT_EQ(color(PalettePng({0}, 2)), std::nullopt);  // not a palette PNG

    // Chunk lengths past the data, up to 0xFFFFFFFF, end the walk.
    for (std::uint8_t top : {0x00, 0x7F, 0x80, 0xFF}) {
        auto bytes = PalettePng({0});
        // Bytes 8 to 11 are the IHDR length field, right after the 8-byte signature.
        bytes[8] = top;
        bytes[9] = bytes[10] = bytes[11] = 0xFF;
        EXPECT_EQ(color(bytes), std::nullopt);
    }
    // Every truncation is safe: the colour is found once the tRNS data is there.
    const auto whole = PalettePng({0});
    // Signature 8, IHDR chunk 4+4+13+4 = 25, PLTE chunk 4+4+6+4 = 18, then the tRNS length, type
    // and one body byte = 9, so 60 bytes are needed before the colour can be read.
    const std::size_t endOfTrns = 8 + 25 + 18 + 9;
    for (std::size_t n = 0; n < whole.size(); ++n) {
        // The cast gives the iterator offset a signed type.
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
        EXPECT_EQ(PngTransparentColor(cut.data(), n),
                  n >= endOfTrns ? std::optional<std::uint32_t>(0x302010u) : std::nullopt)
            << n;
    }
}

TEST(ImageLoading, LoadsPngJpegBmpAndGifByTheirBytes) {
    const QImage picture = TestPicture();
    for (const char* format : {"PNG", "BMP", "JPEG"}) {
        const auto bytes = Saved(picture, format);
        auto bitmap = LoadBitmapFromStream(bytes.data(), bytes.size(), true);
        ASSERT_NE(bitmap, nullptr) << format;
        ASSERT_EQ(bitmap->width, 5);
        ASSERT_EQ(bitmap->height, 3);
        // Lossless formats give the picture back; JPEG gives what Qt's reader decodes.
        const QImage expected = std::string(format) == "JPEG"
                                    ? QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                                       static_cast<int>(bytes.size()), format)
                                    : picture;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(bitmap->at(x, y), expected.pixel(x, y)) << format << " " << x << "," << y;
    }
    // Every pixel uses index 1, so the transparent index 2 takes no pixel and all four come out
    // opaque with the table's colour.
    const auto gif = GifWithControl("89a", 2, true, 2);
    auto bitmap = LoadBitmapFromStream(gif.data(), gif.size(), true);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixels, std::vector<std::uint32_t>(4, 0xFF112233u));

    const auto text = Bytes("plain text, no picture at all");
    EXPECT_EQ(LoadBitmapFromStream(text.data(), text.size(), true), nullptr);
    auto broken = Saved(picture, "PNG");
    // Cut to 30 bytes the PNG header can still be recognised, but the loader must give null rather
    // than a part picture.
    broken.resize(30);
    EXPECT_EQ(LoadBitmapFromStream(broken.data(), broken.size(), true), nullptr);
}

TEST(ImageLoading, TransparencyGivesAMask) {
    // GIF: the transparent entry's colour is masked out.
    gif_test::GifSpec desc;
    desc.width = 2;
    desc.globalColors = {0x000000, 0x112233, 0x445566, 0x778899};
    gif_test::FrameSpec frame = gif_test::Solid(0, 0, 2, 1, 1);
    // Two pixels, one opaque colour and one the transparent index, so the mask must hold 1 for
    // shown and 0 for hidden, in pixel order.
    frame.pixels = {1, 2};
    frame.control = true;
    frame.transparent = true;
    frame.transparentIndex = 2;
    desc.frames = {frame};
    const auto gif = gif_test::BuildGif(desc);
    std::uint8_t kind = TransparencyNone;
    std::unique_ptr<Mask> mask;
    auto bitmap = LoadImageStream(gif.data(), gif.size(), kind, mask);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(kind, TransparencyGif);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->bits, (std::vector<std::uint8_t>{1, 0}));
    EXPECT_EQ(bitmap->pixels, (std::vector<std::uint32_t>{0xFF112233u, 0xFF445566u}));

    // Corner colour on a PNG without transparency of its own; none asked: no mask.
    QImage picture = TestPicture();
    const auto png = Saved(picture, "PNG");
    // The kind is passed in and read back: corner transparency asked for a PNG stays as asked and
    // yields a mask.
    kind = TransparencyCorner;
    bitmap = LoadImageStream(png.data(), png.size(), kind, mask);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(kind, TransparencyCorner);
    ASSERT_NE(mask, nullptr);
    // Pixel (0,2), the bottom-left one, is hidden while its right neighbour (1,2) shows.
    EXPECT_EQ(mask->shows(0, 2), false);
    EXPECT_EQ(mask->shows(1, 2), true);
    kind = TransparencyNone;
    bitmap = LoadImageStream(png.data(), png.size(), kind, mask);
    EXPECT_NE(bitmap, nullptr);
    // The same mask variable is reused, so this also shows that the load clears a mask left from
    // the call before.
    EXPECT_EQ(mask, nullptr);

    // 19 bytes are too few.
    kind = TransparencyCorner;
    EXPECT_EQ(LoadImageStream(png.data(), 19, kind, mask), nullptr);
    EXPECT_EQ(mask, nullptr);
}

// Files go into a folder named by the process id, so test processes running at once do not share
// files; TearDown removes the folder and all in it.
class ImageFiles : public testing::Test {
  protected:
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("htmldoc_images_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(ImageFiles, LoadsFilesAndSeeksTheGifColourOnlyInGifFiles) {
    const auto gif = GifWithControl("89a", 2, true, 1);
    std::uint8_t kind = TransparencyNone;
    std::unique_ptr<Mask> mask;
    // The extension is in capitals here and the GIF colour is still found, while the same bytes
    // named pic.dat below are loaded with no transparency.
    auto bitmap = LoadImageFile(Write("pic.GIF", gif), kind, mask);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(kind, TransparencyGif);
    ASSERT_NE(mask, nullptr);
    // All four pixels use index 1, which is the transparent index this time, so every mask bit is
    // 0.
    EXPECT_EQ(mask->bits, std::vector<std::uint8_t>(4, 0));

    kind = TransparencyNone;
    bitmap = LoadImageFile(Write("pic.dat", gif), kind, mask);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(kind, TransparencyNone);
    EXPECT_EQ(mask, nullptr);

    const auto bmp = Saved(TestPicture(), "BMP");
    const std::string bmpPath = Write("pic.bmp", bmp);
    EXPECT_EQ(ImageKindOfFile(bmpPath), ImageKindBmp);
    bitmap = LoadConvertedBitmapFile(bmpPath);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 5);

    EXPECT_EQ(LoadImageFile((dir_ / "missing.png").string(), kind, mask), nullptr);
    // A folder path must give null, like a missing file.
    EXPECT_EQ(LoadImageFile(dir_.string(), kind, mask), nullptr);  // a folder
    EXPECT_EQ(ImageKindOfFile((dir_ / "missing.png").string()), ImageKindUnknown);
}

TEST(ImageLoading, MasksAndCombiningLeaveThePictureAlone) {
    Bitmap picture(2, 2, 0xFF0000FFu);
    picture.at(1, 0) = 0xFFFF0000u;
    auto corner = MakeMask(picture, false, 0);
    ASSERT_NE(corner, nullptr);
    // Bits run row by row, so index 1 is pixel (1,0), the only pixel whose colour differs from the
    // blue corner colour.
    EXPECT_EQ(corner->bits, (std::vector<std::uint8_t>{0, 1, 0, 0}));
    auto given = MakeMask(picture, true, 0x0000FFu);  // red as 0x00BBGGRR
    EXPECT_EQ(given->bits, (std::vector<std::uint8_t>{1, 0, 1, 1}));
    EXPECT_EQ(MakeMask(Bitmap(), false, 0), nullptr);

    const Bitmap before = picture;
    const Bitmap combined = CombineWithMask(picture, corner.get());
    EXPECT_EQ(picture.pixels, before.pixels);
    // Hidden pixels become 0 in the copy; the pixel that shows keeps its colour and alpha.
    EXPECT_EQ(combined.pixels, (std::vector<std::uint32_t>{0u, 0xFFFF0000u, 0u, 0u}));
    EXPECT_EQ(CombineWithMask(picture, nullptr).pixels, picture.pixels);
    const Mask wrongSize(1, 1, 0);
    // A mask of a different size is ignored and the picture comes back unchanged.
    EXPECT_EQ(CombineWithMask(picture, &wrongSize).pixels, picture.pixels);
}

TEST(ImageLoading, ProgramPaletteForSmallScreens) {
    const Palette system(256, 0x010101u);
    const Palette palette = BuildCubePalette(system);
    ASSERT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette[9], 0x010101u);
    EXPECT_EQ(palette[10], 0x373737u);   // 55, 55, 55
    EXPECT_EQ(palette[11], 0x733737u);   // red moves fastest
    EXPECT_EQ(palette[224], 0xEBFFFFu);  // the cube ends before white
    EXPECT_EQ(palette[225], 0x878787u);  // greys 135 ..
    EXPECT_EQ(palette[248], 0xFAFAFAu);  // .. to 250
    EXPECT_EQ(palette[249], 0x010101u);
    // A longer palette is cut to 256 entries.
    EXPECT_EQ(CopyPalette(Palette(300, 1)).size(), 256u);

    Bitmap picture(1, 1, 0x80363838u);
    MapToPalette(picture, palette);
    // The alpha byte 0x80 is kept while the colour moves to the nearest palette entry.
    EXPECT_EQ(picture.pixels[0], 0x80373737u);

    // Images() is shared program state; with 24 colour bits no palette is built.
    EXPECT_EQ(Images().ColorBits, 24);  // true colour: pictures are never converted
    EXPECT_TRUE(Images().ThePalette.empty());
}

// What a picture claims is read from its header, never decoded: a bomb of 150 bytes claims
// its 4096 x 4096, a JPEG whose frame header was made to claim 30000 x 30000 claims that.
TEST(ImageLoading, ClaimedPictureBytes) {
    auto claimed = [](const std::vector<std::uint8_t>& bytes) {
        return ClaimedPictureBytes(bytes.data(), bytes.size());
    };
    // Four bytes per pixel, the same rule applied to the 5 by 3 pictures below.
    constexpr std::size_t kBomb = std::size_t{4096} * 4096 * 4;
    EXPECT_EQ(claimed(gif_test::GifBomb(0)), kBomb);
    EXPECT_EQ(claimed(gif_test::GifBomb(1, 4)), kBomb);
    for (const char* format : {"PNG", "JPEG", "BMP"})
        EXPECT_EQ(claimed(Saved(TestPicture(), format)), 5u * 3 * 4) << format;
    auto jpeg = Saved(TestPicture(), "JPEG");
    // Looks for the 0xFF 0xC0 frame marker; the bound keeps i + 8 inside the data.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // After the marker come a two-byte length and a precision byte, so bytes i+5..i+6 hold
            // the height and i+7..i+8 the width, both big-endian.
            jpeg[i + 5] = jpeg[i + 7] = 30000 >> 8;
            jpeg[i + 6] = jpeg[i + 8] = 30000 & 0xFF;
            break;
        }
    EXPECT_EQ(claimed(jpeg), std::size_t{30000} * 30000 * 4);
    // Data that is no known picture claims nothing.
    EXPECT_EQ(claimed(Bytes("not a picture at all")), 0u);
}

}  // namespace
}  // namespace htmldoc
