#pragma once
// The two parts the viewer is built from: the document surface, on which the document is drawn
// over its background colour or tiled background picture, and the vertical scroll bar, whose
// position, range and page are kept in the viewer's own 32-bit fields.

#include <QScrollBar>
#include <QWidget>

#include "htmldoc/canvas.h"

namespace viewer {

class TDocViewer;

class TPaintPanel : public QWidget {
    Q_OBJECT

  public:
    TPaintPanel(TDocViewer& viewer, QWidget* parent);

    // Fills area (surface coordinates) with the background: the document's background picture
    // tiled from the scroll position when pictures are shown, else the surface colour.
    void DrawBackground(htmldoc::Canvas& canvas, const htmldoc::Rect& area);
    // Paints area of the surface (background, then the document) on canvas.
    void PaintArea(htmldoc::Canvas& canvas, const htmldoc::Rect& area);
    // How many paints ran and the last area painted (for tests and benchmarks).
    int PaintCount() const { return paintCount_; }
    // True while the surface paints: the window's repaint is under way, and the widgets on the
    // surface it is about to draw must stay.
    bool Painting() const { return painting_; }
    QRect LastPaintArea() const { return lastPaintArea_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    TDocViewer& viewer_;
    int paintCount_ = 0;
    bool painting_ = false;
    QRect lastPaintArea_;
};

class T32ScrollBar : public QScrollBar {
    Q_OBJECT

  public:
    T32ScrollBar(TDocViewer& viewer, QWidget* parent);

    int Position() const { return position_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Page() const { return page_; }
    int SmallChange = 16;
    int LargeChange = 1;

    // Sets all four together; nothing happens when none changes.
    void SetParams(int position, int page, int minimum, int maximum);
    void SetPosition(int position) { SetParams(position, page_, min_, max_); }
    void SetMax(int maximum) { SetParams(position_, page_, min_, maximum); }

  private:
    void Apply();
    void Action(int action);

    TDocViewer& viewer_;
    int position_ = 0;
    int min_ = 0;
    int max_ = 0;
    int page_ = 0;
    bool applying_ = false;
};

}  // namespace viewer
