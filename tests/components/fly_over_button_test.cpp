#include "components/fly_over_button.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "components/picture_panel.h"

using namespace components;

TEST(FlyOverCaption, StripsAcceleratorsAndFindsTheLetter) {
    struct Case {
        const char* caption;
        const char* measured;
        QChar accel;
    };
    const Case cases[] = {
        {"&Save", "Save", u'S'}, {"A&&B", "A&B", QChar()}, {"&&Help", "&Help", QChar()},
        {"He&lp", "Help", u'l'}, {"A&&&B", "A&B", u'B'},   {"x&", "x", QChar()},
        {"", "", QChar()},       {"&&&&", "&&", QChar()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripAccelerators(c.caption), QString(c.measured)) << c.caption;
        EXPECT_EQ(AcceleratorOf(c.caption), c.accel) << c.caption;
    }
}

TEST(FlyOverLayout, PlacesGlyphAndTextForEveryLayout) {
    // Button 50 x 40, glyph 16 x 16, text 30 x 13, margin 2, spacing 2.
    struct Case {
        int layout;
        QSize glyph;
        QPoint glyphAt, textAt;
    };
    const Case cases[] = {
        {blGlyphLeft, {16, 16}, {2, 12}, {20, 13}},
        {blGlyphRight, {16, 16}, {32, 12}, {0, 13}},
        {blGlyphTop, {16, 16}, {17, 2}, {10, 20}},
        {blGlyphBottom, {16, 16}, {17, 22}, {10, 7}},
        // Without a glyph the caption is centred on the glyph's axis.
        {blGlyphLeft, {0, 0}, {2, 20}, {10, 13}},
        {blGlyphRight, {0, 0}, {48, 20}, {10, 13}},
        {blGlyphTop, {0, 0}, {25, 2}, {10, 13}},
        {blGlyphBottom, {0, 0}, {25, 38}, {10, 13}},
        // Any other layout leaves both at the origin.
        {7, {16, 16}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const auto place = PlaceGlyphAndText(c.layout, {50, 40}, c.glyph, {30, 13}, 2, 2);
        EXPECT_EQ(place.glyph.topLeft(), c.glyphAt) << "layout " << c.layout;
        EXPECT_EQ(place.text.topLeft(), c.textAt) << "layout " << c.layout;
        EXPECT_EQ(place.glyph.size(), c.glyph);
    }
    // Halves truncate toward zero: a caption wider than the button starts at -5, not -6.
    EXPECT_EQ(PlaceGlyphAndText(blGlyphTop, {50, 40}, {16, 16}, {61, 13}, 2, 2).text.left(), -5);
}

TEST(FlyOverGlyph, ExtractsCellsOfTheStrip) {
    QImage strip(40, 10, QImage::Format_RGB32);
    strip.fill(Qt::red);
    for (int y = 0; y < 10; ++y)
        strip.setPixel(20, y, qRgb(0, 0, 255));
    EXPECT_EQ(ExtractGlyph(strip, 2, 1).size(), QSize(20, 10));
    EXPECT_EQ(ExtractGlyph(strip, 2, 1).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(ExtractGlyph(strip, 2, 0).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(ExtractGlyph(strip, 0, 0).isNull());
    EXPECT_TRUE(ExtractGlyph(strip, 1, 1).isNull());  // cell beyond the strip
}

namespace {

const QColor kPanel(10, 200, 10);
const QColor kLight(255, 255, 255);
const QColor kDark(60, 60, 60);
const QColor kFace(200, 180, 160);
const QColor kKey(0x80, 0x80, 0x00);

// A 2-cell strip of 10 x 10 cells: key colour with a red (normal) or blue (disabled) centre.
QImage TestStrip(int cells = 2) {
    QImage strip(10 * cells, 10, QImage::Format_RGB32);
    strip.fill(kKey);
    for (int c = 0; c < cells; ++c) {
        for (int y = 3; y < 7; ++y)
            for (int x = 3; x < 7; ++x)
                strip.setPixel(10 * c + x, y, c ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    }
    return strip;
}

class FlyOverPaint : public ::testing::Test {
  protected:
    void SetUp() override {
        panel.resize(100, 60);
        panel.SetColor(kPanel);
        button = new TrsFlyOverButton(&panel);
        button->setGeometry(10, 10, 50, 40);
        QPalette pal = button->palette();
        pal.setColor(QPalette::Light, kLight);
        pal.setColor(QPalette::Dark, kDark);
        pal.setColor(QPalette::Button, kFace);
        button->setPalette(pal);
        button->SetGlyphActive(TestStrip());
        button->SetNumGlyphs(2);
        panel.show();
    }
    QImage Shot() { return panel.grab().toImage(); }
    QColor At(const QImage& shot, int x, int y) { return shot.pixelColor(10 + x, 10 + y); }
    void Enter() {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &e);
    }
    void Leave() {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(button, &e);
    }

    TQelPanel panel;
    TrsFlyOverButton* button = nullptr;
};

}  // namespace

TEST_F(FlyOverPaint, EdgeShowsOnlyWhileTheMouseIsInside) {
    QSignalSpy flyOver(button, &TrsFlyOverButton::OnFlyOver);
    EXPECT_EQ(At(Shot(), 0, 0), kPanel);
    Enter();
    EXPECT_EQ(flyOver.count(), 1);
    QImage shot = Shot();
    EXPECT_EQ(At(shot, 0, 0), kLight);   // top-left corner: highlight
    EXPECT_EQ(At(shot, 0, 38), kLight);  // left line ends at H-2
    EXPECT_EQ(At(shot, 49, 0), kPanel);  // top line ends at W-2, right line starts at y 1
    EXPECT_EQ(At(shot, 49, 1), kDark);
    EXPECT_EQ(At(shot, 49, 39), kDark);
    EXPECT_EQ(At(shot, 0, 39), kPanel);  // bottom line starts at x 1
    Leave();
    shot = Shot();
    EXPECT_EQ(At(shot, 0, 0), kPanel);
    EXPECT_EQ(At(shot, 49, 39), kPanel);
    EXPECT_FALSE(button->MouseInside());
}

TEST_F(FlyOverPaint, WithoutAutoClearLeavingPaintsTheEdgeInTheFaceColour) {
    button->SetAutoClear(false);
    Enter();
    Leave();
    const QImage shot = Shot();
    EXPECT_EQ(At(shot, 0, 0), kFace);
    EXPECT_EQ(At(shot, 49, 39), kFace);
    EXPECT_EQ(At(shot, 25, 7), QColor(255, 0, 0));  // glyph (10 x 10 at 20, 2) still there
}

TEST_F(FlyOverPaint, DisabledButtonIgnoresTheMouseAndShowsCellOne) {
    button->setEnabled(false);
    QSignalSpy flyOver(button, &TrsFlyOverButton::OnFlyOver);
    Enter();
    EXPECT_EQ(flyOver.count(), 0);
    const QImage shot = Shot();
    EXPECT_EQ(At(shot, 0, 0), kPanel);              // no edge
    EXPECT_EQ(At(shot, 25, 7), QColor(0, 0, 255));  // disabled cell
    EXPECT_EQ(button->DrawState(), dsDisabled);

    // A strip with one cell: the disabled look is the greyed normal cell.
    button->SetGlyphActive(TestStrip(1));
    button->SetNumGlyphs(1);
    const QColor grey = At(Shot(), 25, 7);
    EXPECT_NE(grey, QColor(255, 0, 0));
    EXPECT_EQ(grey.red(), grey.green());
}

TEST_F(FlyOverPaint, TransparentGlyphShowsThePanelThroughTheKeyColour) {
    EXPECT_EQ(At(Shot(), 20, 11), kKey);  // glyph's bottom-left pixel, drawn as it is
    button->SetTransparent(true);
    const QImage shot = Shot();
    EXPECT_EQ(At(shot, 20, 11), kPanel);
    EXPECT_EQ(At(shot, 25, 7), QColor(255, 0, 0));
}

namespace {

// A dialog with an OK (Default, result 1) and a Cancel (Cancel, result 2) button.
class DialogKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        dialog.resize(200, 100);
        ok = new TrsFlyOverButton(&dialog);
        ok->SetCaption("&OK");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        cancel = new TrsFlyOverButton(&dialog);
        cancel->SetCaption("Ca&ncel");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        cancel->move(60, 0);
        QObject::connect(ok, &QAbstractButton::clicked, [this] {
            okClicks++;
            resultInHandler = dialog.result();
        });
        QObject::connect(cancel, &QAbstractButton::clicked, [this] { cancelClicks++; });
        DialogKeyRouter::Install(&dialog);
        dialog.setResult(-1);
        dialog.show();
    }

    QDialog dialog;
    TrsFlyOverButton* ok = nullptr;
    TrsFlyOverButton* cancel = nullptr;
    int okClicks = 0, cancelClicks = 0, resultInHandler = -2;
};

}  // namespace

TEST_F(DialogKeys, EnterClicksDefaultThenSetsTheModalResult) {
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(resultInHandler, -1);  // the handler ran before the result was set
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogKeys, EscClicksCancel) {
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(dialog.result(), mrCancel);
}

TEST_F(DialogKeys, ModifiedKeysAndDisabledButtonsDoNotClick) {
    QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&dialog, Qt::Key_Escape, Qt::ShiftModifier);
    ok->setEnabled(false);
    QTest::keyClick(&dialog, Qt::Key_Return);
    ok->Click();
    EXPECT_EQ(okClicks + cancelClicks, 0);
    EXPECT_TRUE(dialog.isVisible());  // nor did the dialog close by itself
    EXPECT_EQ(dialog.result(), -1);
}

TEST_F(DialogKeys, MouseClickAndAcceleratorLetterClick) {
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(resultInHandler, -1);
    EXPECT_EQ(dialog.result(), mrOk);

    // A plain QAbstractButton::click() still ends the dialog, once the event loop runs.
    dialog.setResult(-1);
    dialog.show();
    ok->click();
    EXPECT_EQ(dialog.result(), -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.result(), mrOk);

    dialog.setResult(-1);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_N);  // the letter in a dialog
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_EQ(dialog.result(), mrCancel);
}

TEST_F(DialogKeys, AltAcceleratorClicksThroughTheMnemonic) {
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_EQ(dialog.result(), mrCancel);
}

// The letter alone is an accelerator only where the focus takes no letters: from a check box it
// clicks, from a text field (even a read-only one, which leaves the letter unused) it does not.
TEST_F(DialogKeys, ALetterInATextFieldIsNoAccelerator) {
    auto* field = new QLineEdit(&dialog);
    field->setReadOnly(true);
    auto* box = new QCheckBox(QStringLiteral("box"), &dialog);
    field->show();
    box->show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_N);
    EXPECT_EQ(cancelClicks, 0);
    EXPECT_TRUE(dialog.isVisible());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_N);
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_EQ(dialog.result(), mrCancel);
}
