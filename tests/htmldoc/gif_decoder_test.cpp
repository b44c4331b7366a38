#include "htmldoc/gif_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/htmldoc/gif_builder.h"

namespace htmldoc {
namespace {

using namespace gif_test;

constexpr std::uint32_t White = 0xFFFFFFFFu;

GifFile Read(const std::vector<std::uint8_t>& bytes, GifReading reading = GifReading::Full) {
    GifFile file;
    std::string error;
    EXPECT_TRUE(ReadGif(bytes.data(), bytes.size(), reading, file, &error)) << error;
    return file;
}

// The well-known 1 x 1 transparent GIF, byte for byte: white and black in the global table, a
// graphic control block making entry 0 transparent, and the codes clear, 0, end.
const std::vector<std::uint8_t> OnePixel = {
    'G',  'I', 'F', '8', '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0xFF, 0xFF,
    0xFF, 0,   0,   0,   0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0,    0,
    0,    0,   1,   0,   1,    0,    0, 2, 2, 0x44, 0x01, 0, 0x3B};

TEST(GifDecoder, ReadsTheOnePixelFileByteForByte) {
    const GifFile file = Read(OnePixel);
    ASSERT_EQ(file.Frames.size(), 1u);
    EXPECT_EQ(file.Width, 1);
    EXPECT_EQ(file.Height, 1);
    const TFrame& frame = file.Frames[0];
    EXPECT_TRUE(frame.Transparent);
    EXPECT_EQ(frame.TransparentColor, 0xFFFFFFu);
    EXPECT_EQ(frame.Image.pixels, std::vector<std::uint32_t>{Black});  // transparent: black
    EXPECT_EQ(frame.ImageMask.bits, std::vector<std::uint8_t>{0});

    Bitmap still;
    ASSERT_TRUE(DecodeStillGif(OnePixel.data(), OnePixel.size(), still));
    EXPECT_EQ(still.pixels, std::vector<std::uint32_t>{White});  // in its own colour
}

// Four pixels of index 1 with minimum code size 2 are the codes clear, 1, 6 (the entry being
// made), 1 and end; the last one is 4 bits wide because the decoder's table reached 8.
TEST(GifDecoder, DecodesACodeThatIsTheEntryBeingMade) {
    const std::vector<std::uint8_t> codes = gif_test::LzwEncode({1, 1, 1, 1}, 2);
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{0x8C, 0x53}));
    std::vector<std::uint8_t> bytes = {'G', 'I', 'F', '8', '7', 'a', 4, 0, 1, 0, 0x81, 0, 0};
    gif_test::PutColorTable(bytes, {0x000000, 0xFF0000}, 2);
    bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0, 2, 2, 0x8C, 0x53, 0, 0x3B});
    const GifFile file = Read(bytes);
    ASSERT_EQ(file.Frames.size(), 1u);
    EXPECT_EQ(file.Frames[0].Image.pixels, std::vector<std::uint32_t>(4, Red));
}

struct RoundTrip {
    const char* name;
    int width, height, bits;
    gif_test::LzwOptions lzw;
    int blockSize;
    bool interlaced;
    bool noise;  // random pixels fill the code table; runs of one colour do not
};

class GifRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(GifRoundTrip, DecodesWhatWasEncoded) {
    const RoundTrip& c = GetParam();
    std::mt19937 random(7);
    FrameSpec frame = Solid(0, 0, c.width, c.height, 0);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i)
        frame.pixels[i] = static_cast<std::uint8_t>(c.noise ? random() % (1u << c.bits)
                                                            : (i / 7) % (1u << c.bits));
    frame.localBits = c.bits;
    frame.localColors.resize(1u << c.bits);
    for (std::size_t i = 0; i < frame.localColors.size(); ++i)
        frame.localColors[i] = static_cast<std::uint32_t>(i * 0x010203 + 0x100000);
    frame.lzw = c.lzw;
    frame.blockSize = c.blockSize;
    frame.interlaced = c.interlaced;
    GifSpec desc;
    desc.width = c.width;
    desc.height = c.height;
    desc.frames = {frame};
    const GifFile file = Read(BuildGif(desc));
    ASSERT_EQ(file.Frames.size(), 1u);
    const Bitmap& image = file.Frames[0].Image;
    ASSERT_EQ(image.pixels.size(), frame.pixels.size());
    for (std::size_t i = 0; i < frame.pixels.size(); ++i)
        ASSERT_EQ(image.pixels[i], 0xFF000000u | frame.localColors[frame.pixels[i]])
            << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GifRoundTrip,
    testing::Values(RoundTrip{"OnePixel", 1, 1, 1, {}, 255, false, false},
                    RoundTrip{"Runs", 37, 11, 2, {}, 255, false, false},
                    RoundTrip{"ClearEveryFewCodes", 40, 40, 4, {5, true}, 255, false, true},
                    RoundTrip{"FullTableThenClear", 300, 200, 8, {}, 255, false, true},
                    RoundTrip{"FullTableKept", 300, 200, 8, {0, false}, 255, false, true},
                    RoundTrip{"OneByteSubBlocks", 50, 20, 3, {}, 1, false, true},
                    RoundTrip{"InterlacedHeight1", 5, 1, 2, {}, 255, true, true},
                    RoundTrip{"InterlacedHeight2", 5, 2, 2, {}, 255, true, true},
                    RoundTrip{"InterlacedHeight5", 5, 5, 2, {}, 255, true, true},
                    RoundTrip{"InterlacedHeight9", 3, 9, 2, {}, 255, true, true},
                    RoundTrip{"InterlacedHeight33", 17, 33, 5, {}, 7, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GifDecoder, ReadsTimingDisposalLoopsAndComments) {
    GifSpec desc;
    desc.width = 2;
    desc.height = 1;
    desc.loopCount = 3;
    FrameSpec first = Solid(0, 0, 2, 1, 1);
    first.control = true;
    first.delay = 10;
    first.disposal = 2;
    first.comment = "hello";
    FrameSpec second = Solid(1, 0, 1, 1, 2);
    second.control = true;
    second.delay = 50;
    second.disposal = 7;  // 4 to 7 read as 2
    desc.frames = {first, second};
    const GifFile file = Read(BuildGif(desc));
    EXPECT_EQ(file.LoopCount, 3);
    ASSERT_EQ(file.Frames.size(), 2u);
    EXPECT_EQ(file.Frames[0].Delay, 100);
    EXPECT_EQ(file.Frames[0].Disposal, 2);
    EXPECT_EQ(file.Frames[0].Comment, "hello");
    EXPECT_EQ(file.Frames[1].Delay, 500);
    EXPECT_EQ(file.Frames[1].Disposal, 2);
    EXPECT_EQ(file.Frames[1].Comment, "");

    desc.loopCount = -1;
    EXPECT_EQ(Read(BuildGif(desc)).LoopCount, 1);
}

TEST(GifDecoder, GrowsTheScreenToCoverEveryImage) {
    GifSpec desc;
    desc.width = 2;
    desc.height = 2;
    desc.frames = {Solid(0, 0, 2, 2, 1), Solid(3, 1, 2, 4, 2)};
    const GifFile file = Read(BuildGif(desc));
    EXPECT_EQ(file.Width, 5);
    EXPECT_EQ(file.Height, 5);
}

TEST(GifDecoder, AcceptsAnyVersionAndRefusesWhatIsNoGif) {
    GifSpec desc;
    desc.frames = {Solid(0, 0, 1, 1, 3)};
    for (const char* version : {"87a", "89a", "XYZ"}) {
        desc.version = version;
        EXPECT_EQ(Read(BuildGif(desc)).Frames.size(), 1u) << version;
    }
    GifFile file;
    std::string error;
    const std::string png = "\x89PNG\r\n\x1a\n";
    EXPECT_FALSE(ReadGif(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(),
                         GifReading::Full, file, &error));
    EXPECT_EQ(error, "not a GIF file");
    EXPECT_FALSE(ReadGif(OnePixel.data(), 9, GifReading::Full, file, &error));
    EXPECT_EQ(error, "the GIF header is cut short");
}

TEST(GifDecoder, KeepsTheFirst256Images) {
    GifSpec desc;
    desc.frames.assign(300, Solid(0, 0, 1, 1, 1));
    EXPECT_EQ(Read(BuildGif(desc)).Frames.size(), 256u);
    EXPECT_EQ(Read(BuildGif(desc), GifReading::CountOnly).Frames.size(), 256u);
}

TEST(GifDecoder, RefusesAScreenTooLargeAndStopsAtImagesPastTheLimits) {
    GifSpec desc;
    desc.width = 65535;
    desc.height = 65535;
    desc.frames = {Solid(0, 0, 1, 1, 1)};
    GifFile file;
    std::string error;
    auto bytes = BuildGif(desc);
    EXPECT_FALSE(ReadGif(bytes.data(), bytes.size(), GifReading::Full, file, &error));
    EXPECT_EQ(error, "the GIF picture is too large");

    // An image far off a small screen would make it too large: reading ends before it.
    desc.width = desc.height = 2;
    desc.frames = {Solid(0, 0, 1, 1, 1), Solid(65000, 65000, 1, 1, 1)};
    EXPECT_EQ(Read(BuildGif(desc)).Frames.size(), 1u);

    // Images together may hold no more than the pixel limit; the image past it is not read.
    // (Their data is one pixel each: the rest of an image left out by the file stays black.)
    FrameSpec large = Solid(0, 0, 1, 1, 1);
    large.width = large.height = 4000;
    desc.frames.assign(5, large);
    const GifFile counted = Read(BuildGif(desc), GifReading::CountOnly);
    EXPECT_EQ(static_cast<long long>(counted.Frames.size()), GifMaxTotalPixels / (4000LL * 4000));
}

// Corrupt files decode without a fault; each case says how many images remain and what the
// first one looks like.
TEST(GifDecoder, CorruptImageData) {
    auto fileWith = [](std::vector<std::uint8_t> imageData, int minimumSize = 2) {
        GifSpec desc;
        desc.width = 4;
        desc.height = 1;
        desc.frames = {Solid(0, 0, 4, 1, 1)};
        auto bytes = BuildGif(desc);
        bytes.resize(bytes.size() - 1);  // the trailer
        bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0});
        bytes.push_back(static_cast<std::uint8_t>(minimumSize));
        bytes.insert(bytes.end(), imageData.begin(), imageData.end());
        return bytes;
    };
    auto pixelsOf = [](const GifFile& file) { return file.Frames.back().Image.pixels; };

    // clear, 3, then code 7 while the next free entry is 6: the data ends after one pixel.
    gif_test::BitWriter beyond;
    for (int code : {4, 3, 7, 1, 5})
        beyond.Put(code, 3);
    auto bytes = fileWith({2, 0, 0, 0});
    auto data = beyond.Finish();
    bytes.resize(bytes.size() - 4);
    bytes.push_back(static_cast<std::uint8_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.insert(bytes.end(), {0, 0x3B});
    GifFile file = Read(bytes);
    ASSERT_EQ(file.Frames.size(), 2u);
    EXPECT_EQ(pixelsOf(file), (std::vector<std::uint32_t>{Blue, Black, Black, Black}));

    // A clear followed by another non-pixel code (the end code's neighbour 6): no pixels.
    gif_test::BitWriter noLiteral;
    for (int code : {4, 6, 1})
        noLiteral.Put(code, 3);
    data = noLiteral.Finish();
    bytes = fileWith({static_cast<std::uint8_t>(data.size())});
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.insert(bytes.end(), {0, 0x3B});
    file = Read(bytes);
    ASSERT_EQ(file.Frames.size(), 2u);
    EXPECT_EQ(pixelsOf(file), std::vector<std::uint32_t>(4, Black));

    // Minimum code sizes outside 2..11 break the image; the one before it stays.
    for (int size : {0, 1, 12, 255}) {
        file = Read(fileWith({1, 0, 0, 0x3B}, size));
        EXPECT_EQ(file.Frames.size(), 1u) << size;
        EXPECT_EQ(Read(fileWith({1, 0, 0, 0x3B}, size), GifReading::CountOnly).Frames.size(), 1u);
    }

    // A sub-block longer than the file, and data without a terminator: the image is kept with
    // what could be decoded.
    data = gif_test::LzwEncode({1, 2, 3, 1}, 2);
    bytes = fileWith({200});
    bytes.insert(bytes.end(), data.begin(), data.end());
    file = Read(bytes);
    ASSERT_EQ(file.Frames.size(), 2u);
    EXPECT_EQ(pixelsOf(file), (std::vector<std::uint32_t>{Red, Green, Blue, Red}));
}

TEST(GifDecoder, ChecksTablesAndIndicesAgainstTheFile) {
    // Pixel values past a 2-entry table use its last entry; a transparent index outside the
    // table marks nothing.
    GifSpec desc;
    desc.width = 4;
    desc.globalBits = 1;
    FrameSpec frame = Solid(0, 0, 4, 1, 0);
    frame.pixels = {0, 1, 2, 3};
    frame.minimumSize = 2;
    frame.control = true;
    frame.transparent = true;
    frame.transparentIndex = 2;
    desc.frames = {frame};
    GifFile file = Read(BuildGif(desc));
    ASSERT_EQ(file.Frames.size(), 1u);
    EXPECT_FALSE(file.Frames[0].Transparent);
    EXPECT_FALSE(file.Transparent);
    EXPECT_EQ(file.Frames[0].Image.pixels, (std::vector<std::uint32_t>{Black, Red, Red, Red}));

    // Minimum code size 11: pixel codes up to 2047 are clamped too.
    frame.minimumSize = 11;
    frame.control = false;
    desc.frames = {frame};
    file = Read(BuildGif(desc));
    ASSERT_EQ(file.Frames.size(), 1u);
    EXPECT_EQ(file.Frames[0].Image.pixels, (std::vector<std::uint32_t>{Black, Red, Red, Red}));

    // An image with a larger table of its own before does not widen the global table.
    FrameSpec wide = Solid(0, 0, 1, 1, 0);
    wide.localBits = 8;
    desc.frames = {wide, frame};
    file = Read(BuildGif(desc));
    ASSERT_EQ(file.Frames.size(), 2u);
    EXPECT_EQ(file.ColorBits, 8);
    EXPECT_EQ(file.Frames[1].Image.pixels, (std::vector<std::uint32_t>{Black, Red, Red, Red}));

    // Without any colour table every pixel is black.
    desc.frames = {frame};
    desc.globalBits = 0;
    file = Read(BuildGif(desc));
    EXPECT_EQ(file.Frames[0].Image.pixels, std::vector<std::uint32_t>(4, Black));
}

TEST(GifDecoder, SkipsUnknownAndOddlySizedBlocks) {
    GifSpec desc;
    desc.frames = {Solid(0, 0, 1, 1, 2)};
    auto bytes = BuildGif(desc);
    const std::size_t imageAt = bytes.size() - 1 - 15;  // image block of 1 x 1 with 2 data bytes
    ASSERT_EQ(bytes[imageAt], 0x2C);
    // An unknown extension, a plain text block, a graphic control block of size 0 and one of
    // size 6 with an extra sub-block, all before the image.
    const std::vector<std::uint8_t> blocks = {
        0x21, 0x99, 3,  'a', 'b', 'c', 0,                                              //
        0x21, 0x01, 12, 0,   0,   0,   0, 9, 0, 9, 0,   1,   1, 1, 0, 2, 'h', 'i', 0,  //
        0x21, 0xF9, 0,  0,                                                             //
        0x21, 0xF9, 6,  1,   5,   0,   2, 0, 0, 2, 'x', 'y', 0};
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(imageAt), blocks.begin(),
                 blocks.end());
    const GifFile file = Read(bytes);
    ASSERT_EQ(file.Frames.size(), 1u);
    EXPECT_EQ(file.Frames[0].Delay, 50);
    EXPECT_TRUE(file.Frames[0].Transparent);
    EXPECT_EQ(file.Frames[0].ImageMask.bits, std::vector<std::uint8_t>{0});
}

// Every prefix of a valid file reads without a fault (the fuzz target repeats this under
// AddressSanitizer before it starts), and never yields more images than the whole file.
TEST(GifDecoder, EveryTruncationOfAValidFileIsSafe) {
    const auto whole = TwoFrameFile();
    ASSERT_EQ(Read(whole).Frames.size(), 2u);
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(n));
        for (GifReading reading :
             {GifReading::CountOnly, GifReading::Full, GifReading::FirstStill}) {
            GifFile file;
            if (!ReadGif(bytes.data(), n, reading, file)) continue;
            EXPECT_LE(file.Frames.size(), 2u);
            if (reading == GifReading::CountOnly) continue;
            for (const TFrame& frame : file.Frames)
                EXPECT_EQ(frame.Image.pixels.size(),
                          static_cast<std::size_t>(frame.Width) * frame.Height);
        }
        Bitmap still;
        DecodeStillGif(bytes.data(), n, still);
    }
}

TEST(GifDecoder, RandomDamageIsSafe) {
    const auto original = TwoFrameFile();
    std::mt19937 random(42);
    for (int round = 0; round < 3000; ++round) {
        auto bytes = original;
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < changes; ++i)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        GifFile file;
        ReadGif(bytes.data(), bytes.size(), GifReading::Full, file);
        for (const TFrame& frame : file.Frames) {
            ASSERT_LE(frame.Left + frame.Width, file.Width);
            ASSERT_LE(frame.Top + frame.Height, file.Height);
        }
    }
}

}  // namespace
}  // namespace htmldoc
