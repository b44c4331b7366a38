#pragma once
// TQelPanel: the background panel of the formatter's and the help browser's windows. It fills
// its client area with its colour, paints its skin picture stretched or tiled over it, then
// its own outer and inner bevels. Children are laid out on it like on any QWidget.

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "components/widget_support.h"

namespace components {

enum TPictureStyle { tpsNone = 0, tpsStretch = 1, tpsTile = 2 };
enum TBevelCut { bvNone = 0, bvLowered = 1, bvRaised = 2, bvSpace = 3 };

// Draws `width` nested one-pixel frames inside `rect`: `topLeft` colour on the top and left
// lines, `bottomRight` on the bottom and right ones; answers the rectangle inside them.
QRect DrawFrame3D(QPainter& painter, QRect rect, const QColor& topLeft, const QColor& bottomRight,
                  int width);

// Paints `picture` over `client` in the given style (tiles unscaled from the top-left,
// clipped at the edges; stretch scales the whole picture; none paints nothing).
void DrawPanelPicture(QPainter& painter, const QRect& client, const QPixmap& picture, int style);

class TQelPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(int PictureStyle READ PictureStyle WRITE SetPictureStyle)
    Q_PROPERTY(int PanelBevelInner READ PanelBevelInner WRITE SetPanelBevelInner)
    Q_PROPERTY(int PanelBevelWidth READ PanelBevelWidth WRITE SetPanelBevelWidth)
    Q_PROPERTY(int PanelBevelMargin READ PanelBevelMargin WRITE SetPanelBevelMargin)
    Q_PROPERTY(int PanelBevelOuter READ PanelBevelOuter WRITE SetPanelBevelOuter)
    Q_PROPERTY(int PanelBorderWidth READ PanelBorderWidth WRITE SetPanelBorderWidth)
    Q_PROPERTY(QColor HighlightColor READ HighlightColor WRITE SetHighlightColor)
    Q_PROPERTY(QColor ShadowColor READ ShadowColor WRITE SetShadowColor)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

  public:
    explicit TQelPanel(QWidget* parent = nullptr);

    const QPixmap& Picture() const { return picture_; }
    // Keeps its own copy; the caller keeps its picture. An empty picture shows none.
    void SetPicture(const QPixmap& picture);
    void SetPicture(const QImage& picture) { SetPicture(QPixmap::fromImage(picture)); }
    int PictureStyle() const { return pictureStyle_; }
    void SetPictureStyle(int style) { StoreAndUpdate(this, pictureStyle_, style); }
    int PanelBevelInner() const { return bevelInner_; }
    void SetPanelBevelInner(int cut) { StoreAndUpdate(this, bevelInner_, cut); }
    int PanelBevelWidth() const { return bevelWidth_; }
    void SetPanelBevelWidth(int width) { StoreAndUpdate(this, bevelWidth_, width); }
    int PanelBevelMargin() const { return bevelMargin_; }
    void SetPanelBevelMargin(int margin) { StoreAndUpdate(this, bevelMargin_, margin); }
    int PanelBevelOuter() const { return bevelOuter_; }
    void SetPanelBevelOuter(int cut) { StoreAndUpdate(this, bevelOuter_, cut); }
    int PanelBorderWidth() const { return borderWidth_; }
    void SetPanelBorderWidth(int width) { StoreAndUpdate(this, borderWidth_, width); }
    QColor HighlightColor() const { return highlight_; }
    void SetHighlightColor(const QColor& colour) { StoreAndUpdate(this, highlight_, colour); }
    QColor ShadowColor() const { return shadow_; }
    void SetShadowColor(const QColor& colour) { StoreAndUpdate(this, shadow_, colour); }
    // The colour under the picture. It is the panel's own: the controls on the panel keep
    // their palette (a button face stays a button face).
    QColor Color() const { return color_; }
    void SetColor(const QColor& colour) { StoreAndUpdate(this, color_, colour); }

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    void DrawBevels(QPainter& painter) const;

    QPixmap picture_;
    int pictureStyle_ = tpsTile;
    int bevelInner_ = bvNone;
    int bevelWidth_ = 0;
    int bevelMargin_ = 0;
    int bevelOuter_ = bvNone;
    int borderWidth_ = 0;
    QColor highlight_;
    QColor shadow_;
    QColor color_;
};

}  // namespace components
