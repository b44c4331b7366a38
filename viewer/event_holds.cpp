#include "viewer/event_holds.h"

#include <QTimer>

namespace viewer {

EventHolds::Hold::Hold(std::shared_ptr<EventHolds> holds) : holds_(std::move(holds)) {
    if (holds_) ++holds_->depth_;
}

EventHolds::Hold::~Hold() {
    Release();
}

EventHolds::Hold& EventHolds::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        Release();
        holds_ = std::move(other.holds_);
    }
    return *this;
}

void EventHolds::Hold::Release() {
    if (!holds_) return;
    const std::shared_ptr<EventHolds> holds = std::move(holds_);
    holds->Released();
}

void EventHolds::Released() {
    // The waiting work runs on a later turn of the event loop: the event that held the pages
    // is still returning through its callers now.
    if (--depth_ == 0 && !waiting_.empty())
        QTimer::singleShot(0, &context_, [this] { RunWaiting(); });
}

void EventHolds::RunWhenFree(QObject* owner, std::function<void()> work) {
    if (Held()) {
        waiting_.push_back({QPointer<QObject>(owner), std::move(work)});
        return;
    }
    const Hold hold = Take();
    work();
}

void EventHolds::RunWaiting() {
    // Each runs on its own, as it would have when it fell due; one that holds again (a box it
    // opens) makes those after it wait once more. The window may go while one runs: this
    // object stays until the loop is done.
    const std::shared_ptr<EventHolds> self = shared_from_this();
    while (!waiting_.empty() && !Held()) {
        Waiting next = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        if (next.Owner) RunWhenFree(next.Owner, std::move(next.Work));
    }
}

}  // namespace viewer
