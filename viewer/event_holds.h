#pragma once
// What pages start holds them while it runs: a form control's event and the message box it
// opens, a submission on its way to the owner, a refresh and the error it shows. A load that
// falls due meanwhile (a page's refresh) waits until the last of them has returned, then runs
// from the event loop: no page, frame or widget goes while an event it started is on the stack.
// One object serves a window: its viewers and their controls share it.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace viewer {

class EventHolds : public std::enable_shared_from_this<EventHolds> {
  public:
    // Holds the pages for as long as it lives.
    class Hold {
      public:
        explicit Hold(std::shared_ptr<EventHolds> holds);
        ~Hold();
        Hold(Hold&& other) noexcept = default;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        void Release();
        std::shared_ptr<EventHolds> holds_;
    };

    Hold Take() { return Hold(shared_from_this()); }
    bool Held() const { return depth_ > 0; }
    // Runs work now, under a hold, when nothing holds the pages; else once the last hold has
    // gone. Work whose owner has gone by then does not run.
    void RunWhenFree(QObject* owner, std::function<void()> work);

  private:
    struct Waiting {
        QPointer<QObject> Owner;
        std::function<void()> Work;
    };
    void Released();
    void RunWaiting();

    int depth_ = 0;
    std::vector<Waiting> waiting_;
    QObject context_;  // the waiting work's turn of the event loop goes with this object
};

}  // namespace viewer
