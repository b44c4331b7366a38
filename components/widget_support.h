#pragma once
// Small helpers shared by the components' widgets.

#include <QWidget>
#include <QtGlobal>
#include <exception>
#include <utility>

namespace components {

// Keeps exceptions from leaving a Qt event handler (Qt cannot unwind through its event loop):
// runs the handler body; an exception is logged and swallowed.
template <class Body>
void GuardEvent(const char* where, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& e) {
        qWarning("%s: %s", where, e.what());
    } catch (...) {
        qWarning("%s: unknown error", where);
    }
}

// Property writer: stores a changed value and repaints the widget.
template <class T>
void StoreAndUpdate(QWidget* widget, T& field, const T& value) {
    if (field == value) return;
    field = value;
    widget->update();
}

}  // namespace components
