#pragma once
// Keeps exceptions from leaving a Qt event handler: Qt cannot unwind through its event loop.

#include <QtGlobal>
#include <exception>
#include <utility>

namespace components {

// Runs the handler body; an exception is logged and swallowed.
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

}  // namespace components
