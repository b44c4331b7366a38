#pragma once
// A walk through a window with Tab (or Shift+Tab) as a keyboard user makes it: every stop, and
// the stops that show no focus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

namespace formatter::testing {

// The widget that takes the focus for w (a spin box's focus goes to its line edit).
inline QWidget* FocusTaker(QWidget* w) {
    while (w->focusProxy() != nullptr)
        w = w->focusProxy();
    return w;
}

// Enabled, shown widgets of the window that Tab may stop at.
inline std::set<QWidget*> TabStopsOf(QWidget* window) {
    std::set<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) == 0) continue;
        QWidget* taker = FocusTaker(w);
        if (taker->isVisible() && taker->isEnabled()) stops.insert(taker);
    }
    return stops;
}

inline std::string Describe(const QWidget* w) {
    if (w == nullptr) return "(nothing)";
    return std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "'";
}

struct KeyboardWalk {
    std::vector<QWidget*> stops;
    std::vector<std::string> unseen;  // stops whose focus shows nowhere
    bool closed = false;              // came back to where it started
};

// Presses Tab from the focused widget until the focus comes back to it (at most cap presses).
// A stop shows its focus when the window's picture in its rectangle changes as the focus leaves
// it, and when no control inside it could take the focus instead.
inline KeyboardWalk WalkWithTab(QWidget* window, bool backwards = false, int cap = 200) {
    KeyboardWalk walk;
    QWidget* start = QApplication::focusWidget();
    if (start == nullptr) return walk;
    const std::set<QWidget*> all = TabStopsOf(window);
    QWidget* at = start;
    for (int i = 0; i < cap; ++i) {
        const QImage focused = window->grab().toImage();
        if (backwards)
            QTest::keyClick(at, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(at, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        const QImage left = window->grab().toImage();
        const QRect area(at->mapTo(window, QPoint(0, 0)), at->size());
        bool inner = false;
        for (QWidget* stop : all)
            inner = inner || (stop != at && at->isAncestorOf(stop));
        // A lone stop keeps the focus: nothing to compare.
        if (inner || (next != at && focused.copy(area) == left.copy(area)))
            walk.unseen.push_back(Describe(at));
        if (next == nullptr) break;
        walk.stops.push_back(next);
        if (next == start) {
            walk.closed = true;
            break;
        }
        at = next;
    }
    return walk;
}

// Walks both ways and expects every tab stop of the window reached, each showing its focus.
inline void ExpectAKeyboardWalkReachesEveryControl(QWidget* window, QWidget* start) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    start->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), FocusTaker(start));
    // Once there and back, as a user who came by keyboard.
    QTest::keyClick(FocusTaker(start), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), FocusTaker(start));
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        const KeyboardWalk walk = WalkWithTab(window, backwards);
        EXPECT_TRUE(walk.closed);
        const std::set<QWidget*> reached(walk.stops.begin(), walk.stops.end());
        for (QWidget* w : TabStopsOf(window))
            EXPECT_TRUE(reached.count(w) == 1) << "not reached: " << Describe(w);
        for (const std::string& s : walk.unseen)
            ADD_FAILURE() << "no focus shown at " << s;
    }
}

}  // namespace formatter::testing
