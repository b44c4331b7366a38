// Pictures in documents: sizes (given, natural, percent, placeholders, link borders), drawing
// on the fake canvas, fetching through the cache, the viewer's events and files, pictures
// whose data comes later, animated GIFs on the root's timer, and print copies.
#include "htmldoc/image_object.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/gif_animation.h"
#include "htmldoc/image_loading.h"
#include "htmldoc/image_map.h"
#include "htmldoc/text_section.h"
#include "tests/htmldoc/gif_builder.h"
#include "tests/htmldoc/page_layout.h"

namespace htmldoc {
namespace {

using namespace gif_test;

// Encodes a solid-colour RGB32 image as PNG bytes through Qt. A failed save is reported as a
// failure of the calling test, and whatever bytes were written are still returned.
std::vector<std::uint8_t> Png(int width, int height, QRgb color = qRgb(10, 20, 30)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// Returns a copy of the frame with its control block switched on and the given delay, so the built
// GIF carries per-frame timing that the animation tests step through.
FrameSpec Timed(FrameSpec frame, int delay) {
    frame.control = true;
    frame.delay = delay;
    return frame;
}

// Two frames of 4 x 2, red then green, 10 hundredths of a second each, looping endlessly.
std::vector<std::uint8_t> TwoFrameGif() {
    GifSpec desc;
    desc.width = 4;
    desc.height = 2;
    desc.loopCount = 0;
    desc.frames = {Timed(Solid(0, 0, 4, 2, 1), 10), Timed(Solid(0, 0, 4, 2, 2), 10)};
    return BuildGif(desc);
}

// The host the document talks to: it records the last timer switch and every invalidated area for
// the animation tests. ExpandName puts prefix in front of each name, which lets a test point
// relative picture names at a temporary folder.
class RecordingHost : public NullDocumentHost {
  public:
    void SetAnimationTimer(bool enabled, int) override { timerOn = enabled; }
    void InvalidatePanel(const Rect& area) override { invalidated.push_back(area); }
    std::string ExpandName(const std::string& name) override { return prefix + name; }
    bool timerOn = false;
    std::vector<Rect> invalidated;
    std::string prefix;
};

// SetUp and TearDown both clear the cache behind Images(), which outlives a single test, so
// entries and user counts from one test cannot leak into another. TearDown clears the document
// first, so its uses are released before the cache entries go.
class ImageObjectTest : public ::testing::Test {
  protected:
    void SetUp() override { Images().BitmapList.Clear(); }
    void TearDown() override {
        root.ClearDocument();
        Images().BitmapList.Clear();
    }

    // Parses and lays out html; pictures named "WxH" are answered by OnBitmapRequest.
    int Load(const std::string& html, int width = 400) {
        // The 0x0000FF passed here is the colour the link-border test later expects on the frame
        // around a linked picture.
        page_test::ReadPage(root, html, 0x0000FF);
        return Relayout(width);
    }
    int Relayout(int width) { return page_test::LayOutPage(root, canvas, width); }
    void UseSizedBitmaps() {
        // The answer's size comes from the source name: "200x50" gives a 200 x 50 opaque bitmap. A
        // name that does not scan as two numbers, such as "missing", leaves Picture empty, so that
        // image becomes the error placeholder. requests counts every call, which lets tests show
        // that a picture is fetched only once.
        root.Events.OnBitmapRequest = [this](const std::string& src) {
            ++requests;
            BitmapAnswer answer;
            int w = 0;
            int h = 0;
            if (std::sscanf(src.c_str(), "%dx%d", &w, &h) == 2)
                answer.Picture = std::make_shared<Bitmap>(w, h, 0xFF102030u);
            return answer;
        };
    }
    void Draw() {
        // Old records are dropped first, so Records() sees only this drawing.
        canvas.clearRecords();
        page_test::DrawPage(root, canvas);
    }
    // Collects images section by section in document order, so Image(n) is the n-th picture of the
    // page.
    std::vector<TImageObj*> AllImages() {
        std::vector<TImageObj*> images;
        for (const auto& s : root)
            if (auto* t = dynamic_cast<TSection*>(s.get()))
                for (const auto& image : t->ImageObjects())
                    images.push_back(image.get());
        return images;
    }
    const TSection& TextWithImages() {
        for (const auto& s : root)
            if (auto* t = dynamic_cast<const TSection*>(s.get()); t && !t->ImageObjects().empty())
                return *t;
        // Throwing fails the calling test instead of returning a reference to nothing.
        throw std::runtime_error("no pictures");
    }
    TImageObj& Image(std::size_t n = 0) {
        auto images = AllImages();
        if (n >= images.size()) throw std::runtime_error("no such image");
        return *images[n];
    }
    std::vector<DrawRecord> Records(DrawRecord::Kind kind) {
        std::vector<DrawRecord> found;
        for (const auto& r : canvas.records())
            if (r.kind == kind) found.push_back(r);
        return found;
    }
    // Measures with the same font and fake canvas the placeholder uses, so the expected
    // placeholder widths follow the canvas metrics and do not depend on fixed pixel counts.
    int AltWidth(const std::string& alt) {
        FontSpec desc;
        desc.family = "Arial";
        desc.pointSize = 8;
        return canvas.textWidth(canvas.createFont(desc), alt);
    }

    FakeCanvas canvas;
    RecordingHost host;
    TSectionList root{canvas, &host};
    int requests = 0;
};

struct SizeCase {
    std::string tag;
    int lineWidth;
    int width;
    int height;
};

// Worked cases: WIDTH=100 on 200 x 50 gives 100 * 50 / 200 = 25 in height. HEIGHT=25 gives 25 *
// 200 / 50 = 100 in width. WIDTH=50% with HEIGHT=10 on a 300 line gives 150 x 10, because a given
// height is not scaled. For 1x1 with WIDTH=1000000, the proportional height is also 1000000, so
// both sides are clamped.
TEST_F(ImageObjectTest, SizesFromGivenNaturalAndPercentValues) {
    const int huge = kMaxImageSize;
    const SizeCase cases[] = {
        {"<IMG SRC=200x50>", 400, 200, 50},
        {"<IMG SRC=200x50 WIDTH=30 HEIGHT=20>", 400, 30, 20},
        {"<IMG SRC=200x50 WIDTH=100>", 400, 100, 25},
        {"<IMG SRC=200x50 HEIGHT=25>", 400, 100, 25},
        {"<IMG SRC=200x50 WIDTH=3>", 400, 3, 1},  // 0.75 rounds up
        {"<IMG SRC=200x50 WIDTH=50%>", 400, 200, 50},
        {"<IMG SRC=200x50 WIDTH=50% HEIGHT=10>", 300, 150, 10},
        {"<IMG SRC=200x50 WIDTH=150%>", 400, 200, 50},  // percentages above 100 are ignored
        // A width or height of 0 or less counts as absent.
        {"<IMG SRC=200x50 WIDTH=0>", 400, 200, 50},
        {"<IMG SRC=200x50 HEIGHT=0>", 400, 200, 50},
        {"<IMG SRC=200x50 WIDTH=-40 HEIGHT=-5>", 400, 200, 50},
        {"<IMG SRC=200x50 WIDTH=0 HEIGHT=25>", 400, 100, 25},
        // Huge values are clamped, also when they come out of the proportion.
        {"<IMG SRC=200x50 WIDTH=2000000000 HEIGHT=7>", 400, huge, 7},
        {"<IMG SRC=200x50 HEIGHT=30000>", 400, huge, 30000},
        {"<IMG SRC=1x1 WIDTH=1000000>", 400, huge, huge},
    };
    UseSizedBitmaps();
    // Each case reloads the same root, so Image() refers to that case's single picture.
    for (const SizeCase& c : cases) {
        Load(c.tag, c.lineWidth);
        const TImageObj& image = Image();
        EXPECT_EQ(image.TakenWidth, c.width) << c.tag;
        EXPECT_EQ(image.TakenHeight, c.height) << c.tag;
        EXPECT_EQ(image.Kind, PictureKind::Still) << c.tag;
    }
}

// The percentage is taken again from each layout's width: 50% of 120 is 60. The height stays at
// the natural 50 instead of following the proportion. The relayout does not fetch the picture
// again.
TEST_F(ImageObjectTest, PercentWidthFollowsTheLineOnEveryLayout) {
    UseSizedBitmaps();
    Load("<IMG SRC=200x50 WIDTH=50%>", 400);
    EXPECT_EQ(Image().TakenWidth, 200);
    Relayout(120);
    EXPECT_EQ(Image().TakenWidth, 60);
    EXPECT_EQ(Image().TakenHeight, 50);
    EXPECT_EQ(requests, 1);  // fetched once
}

// Builds images directly and hands them a 0 x 0 picture. With only one size given, the other would
// normally come from the natural proportion, whose divisor here is 0. The expected 0 shows that
// the missing side is left at 0. The section exists only to supply a font run to SizeFor.
TEST_F(ImageObjectTest, NaturalSizeOfZeroNeverDivides) {
    TAttributeList attributes;
    attributes.push_back(TAttribute(saHeight, 20, "20"));
    TImageObj byHeight(0, attributes);
    TAttributeList widthOnly;
    widthOnly.push_back(TAttribute(saWidth, 30, "30"));
    TImageObj byWidth(0, widthOnly);
    TextStyleState style;
    TSection section(0, TMyFont(), nullptr, 1, style, canvas);
    const TFontObj& run = section.FontRuns.front();
    for (TImageObj* image : {&byHeight, &byWidth}) {
        FetchedImage fetched;
        fetched.Picture = std::make_shared<Bitmap>();  // 0 x 0
        image->TakeFetched(root, std::move(fetched));
        image->SizeFor(root, canvas, 400, run);
    }
    EXPECT_EQ(byHeight.TakenWidth, 0);
    EXPECT_EQ(byHeight.TakenHeight, 20);
    EXPECT_EQ(byWidth.TakenWidth, 30);
    EXPECT_EQ(byWidth.TakenHeight, 0);
}

// SizeSettled stays false while the box comes from the placeholder rule, and becomes true once
// both sizes are given in the tag.
TEST_F(ImageObjectTest, PlaceholdersGrowForTheirAltText) {
    // No picture: the error picture's box is at least 24 x 24 and as wide as the text + 26.
    Load("<IMG SRC=missing ALT=\"Missing picture\">");
    EXPECT_EQ(Image().Kind, PictureKind::Error);
    EXPECT_EQ(Image().TakenWidth, AltWidth("Missing picture") + 26);
    EXPECT_EQ(Image().TakenHeight, 24);
    EXPECT_FALSE(Image().SizeSettled);

    Load("<IMG SRC=missing>");
    EXPECT_EQ(Image().TakenWidth, 24);
    EXPECT_EQ(Image().TakenHeight, 24);

    // Both sizes given: the box keeps them, however small.
    Load("<IMG ALT=\"A long text\" WIDTH=20 HEIGHT=20>");
    EXPECT_EQ(Image().TakenWidth, 20);
    EXPECT_EQ(Image().TakenHeight, 20);
    EXPECT_TRUE(Image().SizeSettled);

    // Images not shown: the pending picture's box for every image.
    UseSizedBitmaps();
    // With pictures switched off, no request is made at all: requests stays 0, and every image
    // takes the 24 x 24 pending box.
    root.ImagesShown = false;
    Load("<IMG SRC=200x50>");
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(Image().TakenWidth, 24);
    EXPECT_EQ(Image().TakenHeight, 24);
}

// Inside a link, the border adds one pixel on each side, so 30 x 20 becomes 32 x 22. BORDER=0
// removes it, and a picture outside any link has none.
TEST_F(ImageObjectTest, LinkBorderAddsTwoPixelsUnlessBorderIsZero) {
    UseSizedBitmaps();
    Load("<A HREF=x.htm><IMG SRC=30x20></A>");
    EXPECT_TRUE(Image().HasLinkBorder);
    EXPECT_EQ(Image().TakenWidth, 32);
    EXPECT_EQ(Image().TakenHeight, 22);
    Load("<A HREF=x.htm><IMG SRC=30x20 BORDER=0></A>");
    EXPECT_FALSE(Image().HasLinkBorder);
    EXPECT_EQ(Image().TakenWidth, 30);
    Load("<IMG SRC=30x20>");
    EXPECT_FALSE(Image().HasLinkBorder);
}

// A 10 x 5 picture is stretched into a 30 x 20 rect. The link frame lies one pixel outside that
// rect on every side. ImageAtPoint answers in picture coordinates measured from the picture's own
// corner, not the border's. The picture's right edge is outside the hit area.
TEST_F(ImageObjectTest, DrawsPicturesStretchedInsideTheirLinkBorder) {
    UseSizedBitmaps();
    Load("<A HREF=x.htm><IMG SRC=10x5 WIDTH=30 HEIGHT=20></A>");
    Draw();
    const auto bitmaps = Records(DrawRecord::Kind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    const Rect picture = bitmaps[0].rect;
    EXPECT_EQ(picture.right - picture.left, 30);
    EXPECT_EQ(picture.bottom - picture.top, 20);
    EXPECT_EQ(bitmaps[0].pictureWidth, 10);
    EXPECT_FALSE(bitmaps[0].masked);
    const auto frames = Records(DrawRecord::Kind::Rect);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect,
              (Rect{picture.left - 1, picture.top - 1, picture.right + 1, picture.bottom + 1}));
    EXPECT_EQ(frames[0].pen.color & 0xFFFFFFu, 0x0000FFu);  // the link colour

    // The point test looks at the picture inside the border.
    TImageObj* hit = nullptr;
    int ix = 0;
    int iy = 0;
    ASSERT_TRUE(root.ImageAtPoint(picture.left + 3, picture.top + 2, hit, ix, iy));
    EXPECT_EQ(hit, &Image());
    EXPECT_EQ(ix, 3);
    EXPECT_EQ(iy, 2);
    EXPECT_FALSE(root.ImageAtPoint(picture.right, picture.top, hit, ix, iy));
}

// The 16-pixel error icon sits 4 pixels inside the box's left edge, and the ALT text starts 24
// pixels from that edge. The sunken frame shows up as at least four filled rects.
TEST_F(ImageObjectTest, PlaceholderShowsIconAltTextAndSunkenFrame) {
    Load("<IMG SRC=missing ALT=Gone>");
    Draw();
    const auto bitmaps = Records(DrawRecord::Kind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].pictureWidth, 16);  // the error picture at its own size, masked
    EXPECT_EQ(bitmaps[0].rect.right - bitmaps[0].rect.left, 16);
    EXPECT_TRUE(bitmaps[0].masked);
    const int boxLeft = bitmaps[0].rect.left - 4;
    bool text = false;
    for (const auto& r : Records(DrawRecord::Kind::Text))
        text = text || (r.text.rfind("Gone", 0) == 0 && r.points[0].x == boxLeft + 24);
    EXPECT_TRUE(text) << testing::PrintToString(canvas.recordLines());
    EXPECT_GE(Records(DrawRecord::Kind::FillRect).size(), 4u);  // the sunken frame

    // A placeholder smaller than 24 x 24 shows no icon.
    Load("<IMG SRC=missing WIDTH=20 HEIGHT=20>");
    Draw();
    EXPECT_TRUE(Records(DrawRecord::Kind::Bitmap).empty());
}

// HSpace is the absolute value clamped to 20. INT_MIN is included to check that it yields 20 and
// does not overflow. In the layout, the line then starts at 50 (float width) + 20 (space) = 70.
TEST_F(ImageObjectTest, HSpaceIsTheAbsoluteValueUpToTwenty) {
    const std::pair<int, int> cases[] = {{0, 0},   {7, 7},        {-7, 7},      {20, 20},
                                         {21, 20}, {INT_MAX, 20}, {INT_MIN, 20}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ImageHSpace(value), expected) << value;

    UseSizedBitmaps();
    Load("<IMG SRC=50x40 ALIGN=left HSPACE=-2147483648>aaaa", 200);
    EXPECT_EQ(Image().HSpace, 20);
    const TSection& text = TextWithImages();
    ASSERT_FALSE(text.LineRecords.empty());
    EXPECT_EQ(text.LineRecords[0].LineX, 70);  // beside the float and its space
}

// Index 1 is the right float, 30 wide, and index 0 the left float, 40 high; both report their
// placement. An index past the list's end gives -1. When drawn, the left float starts at x 0 and
// the right one ends at the 300 line width.
TEST_F(ImageObjectTest, FloatsSitAtTheEdgesOfTheLine) {
    UseSizedBitmaps();
    Load("<IMG SRC=50x40 ALIGN=left><IMG SRC=30x20 ALIGN=right>text", 300);
    const TImageObjList& list = TextWithImages().ImageObjects();
    int placement = 0;
    EXPECT_EQ(list.WidthAt(1, placement), 30);
    EXPECT_EQ(placement, ipFloatRight);
    EXPECT_EQ(list.HeightAt(0, placement), 40);
    EXPECT_EQ(placement, ipFloatLeft);
    EXPECT_EQ(list.HeightAt(2, placement), -1);
    Draw();
    const auto bitmaps = Records(DrawRecord::Kind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 2u);
    EXPECT_EQ(bitmaps[0].rect.left, 0);
    EXPECT_EQ(bitmaps[1].rect.right, 300);
}

// USEMAP="#Nav" is stored as "NAV", which is what lets it match the map named "nav". With
// BORDER=0, DrawnLeft is the picture's own corner. Point +5 lies in the 10 x 10 area and +20 lies
// outside it.
TEST_F(ImageObjectTest, UseMapFindsItsMapByName) {
    UseSizedBitmaps();
    Load(
        "<MAP NAME=nav><AREA SHAPE=rect COORDS=0,0,10,10 HREF=a.htm></MAP>"
        "<IMG SRC=40x30 USEMAP=\"#Nav\" BORDER=0>");
    EXPECT_EQ(Image().MapName, "NAV");
    Draw();
    LinkHit hit;
    const int left = Image().DrawnLeft;
    const int top = Image().DrawnDocY;
    ASSERT_TRUE(root.UrlAtPoint(canvas, left + 5, top + 5, hit));
    EXPECT_EQ(hit.Target->Url, "a.htm");
    EXPECT_FALSE(root.UrlAtPoint(canvas, left + 20, top + 5, hit));
}

// A temporary folder with picture files.
class TempFolder {
  public:
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("image_object_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    std::string Path() const { return path_.string() + "/"; }

  private:
    std::filesystem::path path_;
};

// " PIC.PNG " resolves to the same cache entry as pic.png, so both images share one picture and
// the entry counts 2 users. The two animations are both registered on the root, which switches the
// host's timer on. nothing.png does not exist and gives the error kind.
TEST_F(ImageObjectTest, FilesAreExpandedLoadedAndSharedThroughTheCache) {
    TempFolder folder;
    folder.Write("pic.png", Png(12, 8));
    folder.Write("anim.gif", TwoFrameGif());
    host.prefix = folder.Path();
    Load(
        "<IMG SRC=pic.png><IMG SRC=\" PIC.PNG \"><IMG SRC=anim.gif><IMG SRC=anim.gif>"
        "<IMG SRC=nothing.png>");
    EXPECT_EQ(Image(0).Source, folder.Path() + "pic.png");
    EXPECT_EQ(Image(0).Kind, PictureKind::Still);
    EXPECT_EQ(Image(0).TakenWidth, 12);
    EXPECT_EQ(Image(1).Picture, Image(0).Picture);
    const TBitmapItem* still = Images().BitmapList.Find(folder.Path() + "pic.png");
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->Users, 2);

    // The first animation is the cache's own; the second gets a copy of it.
    EXPECT_EQ(Image(2).Kind, PictureKind::Animated);
    EXPECT_EQ(Image(2).TakenWidth, 4);
    const TBitmapItem* animated = Images().BitmapList.Find(folder.Path() + "anim.gif");
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(Image(2).Animation, animated->Animation);
    EXPECT_NE(Image(3).Animation, animated->Animation);
    EXPECT_EQ(root.AnimatedGifs.size(), 2u);
    EXPECT_TRUE(host.timerOn);

    EXPECT_EQ(Image(4).Kind, PictureKind::Error);

    // A new document releases every use; unused entries then age out of the cache.
    root.ClearDocument();
    EXPECT_EQ(still->Users, 0);
    EXPECT_EQ(animated->Users, 0);
    for (int i = 0; i <= Images().BitmapList.CacheLimit(); ++i)
        Images().BitmapList.AgeAndPurge();
    EXPECT_EQ(Images().BitmapList.Count(), 0u);
}

// Every request answers a 3 x 3 white bitmap. Only the TRANSP image gets a mask. The cache entry,
// keyed by the upper-cased name "A.BMP", remembers corner transparency, and only the masked
// picture is drawn with its mask.
TEST_F(ImageObjectTest, TranspAsksForAMaskFromTheCornerColour) {
    root.Events.OnBitmapRequest = [](const std::string&) {
        BitmapAnswer answer;
        answer.Picture = std::make_shared<Bitmap>(3, 3, 0xFFFFFFFFu);
        return answer;
    };
    Load("<IMG SRC=a.bmp><IMG SRC=a.bmp TRANSP>");
    EXPECT_EQ(Image(0).PictureMask, nullptr);
    ASSERT_NE(Image(1).PictureMask, nullptr);
    EXPECT_EQ(Image(1).TranspKind, TransparencyCorner);
    EXPECT_EQ(Images().BitmapList.Find("A.BMP")->Transparency, TransparencyCorner);
    Draw();
    const auto bitmaps = Records(DrawRecord::Kind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 2u);
    EXPECT_FALSE(bitmaps[0].masked);
    EXPECT_TRUE(bitmaps[1].masked);
}

// Every stream request answers Wait. That is 3 requests: late.png, broken.png and the background;
// LATE.png shares late.png's entry. The pending list holds the three images plus the background, 4
// in all, and asking for the background again does not ask the host again.
TEST_F(ImageObjectTest, PicturesWaitForDataThatComesLater) {
    int asked = 0;
    root.Events.OnImageRequest = [&asked](const std::string&) {
        ++asked;
        ImageStreamAnswer answer;
        answer.Wait = true;
        return answer;
    };
    Load(
        "<BODY BACKGROUND=back.png><IMG SRC=late.png ALT=Soon><IMG SRC=LATE.png WIDTH=50 "
        "HEIGHT=40><IMG SRC=broken.png>");
    root.FetchBackgroundImage();
    EXPECT_EQ(asked, 3);  // the second picture of the same name is not asked for again
    EXPECT_EQ(Image(0).Kind, PictureKind::Pending);
    EXPECT_EQ(Image(1).Kind, PictureKind::Pending);
    EXPECT_EQ(Image(1).TakenWidth, 50);
    EXPECT_EQ(root.PendingImages.size(), 4u);
    EXPECT_EQ(root.FetchBackgroundImage(), nullptr);  // not asked again
    EXPECT_EQ(asked, 3);

    // A name nobody waits for returns false. " late.png" still matches after trimming. Undecodable
    // junk resolves broken.png as an error, and the pending list empties. A relayout is needed
    // before the new sizes show, and the given 50 x 40 is kept.
    EXPECT_FALSE(root.InsertImage("other.png", Png(5, 5)));
    EXPECT_TRUE(root.InsertImage(" late.png", Png(60, 30)));
    EXPECT_TRUE(root.InsertImage("back.png", Png(8, 8)));
    const std::vector<std::uint8_t> junk(40, 'x');
    EXPECT_TRUE(root.InsertImage("broken.png", junk));
    EXPECT_TRUE(root.PendingImages.empty());
    Relayout(400);
    EXPECT_EQ(Image(0).Kind, PictureKind::Still);
    EXPECT_EQ(Image(0).TakenWidth, 60);
    EXPECT_EQ(Image(1).TakenWidth, 50);  // the given size stays
    EXPECT_EQ(Image(2).Kind, PictureKind::Error);
    ASSERT_NE(root.BackgroundImage, nullptr);
    EXPECT_EQ(root.BackgroundImage->width, 8);
    EXPECT_EQ(Images().BitmapList.Find("LATE.PNG")->Users, 2);
    EXPECT_EQ(Images().BitmapList.Find("BACK.PNG")->Users, 1);
    root.ClearDocument();
    EXPECT_EQ(Images().BitmapList.Find("BACK.PNG")->Users, 0);
}

// The background name goes through the host's ExpandName and is loaded from the file without any
// request event. The fetch adds one user to its cache entry.
TEST_F(ImageObjectTest, BackgroundIsFetchedOnceAndExpandedWithoutEvents) {
    TempFolder folder;
    folder.Write("bg.png", Png(9, 7));
    host.prefix = folder.Path();
    Load("<BODY BACKGROUND=bg.png>text");
    const auto background = root.FetchBackgroundImage();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->width, 9);
    EXPECT_EQ(*root.BackgroundName, folder.Path() + "bg.png");
    EXPECT_EQ(Images().BitmapList.Find(*root.BackgroundName)->Users, 1);

    // Not found: nothing, and not tried again.
    Load("<BODY BACKGROUND=none.png>text");
    EXPECT_EQ(root.FetchBackgroundImage(), nullptr);
    EXPECT_TRUE(root.BackgroundFetched);
}

// The animation's clock is the lambda over now, so the test moves time by hand. The animation is
// put in the cache under the upper-cased key "SPIN.GIF", and the page's image receives a copy of
// it.
TEST_F(ImageObjectTest, AnimationStepsOnTheTimerOnlyWhenDrawn) {
    std::uint32_t now = 1000;
    auto gif = std::make_shared<TGIFImage>([&now] { return now; });
    const auto bytes = TwoFrameGif();
    ASSERT_TRUE(gif->LoadFromStream(bytes.data(), bytes.size()));
    TBitmapItem item;
    item.Animation = gif;
    Images().BitmapList.AddObject("SPIN.GIF", std::move(item));

    Load("<IMG SRC=spin.gif WIDTH=8 HEIGHT=4>");
    ASSERT_EQ(Image().Kind, PictureKind::Animated);
    EXPECT_NE(Image().Animation, gif);  // a copy of the cached animation
    EXPECT_TRUE(host.timerOn);

    // Not drawn: not stepped.
    now += 1000;
    root.AnimationTick();
    EXPECT_EQ(Image().Animation->CurrentFrame(), 1);

    // After drawing, ticks in steps of 100 ms (the frame delay of 10 hundredths) advance to frame
    // 2, whose pixel is green. The host is asked to repaint exactly the rect that was drawn. Any
    // relayout restarts the animation at frame 1.
    Draw();
    const auto bitmaps = Records(DrawRecord::Kind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    const Rect drawn = bitmaps[0].rect;
    for (int i = 0; i < 3 && Image().Animation->CurrentFrame() == 1; ++i) {
        now += 100;
        root.AnimationTick();
    }
    EXPECT_EQ(Image().Animation->CurrentFrame(), 2);
    ASSERT_FALSE(host.invalidated.empty());
    EXPECT_EQ(host.invalidated.back(), drawn);
    EXPECT_EQ(Image().Animation->Picture().at(0, 0), Green);

    // Each layout restarts at frame 1.
    Relayout(400);
    EXPECT_EQ(Image().Animation->CurrentFrame(), 1);
}

// Clearing OnBitmapRequest makes anim.gif load from the file through the host prefix. The copy
// adds a user to the cached animation (2) and gives that entry back when it is destroyed (1). In
// print mode the copy owns its own animation, registers none on its root, and still draws both
// pictures: the animation and the error icon.
TEST_F(ImageObjectTest, PrintCopiesShareStillPicturesAndCopyAnimations) {
    TempFolder folder;
    folder.Write("anim.gif", TwoFrameGif());
    host.prefix = folder.Path();
    UseSizedBitmaps();
    root.Events.OnBitmapRequest = nullptr;
    Load("<IMG SRC=anim.gif><IMG SRC=missing.png>");
    const TBitmapItem* entry = Images().BitmapList.Find(folder.Path() + "anim.gif");
    ASSERT_NE(entry, nullptr);
    {
        TSectionList copy(root);
        EXPECT_EQ(entry->Users, 2);
        copy.PrintMode = true;
        int widest = 0;
        copy.LayoutDocument(canvas, 0, 400, widest);
        TImageObj* copied = nullptr;
        for (const auto& s : copy)
            if (auto* t = dynamic_cast<TSection*>(s.get()); t && !t->ImageObjects().empty())
                copied = t->ImageObjects()[0].get();
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied->Animation, Image().Animation);
        EXPECT_TRUE(copy.AnimatedGifs.empty());
        canvas.clearRecords();
        copy.DrawContents(canvas, Rect{0, 0, 2000, 2000}, 2000, 0, 0);
        EXPECT_EQ(Records(DrawRecord::Kind::Bitmap).size(), 2u);
    }
    EXPECT_EQ(entry->Users, 1);
}

// A document keeps its decoded pictures within the picture budget: a 4000 x 4000 transparent
// animation holds 144 MB for each image that shows it (picture, mask and painting form), so of
// eight images of it three show it and the others their ALT placeholder; a print copy makes no
// more than its own budget allows either. A picture refused once is not decoded again.
TEST_F(ImageObjectTest, PicturesStayWithinTheDocumentsBudget) {
    GifSpec desc;
    desc.width = desc.height = 4000;
    FrameSpec first = Timed(Solid(0, 0, 1, 1, 1), 10);
    first.transparent = true;
    desc.frames = {first, Timed(Solid(1, 1, 1, 1, 2), 10)};
    const auto bytes = BuildGif(desc);
    ASSERT_LT(bytes.size(), 200u);
    TempFolder folder;
    folder.Write("big.gif", bytes);
    folder.Write("small.png", Png(4, 4));
    host.prefix = folder.Path();
    std::string page;
    for (int i = 0; i < 8; ++i)
        page += "<IMG SRC=big.gif ALT=\"big " + std::to_string(i) + "\">";
    Load(page + "<IMG SRC=small.png>");
    const std::size_t each = std::size_t{4000} * 4000 * 9;
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(Image(i).Kind, i < 3 ? PictureKind::Animated : PictureKind::Error) << i;
    EXPECT_EQ(Image(8).Kind, PictureKind::Still);
    EXPECT_LE(root.PictureBytes(), kPictureBudget);
    EXPECT_GE(root.PictureBytes(), 3 * each);
    EXPECT_GE(Image(7).TakenWidth, AltWidth("big 7") + 24);  // sized for its ALT text
    {
        TSectionList copy(root);
        int shown = 0;
        for (const auto& s : copy)
            if (auto* t = dynamic_cast<TSection*>(s.get()))
                for (const auto& image : t->ImageObjects())
                    shown += image->Kind == PictureKind::Animated;
        EXPECT_EQ(shown, 3);
        EXPECT_LE(copy.PictureBytes(), kPictureBudget);
    }
    // What is left takes a still picture of 16 MB but not one of 92 MB, which is not kept in
    // the cache and not asked for again.
    UseSizedBitmaps();
    std::uint8_t transparency = TransparencyNone;
    EXPECT_TRUE(root.FetchImage("2000x2000", transparency));
    EXPECT_FALSE(root.FetchImage("4800x4800", transparency));
    EXPECT_FALSE(root.FetchImage("4800x4800", transparency));
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(Images().BitmapList.Find("4800X4800"), nullptr);
    EXPECT_LE(root.PictureBytes(), kPictureBudget);
}

// Destroying an image removes it from the root's animation and pending lists. A later InsertImage
// therefore finds nobody waiting for x.gif and returns false.
TEST_F(ImageObjectTest, AFreedPictureLeavesTheRootsLists) {
    TAttributeList attributes;
    attributes.push_back(TAttribute(saSrc, 0, "x.gif"));
    {
        TImageObj image(0, attributes);
        FetchedImage fetched;
        fetched.Animation = std::make_shared<TGIFImage>();
        image.TakeFetched(root, std::move(fetched));
        TImageObj waiting(0, attributes);
        FetchedImage delayed;
        delayed.Delayed = true;
        waiting.TakeFetched(root, std::move(delayed));
        EXPECT_EQ(root.AnimatedGifs.size(), 1u);
        EXPECT_EQ(root.PendingImages.size(), 1u);
    }
    EXPECT_TRUE(root.AnimatedGifs.empty());
    EXPECT_TRUE(root.PendingImages.empty());
    EXPECT_FALSE(root.InsertImage("x.gif", Png(2, 2)));
}

}  // namespace
}  // namespace htmldoc
