#pragma once
// Pieces that every small dialog of the formatter shares: the skinned button panel and its
// fly-over OK and Cancel buttons.

#include <QImage>
#include <QString>

class QWidget;

namespace components {
class TQelPanel;
class TrsFlyOverButton;
}  // namespace components

namespace formatter {

// A panel with the main skin tiled over it (an empty skin shows the panel colour).
components::TQelPanel* MakeSkinPanel(QWidget* parent, const QImage& skin);

// A fly-over button with a glyph strip of components::TGlyphKind, its caption on the right.
components::TrsFlyOverButton* MakeDialogButton(QWidget* parent, const char* name,
                                               const QString& caption, int glyphKind,
                                               int modalResult);

}  // namespace formatter
