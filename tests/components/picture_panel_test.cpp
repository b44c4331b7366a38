/*
 * Renders TQelPanel widgets to images and checks single pixels to pin down how the panel paints
 * itself. The helper picture has a distinct colour on each edge, so a sampled pixel shows which
 * part of a tile lands where. Tiling is checked from the top left without scaling, and stretch is
 * checked against the plain colour fill. The tests also fix the bevel geometry from margin, bevel
 * width and border, and confirm that the panel colour does not reach child widgets.
 */
#include "components/picture_panel.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace components;

namespace {

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);
// This colour is not in any picture here, so finding it proves the panel's own fill shows.
const QColor kBack(1, 2, 3);

// 40 x 20: first column red, last column blue, first row white, the rest green.
QPixmap Marked() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(kGreen);
    for (int y = 0; y < 20; ++y) {
        image.setPixelColor(0, y, kRed);
        image.setPixelColor(39, y, kBlue);
    }
    for (int x = 1; x < 39; ++x)
        image.setPixelColor(x, 0, kWhite);
    return QPixmap::fromImage(image);
}

// grab() paints the widget and its children into a pixmap; converting it to an image allows pixel
// reads.
QImage Render(TQelPanel& panel) {
    return panel.grab().toImage();
}

}  // namespace

// With a 40 x 20 picture in a 100 x 30 panel, tiles start at x = 0, 40 and 80 and at y = 0 and 20.
// The third tile covers only 80..99, so x = 99 is the picture's column 19, which is green. (50,
// 20) is column 10 of the second row's top line, which is white.
TEST(PicturePanel, TilesUnscaledFromTheTopLeftAndClipsTheLastTile) {
    TQelPanel panel;
    panel.resize(100, 30);
    panel.SetPicture(Marked());
    EXPECT_EQ(panel.PictureStyle(), tpsTile);
    const QImage shot = Render(panel);
    for (int x : {0, 40, 80}) {
        EXPECT_EQ(shot.pixelColor(x, 5), kRed) << x;   // tile edges at 0, w, 2w
        EXPECT_EQ(shot.pixelColor(x, 20), kRed) << x;  // second row starts at h
    }
    EXPECT_EQ(shot.pixelColor(39, 5), kBlue);
    EXPECT_EQ(shot.pixelColor(79, 5), kBlue);
    EXPECT_EQ(shot.pixelColor(99, 5), kGreen);   // the last tile is 20 wide: no blue column
    EXPECT_EQ(shot.pixelColor(50, 20), kWhite);  // the picture's top row again, unscaled
}

// The 30 x 10 panel shows only picture columns 0..29, so the blue column 39 never appears.
TEST(PicturePanel, LargerPictureShowsItsTopLeftPartUnscaled) {
    TQelPanel panel;
    panel.resize(30, 10);
    panel.SetPicture(Marked());
    const QImage shot = Render(panel);
    EXPECT_EQ(shot.pixelColor(0, 5), kRed);
    EXPECT_EQ(shot.pixelColor(29, 5), kGreen);
    EXPECT_EQ(shot.pixelColor(10, 0), kWhite);
}

// Stretched to 80 x 40, each source pixel covers a 40 x 20 quadrant. The samples sit 5 pixels in
// from each corner, well inside their quadrant.
TEST(PicturePanel, StretchScalesTheWholePictureAndNoneShowsTheColour) {
    QImage quad(2, 2, QImage::Format_RGB32);
    quad.setPixelColor(0, 0, kRed);
    quad.setPixelColor(1, 0, kGreen);
    quad.setPixelColor(0, 1, kBlue);
    quad.setPixelColor(1, 1, kWhite);
    TQelPanel panel;
    panel.resize(80, 40);
    panel.SetColor(kBack);
    panel.SetPicture(quad);
    panel.SetPictureStyle(tpsStretch);
    QImage shot = Render(panel);
    EXPECT_EQ(shot.pixelColor(5, 5), kRed);
    EXPECT_EQ(shot.pixelColor(75, 5), kGreen);
    EXPECT_EQ(shot.pixelColor(5, 35), kBlue);
    EXPECT_EQ(shot.pixelColor(75, 35), kWhite);

    panel.SetPictureStyle(tpsNone);
    shot = Render(panel);
    EXPECT_EQ(shot.pixelColor(5, 5), kBack);
    EXPECT_EQ(shot.pixelColor(75, 35), kBack);
}

TEST(PicturePanel, DrawsOuterAndInnerBevels) {
    TQelPanel panel;
    panel.resize(60, 40);
    panel.SetColor(kBack);
    panel.SetHighlightColor(kWhite);
    panel.SetShadowColor(kBlue);
    panel.SetPanelBevelMargin(1);
    panel.SetPanelBevelWidth(2);
    panel.SetPanelBevelOuter(bvRaised);
    panel.SetPanelBevelInner(bvLowered);
    panel.SetPanelBorderWidth(3);
    QImage shot = Render(panel);
    EXPECT_EQ(shot.pixelColor(0, 0), kBack);  // margin
    EXPECT_EQ(shot.pixelColor(1, 1), kWhite);
    EXPECT_EQ(shot.pixelColor(2, 20), kWhite);
    EXPECT_EQ(shot.pixelColor(58, 38), kBlue);
    EXPECT_EQ(shot.pixelColor(57, 20), kBlue);
    EXPECT_EQ(shot.pixelColor(4, 4), kBack);  // border gap
    // Inner frame starts at margin 1 + outer 2 + border 3.
    EXPECT_EQ(shot.pixelColor(6, 6), kBlue);
    EXPECT_EQ(shot.pixelColor(7, 20), kBlue);
    EXPECT_EQ(shot.pixelColor(53, 33), kWhite);
    EXPECT_EQ(shot.pixelColor(8, 8), kBack);

    // A space outer bevel draws nothing and takes no room: inner at margin + border.
    panel.SetPanelBevelOuter(bvSpace);
    shot = Render(panel);
    EXPECT_EQ(shot.pixelColor(1, 1), kBack);
    EXPECT_EQ(shot.pixelColor(4, 4), kBlue);
    EXPECT_EQ(shot.pixelColor(55, 35), kWhite);
}

// The child's Button and Window colours are compared with the values before the call and with a
// fresh widget's, so setting the panel colour must not alter the child's palette.
TEST(PicturePanel, ColourFillsThePanelButLeavesTheControlsOnItAlone) {
    TQelPanel panel;
    panel.resize(40, 20);
    QWidget child(&panel);
    const QColor face = child.palette().color(QPalette::Button);
    panel.SetColor(kBack);
    EXPECT_EQ(Render(panel).pixelColor(30, 10), kBack);
    EXPECT_EQ(child.palette().color(QPalette::Button), face);
    EXPECT_EQ(child.palette().color(QPalette::Window), QWidget().palette().color(QPalette::Window));
}
