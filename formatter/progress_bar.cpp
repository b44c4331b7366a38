/*
 * A horizontal progress bar widget that limits its repaints: each paint request starts a
 * single-shot timer, and changes made while that timer runs only set pending_, so the timeout
 * repaints once for all of them. setRange and setValue keep value_ within minimum_..maximum_, and
 * paintEvent draws the bar through the current style without text.
 */
#include "formatter/progress_bar.h"

#include <QPainter>
#include <QStyleOptionProgressBar>
#include <algorithm>

namespace formatter {

JobProgressBar::JobProgressBar(QWidget* parent) : QWidget(parent) {
    throttle_.setSingleShot(true);
    throttle_.setInterval(kPaintIntervalMs);
    connect(&throttle_, &QTimer::timeout, this, [this] {
        if (pending_) AskForPaint();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void JobProgressBar::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    // A maximum below the minimum is raised to it, so setRange(10, 5) gives 10..10 and clamps the
    // value to 10.
    maximum_ = std::max(minimum, maximum);
    value_ = std::clamp(value_, minimum_, maximum_);
    Changed();
}

void JobProgressBar::setValue(int value) {
    // Unchanged or out-of-range values are dropped without a repaint or a valueChanged signal.
    if (value == value_ || value < minimum_ || value > maximum_) return;
    value_ = value;
    Changed();
    Q_EMIT valueChanged(value);
}

void JobProgressBar::Changed() {
    if (throttle_.isActive()) {
        pending_ = true;
        return;
    }
    AskForPaint();
}

void JobProgressBar::AskForPaint() {
    pending_ = false;
    ++paintRequests_;
    update();
    throttle_.start();
}

QSize JobProgressBar::sizeHint() const {
    return {84, 12};
}

void JobProgressBar::paintEvent(QPaintEvent*) {
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.minimum = minimum_;
    option.maximum = maximum_;
    option.progress = value_;
    option.textVisible = false;
    option.state |= QStyle::State_Horizontal;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
}

}  // namespace formatter
