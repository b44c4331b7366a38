#pragma once
// One running copy of a program per user: a named lock file plus a local socket in the user's
// private runtime folder. The first copy holds the lock and listens on the socket; a later
// copy finds the lock taken, sends a wake-up request through the socket and learns that it
// should end. The lock is released by the system when its holder dies, so the lock (and the
// socket) of a killed copy are taken over by the next start.
//
// Wake-up requests are delivered on the thread that runs the Qt event loop of the first copy.

#include <functional>
#include <memory>
#include <string>

namespace platform {

class SingleInstance {
  public:
    enum class Role {
        First,   // this copy holds the lock and hears wake-up requests
        Second,  // another copy runs; it was asked to wake up, and this one should end
        Failed,  // neither could be settled (see Error())
    };

    // The lock "<name>.lock" and the socket "<name>.socket" in the folder; an empty folder
    // means the user's private runtime folder.
    explicit SingleInstance(std::string name, std::string folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Called once for every wake-up request that reaches the first copy.
    void SetWakeHandler(std::function<void()> handler);

    // Takes the lock or asks the holder to wake up. Needs a Qt application object.
    Role Acquire();

    // Why the last Acquire failed, or why a second copy could not reach the first.
    const std::string& Error() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
