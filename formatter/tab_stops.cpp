#include "formatter/tab_stops.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>

namespace formatter {

namespace {

void SetTabStops(QPlainTextEdit& box) {
    // A fixed-pitch font: every column is as wide as a blank.
    box.setTabStopDistance(kTabColumns * QFontMetricsF(box.font()).horizontalAdvance(QChar(' ')));
}

// Follows the box's font (a zoom, a new font from the settings).
class TabStopKeeper : public QObject {
  public:
    explicit TabStopKeeper(QPlainTextEdit* box) : QObject(box), box_(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::FontChange) SetTabStops(*box_);
        return false;
    }

  private:
    QPlainTextEdit* box_;
};

}  // namespace

void KeepEightColumnTabStops(QPlainTextEdit* box) {
    SetTabStops(*box);
    box->installEventFilter(new TabStopKeeper(box));
}

}  // namespace formatter
