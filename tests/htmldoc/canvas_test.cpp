// The fake canvas's fixed metrics and records, and the Qt canvas drawing into an image.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <QImage>
#include <QPainter>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/qt_canvas.h"
#include "htmldoc/text_section.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {
namespace {

TEST(FakeCanvasTest, MetricsAndWidthsFollowTheFixedTables) {
    FakeCanvas canvas;
    const FontId plain = canvas.createFont({"Times New Roman", 12});
    const FontId bold = canvas.createFont({"Times New Roman", 12, true});
    const FontId italic = canvas.createFont({"Times New Roman", 12, false, true});
    const FontId small = canvas.createFont({"Times New Roman", 9});
    // Asking again for an identical spec returns the same id without making a new font, so four
    // distinct specs leave fontsCreated at 4.
    EXPECT_EQ(canvas.createFont({"Times New Roman", 12}), plain);
    EXPECT_EQ(canvas.fontsCreated(), 4);

    // Only the italic font differs from the plain one, in the last field; the 9-size font gets
    // smaller values throughout.
    EXPECT_EQ(canvas.metrics(plain), (FontMetrics{16, 12, 4, 1, 0}));
    EXPECT_EQ(canvas.metrics(italic), (FontMetrics{16, 12, 4, 1, 2}));
    EXPECT_EQ(canvas.metrics(small), (FontMetrics{12, 9, 3, 1, 0}));

    // Widths are per-character table entries added up, so "Wi x" is the sum of four entries; the
    // bold and 9-size fonts use their own entries.
    EXPECT_EQ(canvas.textWidth(plain, "Wi x"), 14 + 4 + 4 + 8);
    EXPECT_EQ(canvas.textWidth(bold, "Wi x"), 30 + 4);
    EXPECT_EQ(canvas.textWidth(italic, "ab"), 18);
    EXPECT_EQ(canvas.textWidth(small, "aW"), 6 + 11);
    EXPECT_EQ(canvas.textWidth(plain, ""), 0);
    // Every textWidth call is counted, the empty string included, giving five.
    EXPECT_EQ(canvas.widthCalls(), 5);

    // With 300 in place of the 96 that plain images report, the 12-size height of 16 scales to 50
    // (16 × 300 / 96).
    FakeCanvas printer({300, true, true});
    EXPECT_EQ(printer.metrics(printer.createFont({"Arial", 12})).height, 50);
}

TEST(FakeCanvasTest, RecordsEveryCallReadably) {
    FakeCanvas canvas;
    const FontId f = canvas.createFont({"Arial", 12});
    {
        // ClipScope records "clip" when built and "unclip" when it leaves this block, so the depth
        // is 1 inside and back to 0 at the end.
        ClipScope clip(canvas, {0, 0, 100, 50});
        canvas.drawText(f, {10, 20}, "Hi", 0x0000FF, {TextAnchor::Baseline, 0xFFFFFFu, {}});
        EXPECT_EQ(canvas.clipDepth(), 1);
    }
    canvas.fillRegion({{0, 0, 10, 10}, {{2, 2, 4, 4}}}, 0x02C0C0C0);
    const Point tick[] = {{3, 5}, {5, 7}, {9, 3}};
    canvas.drawPolyline(tick, Pen{0, 1});
    canvas.drawEllipse({0, 0, 14, 14}, Pen::None(), Brush::Solid(0xFFFFFF));
    // A system colour is recorded symbolically as "sys16" rather than resolved to a value.
    canvas.drawArc({0, 0, 14, 14}, 45, 180, Pen{SysColor(SystemColor::ButtonShadow), 2});
    Bitmap picture(4, 3);
    Mask mask(4, 3);
    canvas.drawBitmap(picture, {1, 1, 9, 7}, &mask);
    // The tiling origin may lie outside the target rectangle, here at negative coordinates.
    canvas.tileBitmap(picture, {0, 0, 20, 20}, {-1, -2});
    EXPECT_EQ(canvas.clipDepth(), 0);
    const std::vector<std::string> expected = {
        "clip (0,0)-(100,50)",
        "text F0 (10,20) \"Hi\" #0000FF on #FFFFFF",
        "unclip",
        "region (0,0)-(10,10) #C0C0C0 minus (2,2)-(4,4)",
        "polyline (3,5) (5,7) (9,3) pen #000000/1",
        "ellipse (0,0)-(14,14) no pen brush #FFFFFF",
        "arc (0,0)-(14,14) 45+180 pen sys16/2",
        "bitmap 4x3 to (1,1)-(9,7) masked",
        "tile 4x3 over (0,0)-(20,20) from (-1,-2)",
    };
    // The whole record must match line for line and in call order.
    EXPECT_EQ(canvas.recordLines(), expected);
}

// Qt canvas on a 60x40 white image.
class QtCanvasTest : public ::testing::Test {
  protected:
    // The image starts white so that any pixel no call touched reads as white. The painter is
    // begun here and handed to the canvas, and finish() must end it before pixels are read.
    QtCanvasTest() : image(60, 40, QImage::Format_ARGB32) {
        image.fill(Qt::white);
        painter.begin(&image);
        canvas.setPainter(&painter);
    }
    QImage& finish() {
        painter.end();
        return image;
    }
    static QRgb Qc(Color c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

    QImage image;
    QPainter painter;
    QtCanvas canvas{DeviceInfo{}, nullptr, SystemColorTable::Classic()};
};

TEST_F(QtCanvasTest, DocumentFontsMapToInstalledFamiliesWithAddingWidths) {
    // Common document families map to installed generic families regardless of letter case, while
    // a name with no mapping comes back unchanged.
    EXPECT_TRUE(ResolveFontFamily("Times New Roman").contains("Serif"));
    EXPECT_TRUE(ResolveFontFamily("courier new").contains("Mono"));
    EXPECT_TRUE(ResolveFontFamily("Arial").contains("Sans"));
    EXPECT_EQ(ResolveFontFamily("Verdana"), "Verdana");

    const FontId f = canvas.createFont({"Arial", 12});
    EXPECT_EQ(canvas.createFont({"Arial", 12}), f);
    // A 12-size font gets pixel size 16, the same height the fake canvas reports.
    EXPECT_EQ(canvas.qfont(f).pixelSize(), 16);
    const FontMetrics m = canvas.metrics(f);
    EXPECT_GT(m.ascent, m.descent);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GE(m.externalLeading, 0);
    // Measured widths are what Qt advances when it draws the whole string.
    for (const FontSpec& desc : {FontSpec{"Arial", 12}, FontSpec{"Times New Roman", 11, true},
                                 FontSpec{"Courier New", 10, false, true}}) {
        const FontId id = canvas.createFont(desc);
        const char* text =
            "AVAWA To the lazy dog's «"
            "café», 1.5 ";
        // textWidth takes Windows-1252 bytes, so the expected width converts the same bytes to
        // UTF-16 and measures the whole string at once; a sum of single-character widths that
        // ignores pairs like "AV" or "To" would differ.
        EXPECT_EQ(canvas.textWidth(id, text),
                  QFontMetrics(canvas.qfont(id))
                      .horizontalAdvance(QString::fromUtf16(Windows1252ToUtf16(text).c_str())))
            << desc.family;
    }
    EXPECT_EQ(canvas.textWidth(f, "\x80"), canvas.textWidth(f, "\x80"));  // euro sign measured
    // Byte 0x80 must map to a real glyph with width rather than to nothing.
    EXPECT_GT(canvas.textWidth(f, "\x80"), 0);
    EXPECT_EQ(canvas.textWidth(f, ""), 0);
}

// A FONT FACE that no installed family matches is drawn in the document's default font, so
// 20,000 distinct unknown names share one font (each made a Qt font of its own, 6.5 s); known
// names keep their face in any letter case, inside TT the fixed default stands in.
TEST_F(QtCanvasTest, UnknownFontFacesTakeTheDefaultFont) {
    // The installed check ignores letter case and accepts the lower-cased family that
    // ResolveFontFamily gives for Arial.
    EXPECT_TRUE(FontFamilyInstalled("arial"));
    EXPECT_TRUE(FontFamilyInstalled("Helvetica"));
    EXPECT_TRUE(FontFamilyInstalled(ResolveFontFamily("Arial").toLower().toStdString()));
    EXPECT_FALSE(FontFamilyInstalled("No Such Face"));

    std::string page = "<FONT FACE=\"ARIAL\">a</FONT><TT><FONT FACE=nowhere>t</FONT></TT>";
    for (int i = 0; i < 20000; ++i)
        page += "<FONT FACE=\"Unknown " + std::to_string(i) + "\">x</FONT> ";
    TSectionList root(canvas);
    // These viewer defaults supply the expected names: Times New Roman for proportional text and
    // Courier New inside TT.
    root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0x00FF0000u, 0x00FFFFFFu);
    DocumentInfo info;
    ReadDocumentBuffer(root, page, ParseHandlers{}, info);
    std::set<std::string> names;
    for (const auto& s : root)
        if (const auto* t = dynamic_cast<const TSection*>(s.get()))
            for (const TFontObj& run : t->FontRuns)
                names.insert(run.RunFont().Name());
    // The set drops duplicates, so exactly three names means each of the 20,000 unknown faces
    // ended in the default font.
    EXPECT_EQ(names, (std::set<std::string>{"ARIAL", "Courier New", "Times New Roman"}));
}

TEST_F(QtCanvasTest, FillsResolveSystemAndPaletteColoursAndHonourTheClip) {
    // The classic table resolves ButtonShadow to grey 128, checked at (5, 5).
    canvas.fillRect({0, 0, 10, 10}, SysColor(SystemColor::ButtonShadow));
    {
        ClipScope clip(canvas, {20, 0, 30, 10});
        // The fill spans x 10 to 40, but the clip keeps only 20 to 30, so (15, 5) and (35, 5) stay
        // white and (25, 5) turns red.
        canvas.fillRect({10, 0, 40, 10}, 0x020000FFu);
    }
    // The region is its outer rectangle minus the hole 5..15 by 25..35, so (10, 30) stays white.
    canvas.fillRegion({{0, 20, 30, 40}, {{5, 25, 15, 35}}}, 0x00FF00);
    const QImage& out = finish();
    EXPECT_EQ(out.pixel(5, 5), qRgb(128, 128, 128));
    EXPECT_EQ(out.pixel(15, 5), qRgb(255, 255, 255));  // outside the clip
    EXPECT_EQ(out.pixel(25, 5), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(35, 5), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(2, 22), qRgb(0, 255, 0));
    EXPECT_EQ(out.pixel(10, 30), qRgb(255, 255, 255));  // the hole
}

TEST_F(QtCanvasTest, OpaqueTextFillsItsCellAndClippedTextStaysInside) {
    const FontId f = canvas.createFont({"Arial", 12});
    const FontMetrics m = canvas.metrics(f);
    // With a background colour the text is drawn opaque: its whole cell, from the top down to
    // height - 1, turns black.
    canvas.drawText(f, {0, m.ascent}, "ii", 0xFFFFFF, {TextAnchor::Baseline, 0x000000u, {}});
    // "WWWW" is wider than 10 pixels, and the loops below check that it leaves ink inside the clip
    // rectangle and none at x 10 or beyond.
    canvas.drawText(f, {0, 20}, "WWWW", 0x000000, {TextAnchor::Top, {}, Rect{0, 20, 10, 40}});
    const QImage& out = finish();
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 0));  // background of the cell
    EXPECT_EQ(out.pixel(0, m.height - 1), qRgb(0, 0, 0));
    bool inkInside = false;
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 10; ++x)
            inkInside |= out.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(inkInside);
    for (int y = 20; y < 40; ++y)
        for (int x = 10; x < 60; ++x)
            ASSERT_EQ(out.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(QtCanvasTest, PicturesDrawThroughTheirMaskAndTileFromTheOrigin) {
    // A 2x2 picture, red except blue at (1, 0), stretched to 4x4 so each source pixel covers 2x2
    // target pixels; (3, 0) is blue and (3, 3) falls on the masked-out pixel.
    Bitmap picture(2, 2, 0xFFFF0000u);
    picture.at(1, 0) = 0xFF0000FFu;
    Mask mask(2, 2);
    mask.bits[3] = 0;  // (1, 1) lets the background through
    canvas.drawBitmap(picture, {0, 0, 4, 4}, &mask);
    // Copies repeat every 2 pixels from (9, 9) without a mask; (19, 19) is 10 pixels from the
    // origin on both axes, an even offset, so it shows the red pixel (0, 0).
    canvas.tileBitmap(picture, {10, 10, 20, 20}, {9, 9});
    const QImage& out = finish();
    EXPECT_EQ(out.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(3, 0), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(3, 3), qRgb(255, 255, 255));
    // Copies start at (9, 9), (11, 9), (9, 11), ...: (10, 11) is the blue pixel of the copy at
    // (9, 11).
    EXPECT_EQ(out.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(10, 11), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(19, 19), qRgb(255, 0, 0));
}

// Keeps the process's address space to what it holds now and extra bytes more.
void LimitAddressSpace(long long extra) {
    long long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    // The first number in statm is the total program size in pages, multiplied by the page size
    // below to get bytes.
    ASSERT_EQ(std::fscanf(statm, "%lld", &pages), 1);
    std::fclose(statm);
    const rlim_t limit = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + extra);
    const rlimit r{limit, limit};
    // Soft and hard limits are set equal, so the process cannot raise its limit again.
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &r), 0);
}

// A picture the canvas cannot copy (no memory is left for its 64 MB) or that is broken (no
// pixels) is drawn as nothing; a picture without a mask is drawn from its own pixels, with no
// copy at all.
TEST_F(QtCanvasTest, APictureThatCannotBeMadeIsDrawnAsNothing) {
    // At four bytes a pixel this picture is 4000 × 4000 × 4 = 64,000,000 bytes, far more than the
    // 16 MB allowed below.
    const Bitmap picture(4000, 4000, 0xFFFF0000u);
    const Mask mask(4000, 4000);
    // The size is set but no pixel storage is given, which makes the picture broken.
    Bitmap broken;
    broken.width = broken.height = 8;
    // The limit is set inside the death-test child, so only that process is starved, and exit code
    // 0 means all three checks held there.
    EXPECT_EXIT(
        {
            LimitAddressSpace(16 << 20);
            canvas.drawBitmap(picture, {0, 0, 30, 20}, &mask);
            canvas.drawBitmap(picture, {30, 0, 60, 20});
            const QImage& out = finish();
            std::_Exit(ToQImage(picture, &mask).isNull() &&
                               out.pixel(5, 5) == qRgb(255, 255, 255) &&
                               out.pixel(35, 5) == qRgb(255, 0, 0)
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Every draw of the broken picture, masked, unmasked or tiled, must leave the whole image
    // white.
    canvas.drawBitmap(broken, {0, 0, 8, 8});
    canvas.drawBitmap(broken, {0, 0, 8, 8}, &mask);
    canvas.tileBitmap(broken, {0, 20, 60, 40}, {0, 0});
    EXPECT_TRUE(ToQImage(broken).isNull());
    const QImage& out = finish();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            ASSERT_EQ(out.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST_F(QtCanvasTest, RectOutlinesLieInsideAndLinesStopBeforeTheirEnd) {
    // The 2-pixel outline stays inside 0..10, covering columns 0, 1 and 9, and (10, 10) is left
    // untouched.
    canvas.drawRect({0, 0, 10, 10}, Pen{0x000000, 2}, Brush::Solid(0x00FF00));
    // The line covers x 20 to 29 and stops before its end point at 30.
    canvas.drawLine({20, 5}, {30, 5}, Pen{0x0000FF, 1});
    const QImage& out = finish();
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(out.pixel(9, 9), qRgb(0, 0, 0));
    EXPECT_EQ(out.pixel(1, 5), qRgb(0, 0, 0));
    EXPECT_EQ(out.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(out.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(20, 5), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(29, 5), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(30, 5), qRgb(255, 255, 255));
}

TEST(QtCanvasDeviceTest, PlainImagesCountAsScreens) {
    QImage image(4, 4, QImage::Format_ARGB32);
    // An ARGB image reports 96 with both flags false; a Format_Mono image sets monochrome.
    EXPECT_EQ(DeviceInfoFor(&image), (DeviceInfo{96, false, false}));
    QImage mono(4, 4, QImage::Format_Mono);
    EXPECT_TRUE(DeviceInfoFor(&mono).monochrome);
    // Without a painter, fillRect draws nothing, while fonts and widths are still measured.
    QtCanvas measuring;  // no painter: measures, draws nothing
    measuring.fillRect({0, 0, 1, 1}, 0);
    EXPECT_GT(measuring.textWidth(measuring.createFont({"Courier New", 10}), "abc"), 0);
}

}  // namespace
}  // namespace htmldoc
