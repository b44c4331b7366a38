// Link names to file names, blank trims, wrapped text, 3-D frames, the selection counter, URL
// targets and image-map areas.
#include <gtest/gtest.h>

#include "htmldoc/fake_canvas.h"
#include "htmldoc/image_map.h"
#include "htmldoc/symbols.h"
#include "htmldoc/viewer_utils.h"

namespace htmldoc {
namespace {

TEST(UrlToFilePathTest, DecodesEscapesAndConvertsOnlyWindowsNames) {
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {
        {"file:///C|/dir/a%20b.htm", "C:\\dir\\a b.htm"},
        {"C:\\Dir\\X.htm", "C:\\Dir\\X.htm"},
        {"%41", "%41"},
        {"a%41%42.htm", "aAB.htm"},
        {"a%2541", "aA"},  // a decoded "%" is decoded in the next round
        {"a%zz%41", "a%zz%41"},
        {"a%4", "a%4"},
        {"Help/Page%20One.HTM", "Help/Page One.HTM"},
        {"/usr/share/Doc.htm", "/usr/share/Doc.htm"},
        {"file:///home/u/A.htm", "/home/u/A.htm"},
        {"FILE://server/x.htm", "server/x.htm"},
        {"c|/x/y.htm", "c:\\x\\y.htm"},
        {"sub\\dir/x.htm", "sub\\dir\\x.htm"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlToFilePath(c.url), c.path) << c.url;
}

// The root goes only before names that begin with "/". The name's slashes follow the root's style,
// so "D:\\web" gives backslashes. A root that ends in "/" is not doubled.
TEST(UrlToFilePathTest, ServerRootGoesBeforeRootedNames) {
    EXPECT_EQ(ExpandServerRootPath("/docs/a.htm", "D:\\web"), "D:\\web\\docs\\a.htm");
    EXPECT_EQ(ExpandServerRootPath("/docs/a.htm", "/srv/web/"), "/srv/web/docs/a.htm");
    EXPECT_EQ(ExpandServerRootPath("docs/a.htm", "/srv/web"), "docs/a.htm");
    EXPECT_EQ(ExpandServerRootPath("", "/srv/web"), "");
}

// Control bytes such as 0x01 and 0x1F are trimmed like blanks, but the byte 0xA0 is kept at both
// ends.
TEST(TrimBlanksTest, RemovesBlanksAndControlCharacters) {
    EXPECT_EQ(TrimBlanks(" \t\r\n\x01 "), "");
    EXPECT_EQ(TrimBlanks("\x02 a b\x1F"), "a b");
    EXPECT_EQ(TrimBlanks("\xA0x\xA0"), "\xA0x\xA0");
    EXPECT_EQ(LesserOf(3, -2), -2);
    EXPECT_EQ(GreaterOf(3, -2), 3);
}

TEST(DrawWrappedTextTest, BreaksAtBlanksAndStopsAtTheBottom) {
    FakeCanvas canvas;
    const FontId f = canvas.createFont({"Arial", 12});  // 16 high, "x" 8 wide, blank 4
    // Box 60 wide: "xxx xxx " is 56 wide; a third word would not fit on the line.
    DrawWrappedText(canvas, f, 0, 10, 20, 70, 20 + 40, " xxx xxx xxx  xxxxxxxxxx xxx ");
    const std::vector<std::string> expected = {
        "text F0 (10,20) \"xxx xxx \" #000000 top clip (10,20)-(70,60)",
        "text F0 (10,36) \"xxx \" #000000 top clip (10,20)-(70,60)",
    };
    EXPECT_EQ(canvas.recordLines(), expected);

    canvas.clearRecords();
    // The box is 10 high, less than one 16-high line, so not even the first line is drawn.
    DrawWrappedText(canvas, f, 0, 0, 0, 100, 10, "too low");
    EXPECT_TRUE(canvas.records().empty());

    // An italic font measures its overhang once per line, as it did the whole line: "xxx xxx"
    // is 54 wide and fits in 55.
    canvas.clearRecords();
    const FontId italic = canvas.createFont({"Arial", 12, false, true});
    // The 32-high box holds exactly two 16-high lines, at y=0 and y=16. The third word starts the
    // second line.
    DrawWrappedText(canvas, italic, 0, 0, 0, 55, 32, "xxx xxx xxx");
    EXPECT_EQ(canvas.recordLines(), (std::vector<std::string>{
                                        "text F1 (0,0) \"xxx xxx \" #000000 top clip (0,0)-(55,32)",
                                        "text F1 (0,16) \"xxx \" #000000 top clip (0,0)-(55,32)",
                                    }));
}

// A 10 MB text (ALT of a missing picture) in a box of two lines draws what a short text draws,
// and measures no more than the box can show (each paint read it all: 2 s). A word wider than
// the box is cut too, to no fewer bytes than fill it.
TEST(DrawWrappedTextTest, AHugeTextCostsWhatItsBoxShows) {
    // Each "xxx xxxxx " piece is 10 bytes, so the text is a million repeats of the same two words.
    std::string words;
    while (words.size() < 10'000'000)
        words += "xxx xxxxx ";
    FakeCanvas canvas;
    const FontId f = canvas.createFont({"Arial", 12});
    DrawWrappedText(canvas, f, 0, 0, 0, 100, 32, words);
    FakeCanvas shortCanvas;
    shortCanvas.createFont({"Arial", 12});
    DrawWrappedText(shortCanvas, f, 0, 0, 0, 100, 32, words.substr(0, 1000));
    // Only the first 1000 bytes can reach a 100-by-32 box, so the huge text must draw the same two
    // lines.
    EXPECT_EQ(canvas.recordLines(), shortCanvas.recordLines());
    EXPECT_LT(canvas.widthCalls(), 100);

    canvas.clearRecords();
    // This is one word with no blank, so it can only be cut and never wrapped.
    DrawWrappedText(canvas, f, 0, 0, 0, 100, 32, std::string(10'000'000, 'x'));
    ASSERT_EQ(canvas.records().size(), 1u);
    const std::string& line = canvas.records()[0].text;
    // At 8 pixels per "x", filling 100 pixels takes at least 100/8 = 12 bytes. The upper bound of
    // 203 keeps the measured piece small.
    EXPECT_GE(line.size(), 100u / 8);
    EXPECT_LE(line.size(), 2u * 101 + 1);
    // Every byte but the last is "x", so the drawn line ends in exactly one other byte.
    EXPECT_EQ(line.find_first_not_of('x'), line.size() - 1);
}

// The light colour depends on the current system colours, not only on the background value. A
// background one step off white gets the ButtonHighlight colour instead of 0xC0C0C0.
TEST(BorderTest, FramesTakeTheirLightColourFromTheBackground) {
    struct Case {
        bool printing;
        Color background;
        DeviceInfo device;
        Color light;
    } cases[] = {
        {false, 0x02FFFFFF, {}, 0xC0C0C0},
        {false, SysColor(SystemColor::Window), {}, 0xC0C0C0},
        {false, 0x02FFFFFE, {}, SysColor(SystemColor::ButtonHighlight)},
        {false, SysColor(SystemColor::ButtonFace), {}, SysColor(SystemColor::ButtonHighlight)},
        {true, 0x02008000, {300, true, false}, 0xC0C0C0},
    };
    for (const Case& c : cases) {
        FakeCanvas canvas(c.device);
        EXPECT_EQ(LightEdgeColor(canvas, c.printing, c.background), c.light);
    }
    FakeCanvas canvas;
    // Once Window is 0xEEEEEE, the Window colour resolves to it, and the result switches to
    // ButtonHighlight.
    canvas.systemColors().set(SystemColor::Window, 0xEEEEEE);
    EXPECT_EQ(LightEdgeColor(canvas, false, SysColor(SystemColor::Window)),
              SysColor(SystemColor::ButtonHighlight));

    // The coordinates 9 and 4 are the last pixel, so the one-pixel frame covers 0..10 by 0..5.
    // Raised puts the light colour on the top and left edges and the system colour on the right
    // and bottom.
    DrawBorder3D(canvas, false, 0x02FFFFFF, 0, 0, 9, 4, true);
    const std::vector<std::string> raised = {
        "fill (0,0)-(9,1) #C0C0C0",
        "fill (0,0)-(1,5) #C0C0C0",
        "fill (9,0)-(10,5) sys16",
        "fill (1,4)-(10,5) sys16",
    };
    EXPECT_EQ(canvas.recordLines(), raised);

    FakeCanvas mono({300, true, true});
    // On this device every edge of the 3-D frame is drawn in colour 0.
    DrawBorder3D(mono, true, 0x02FFFFFF, 0, 0, 9, 4, false);
    for (const DrawRecord& r : mono.records())
        EXPECT_EQ(r.color, 0u);
    mono.clearRecords();
    // The 20 by 10 control is filled white from (0,0) to (19,9), so its extent ends one pixel
    // inside these numbers.
    DrawFormControlBorder(mono, 0, 0, 20, 10, true);
    ASSERT_EQ(mono.records().size(), 5u);
    EXPECT_EQ(mono.recordLines()[0], "fill (0,0)-(19,9) #FFFFFF");
    EXPECT_EQ(mono.recordLines()[3], "fill (18,0)-(19,9) #000000");

    FakeCanvas screen;
    // On screen, the edges are two pixels thick: the top ends at y=2 and the right starts at x=17.
    DrawFormControlBorder(screen, 0, 0, 20, 10, false);
    EXPECT_EQ(screen.recordLines()[1], "fill (0,0)-(18,2) sys16");
    EXPECT_EQ(screen.recordLines()[3], "fill (17,0)-(19,9) #C0C0C0");
}

TEST(SelTextCountTest, CountsCharactersButNotObjectPlaces) {
    SelTextCount count;
    // The literal is split after \x04 because a hex escape reads every hex digit after it, so
    // "\x04c" would be one byte. The five bytes hold two control bytes that the count skips,
    // leaving 3.
    count.AddChars(
        std::string("ab\x04"
                    "c\x02",
                    5));
    // AddLine counts 4 for two characters, so each line adds two more than its text.
    AddLine(count, "xy");
    EXPECT_EQ(count.Total(), 3 + 4);
}

TEST(UrlTargetTest, SetBothLeavesAMissingPart) {
    TUrlTarget t;
    t.SetBoth("a.htm", "main");
    // A nullopt part leaves that part unchanged while the other one is replaced.
    t.SetBoth(std::nullopt, "top");
    EXPECT_EQ(t, (TUrlTarget{"a.htm", "top"}));
    t.SetBoth("b.htm", std::nullopt);
    EXPECT_EQ(t, (TUrlTarget{"b.htm", "top"}));
    t.ClearBoth();
    EXPECT_EQ(t, TUrlTarget{});
}

// Builds an attribute list with one entry per pair, in the order given.
TAttributeList Area(std::initializer_list<std::pair<int, const char*>> attrs) {
    TAttributeList list;
    for (const auto& [code, text] : attrs)
        list.emplace_back(code, 0, text);
    return list;
}

TEST(ImageMapTest, HitTestsRectanglesCirclesAndPolygonsInOrder) {
    TMapItem map;
    // The coordinates may carry blanks around the numbers and commas.
    map.AddArea(Area(
        {{saShape, "RECT"}, {saCoords, " 10 , 20 ,30,40"}, {saHref, "r.htm"}, {saTarget, "main"}}));
    map.AddArea(Area({{saShape, "Circle"}, {saCoords, "100,100,10"}, {saHref, "c.htm"}}));
    map.AddArea(Area({{saShape, "polygon"}, {saCoords, "200,0,300,0,250,50"}, {saHref, "p.htm"}}));
    map.AddArea(Area({{saShape, "circ"}, {saCoords, "10,10"}, {saHref, "never.htm"}}));
    map.AddArea(Area({{saShape, "poly"}, {saCoords, "1,2,3,4,5"}, {saHref, "never.htm"}}));
    map.AddArea(Area({{saCoords, "1,2,3"}, {saHref, "never.htm"}}));
    // Three areas are dropped: a circle with two numbers, a polygon with an odd count, and an area
    // with no shape and three numbers. The shapeless area of four numbers in a later test reads as
    // a rectangle, so a shapeless area seems to need four numbers. Each kept area keeps its target
    // alongside it.
    ASSERT_EQ(map.Areas.size(), 3u);
    ASSERT_EQ(map.Targets.size(), 3u);

    struct Case {
        int x, y;
        const char* url;  // null: no link
    } cases[] = {
        {10, 20, "r.htm"},   {30, 40, "r.htm"},   {31, 40, nullptr},   {9, 25, nullptr},
        {100, 100, "c.htm"}, {110, 100, "c.htm"}, {108, 108, nullptr}, {91, 100, "c.htm"},
        {250, 10, "p.htm"},  {250, 49, nullptr},  {210, 20, nullptr},  {0, 0, nullptr},
    };
    for (const Case& c : cases) {
        TUrlTarget target;
        EXPECT_EQ(map.HitTest(c.x, c.y, target), c.url != nullptr) << c.x << "," << c.y;
        if (c.url) {
            EXPECT_EQ(target.Url, c.url);
        }
    }
    TUrlTarget target;
    ASSERT_TRUE(map.HitTest(15, 25, target));
    // The first area, the rectangle, holds the point and gives its "main" target.
    EXPECT_EQ(target.Target, "main");
}

// Areas of extreme coordinates are measured in 64 bits: a circle whose box reaches past the
// 32-bit range and rectangles and polygons over the whole range still hold their points.
TEST(ImageMapTest, AreasOverTheWhole32BitRangeHoldTheirPoints) {
    struct Case {
        const char* shape;
        const char* coords;
        int x, y;
    } cases[] = {
        {"circle", "2147483647,2147483647,2147483647", 1 << 30, 1 << 30},
        {"circle", "-2147483648,-2147483648,2147483647", -(1 << 30), -(1 << 30)},
        {"rect", "-2147483648,-2147483648,2147483647,2147483647", 2147483647, 2147483647},
        {"rect", "2147483647,2147483647,-2147483648,-2147483648", -2147483647 - 1, 0},
        {"poly",
         "-2147483648,-2147483648,2147483647,-2147483648,2147483647,2147483647,-2147483648,"
         "2147483647",
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + c.coords);
        TMapItem map;
        map.AddArea(Area({{saShape, c.shape}, {saCoords, c.coords}, {saHref, "in.htm"}}));
        TUrlTarget target;
        EXPECT_TRUE(map.HitTest(c.x, c.y, target));
        EXPECT_EQ(target.Url, "in.htm");
    }
}

TEST(ImageMapTest, NoHrefAreaListedFirstHidesTheLinkBelow) {
    TMapItem map;
    map.AddArea(Area({{saCoords, "0,0,9,9"}, {saHref, "x.htm"}, {saNoHref, ""}}));
    map.AddArea(Area({{saCoords, "0,0,99,99"}, {saHref, "big.htm"}}));
    TUrlTarget target;
    // The first area that holds the point decides, so an area without a link hides the link below
    // it.
    EXPECT_FALSE(map.HitTest(5, 5, target));
    EXPECT_TRUE(map.HitTest(50, 50, target));
    EXPECT_EQ(target.Url, "big.htm");
}

TEST(ImageMapTest, CoordinatesAreCappedAndBadPiecesReadAsZero) {
    TMapItem map;
    std::string coords = "0,0,abc,";
    for (int i = 0; i < 300; ++i)
        coords += "5,";
    map.AddArea(Area({{saShape, "poly"}, {saCoords, coords.c_str()}, {saHref, "p"}}));
    ASSERT_EQ(map.Areas.size(), 1u);
    EXPECT_EQ(map.Areas[0].Region.points.size(), 100u);  // 201 numbers make 100 pairs
    // "abc" reads as 0, giving the numbers 0,0,0,5, so the second point is (0,5).
    EXPECT_EQ(map.Areas[0].Region.points[1], (Point{0, 5}));
}

}  // namespace
}  // namespace htmldoc
