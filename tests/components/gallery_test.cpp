// Renders each component to a PNG under the build tree (gallery/) for a look by eye, and
// checks that the pictures were written.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "components/file_list_box.h"
#include "components/fly_over_button.h"
#include "components/glyphs.h"
#include "components/picture_panel.h"

using namespace components;

namespace {

// A 48 x 48 skin tile: a soft diagonal gradient with a faint grid line.
QPixmap SkinTile() {
    // Each pixel's shade is 225 + (x + y) / 6, which runs from 225 to 240 across the tile. At (47,
    // 46) that is 225 + 93 / 6 = 240, giving qRgb(230, 236, 240). Red and green sit 10 and 4 below
    // blue, so the tile leans blue.
    QImage tile(48, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const int shade = 225 + (x + y) / 6;
            tile.setPixel(x, y, qRgb(shade - 10, shade - 4, shade));
        }
    // The bottom row is overwritten after the gradient, so a tiled picture shows a thin line every
    // 48 pixels.
    for (int i = 0; i < 48; ++i)
        tile.setPixel(i, 47, qRgb(200, 205, 220));
    return QPixmap::fromImage(tile);
}

// mkpath also creates missing parent folders and succeeds when the folder already exists. The
// picture format follows the name's extension. A failed save is a fatal assertion, so it ends only
// this helper and skips the existence check.
void Save(QWidget& widget, const QString& name) {
    QDir().mkpath(GALLERY_DIR);
    const QString path = QString(GALLERY_DIR) + "/" + name;
    ASSERT_TRUE(widget.grab().save(path));
    EXPECT_TRUE(QFile::exists(path));
}

// sendEvent delivers the enter event at once, so the button takes its hover look without a real
// cursor. The local, window and screen positions are all (2, 2), just inside the button.
void Hover(TrsFlyOverButton* button) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(button, &e);
}

// The panel parents each button, so Qt deletes it along with the panel and the caller may drop the
// pointer. Layouts that compare at or below blGlyphRight get 86 pixels of width and the rest 74,
// all 42 high.
TrsFlyOverButton* AddButton(QWidget* parent, TGlyphKind kind, const QString& caption, QPoint at,
                            int layout = blGlyphTop) {
    auto* button = new TrsFlyOverButton(parent);
    button->SetGlyphActive(MakeGlyphStrip(kind));
    button->SetNumGlyphs(2);
    button->SetTransparent(true);
    button->SetCaption(caption);
    button->SetLayout(layout);
    button->setGeometry(QRect(at, QSize(layout <= blGlyphRight ? 86 : 74, 42)));
    return button;
}

}  // namespace

// The 20 buttons fill two rows of ten, 76 pixels apart across and 52 down. For example, i = 13
// lands at column 3, row 1, which is (232, 56). The tenth column starts at 688 and ends at 762,
// inside the panel's 768.
TEST(Gallery, FlyOverButtons) {
    TQelPanel panel;
    panel.resize(768, 160);
    panel.SetPicture(SkinTile());
    panel.SetPanelBevelOuter(bvRaised);
    panel.SetPanelBevelWidth(1);
    const struct {
        TGlyphKind kind;
        const char* caption;
    } buttons[] = {{gkFiles, "Select &File(s)"},
                   {gkTree, "Select &Tree"},
                   {gkFormat, "F&ormat"},
                   {gkCompress, "&Compress"},
                   {gkTrim, "T&rim"},
                   {gkRestore, "R&estore"},
                   {gkOptions, "O&ptions"},
                   {gkHelp, ""},
                   {gkEarth, ""},
                   {gkSave, "&Save"},
                   {gkSaveAs, "Save &As"},
                   {gkNew, ""},
                   {gkCancel, "Cancel All"},
                   {gkUndo, "&Undo"},
                   {gkSearch, "Search-Repl."},
                   {gkBrowser, "&Browser"},
                   {gkAdd, ""},
                   {gkRemove, ""},
                   {gkRepaint, ""},
                   {gkOk, " OK"}};
    int i = 0;
    for (const auto& b : buttons) {
        AddButton(&panel, b.kind, b.caption, {4 + 76 * (i % 10), 4 + 52 * (i / 10)});
        ++i;
    }
    // The four layouts; the first hovered (raised edge), the last disabled.
    Hover(AddButton(&panel, gkOk, " OK", {4, 110}, blGlyphLeft));
    AddButton(&panel, gkCancel, "Cancel", {96, 110}, blGlyphRight);
    AddButton(&panel, gkSave, "&&Top", {190, 110}, blGlyphTop);
    AddButton(&panel, gkUndo, "Bottom", {270, 110}, blGlyphBottom)->setEnabled(false);
    // Clearing the strip after AddButton puts a button with a null glyph image in the picture.
    AddButton(&panel, gkTrim, "No strip", {350, 110}, blGlyphLeft)->SetGlyphActive(QImage());
    panel.show();
    Save(panel, "fly_over_buttons.png");
}

// The three panels step 158 pixels across, starting at 5, 163 and 321, so the last one ends at 471
// inside the 480-wide host.
TEST(Gallery, PicturePanels) {
    QWidget host;
    host.resize(480, 130);
    const struct {
        int style;
        int outer, inner;
    } panels[] = {{tpsTile, bvRaised, bvLowered},
                  {tpsStretch, bvLowered, bvRaised},
                  {tpsNone, bvRaised, bvNone}};
    // The painter lives in its own block, so its painting ends before the image is turned into a
    // pixmap. drawRect(0, 0, 29, 19) outlines the image's outermost pixels.
    QImage small(30, 20, QImage::Format_RGB32);
    {
        small.fill(QColor(250, 235, 200));
        QPainter p(&small);
        p.setPen(QColor(180, 120, 60));
        p.drawRect(0, 0, 29, 19);
        p.drawLine(0, 0, 29, 19);
    }
    int x = 5;
    for (const auto& panelCase : panels) {
        auto* panel = new TQelPanel(&host);
        panel->setGeometry(x, 5, 150, 120);
        // After these two lines the tile and stretch panels hold the small framed image and the
        // plain panel holds the skin tile.
        panel->SetPicture(panelCase.style == tpsStretch ? QPixmap::fromImage(small) : SkinTile());
        if (panelCase.style == tpsTile) panel->SetPicture(QPixmap::fromImage(small));
        panel->SetPictureStyle(panelCase.style);
        panel->SetColor(QColor(0xFF, 0xFB, 0xE6));
        panel->SetPanelBevelOuter(panelCase.outer);
        panel->SetPanelBevelInner(panelCase.inner);
        panel->SetPanelBevelWidth(2);
        panel->SetPanelBorderWidth(4);
        panel->SetPanelBevelMargin(2);
        x += 158;
    }
    host.show();
    Save(host, "picture_panels.png");
}

// Nine empty files and two folders are made, so the expected count of 11 means the list shows
// exactly these entries.
TEST(Gallery, FileListBox) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    for (const char* name : {"index.htm", "About.html", "contact.htm", "style.css", "logo.png",
                             "script.js", "notes.txt", "<PRE>.htm", "news.asp"}) {
        // Opening the file for writing creates it empty. The QFile closes as it leaves scope at
        // the end of each iteration.
        QFile file(temp.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(temp.path()).mkdir("images");
    QDir(temp.path()).mkdir("Archive");
    TKvFileListBox list;
    list.resize(420, 130);
    list.SetColumns(3);
    list.SetFileType(ftNormal | ftDirectory);
    list.SetDirectory(temp.path());
    list.SelectFileName("index.htm");
    list.show();
    EXPECT_EQ(list.count(), 11);
    Save(list, "file_list_box.png");

    // One column without glyphs: the text starts 2 pixels from the left edge.
    TKvFileListBox plain;
    plain.resize(200, 130);
    plain.SetShowGlyphs(false);
    plain.SetMask("*.htm;*.asp");
    plain.SetDirectory(temp.path());
    plain.SelectFileName("contact.htm");
    plain.show();
    Save(plain, "file_list_box_plain.png");
}
