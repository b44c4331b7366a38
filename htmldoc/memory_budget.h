#pragma once
// The memory that the pages of one window may hold together: their documents (sections, text,
// lines, tables, form controls) and their decoded pictures, over every frame of the window. The
// window owns one budget and every document root of it shares it; a document gives back what
// it took when it is cleared.
//
// A picture is taken from the budget before it is decoded and refused when it does not fit (it
// shows its ALT placeholder). A document is refused before it is read when the budget is spent
// (its viewer shows the load error); one that is read is counted as laid out, even past the
// budget, so the window's pages pass it by at most the one document that filled it and what the
// small pages read past it hold.

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <string>

namespace htmldoc {

// The budget of one window.
inline constexpr std::size_t kWindowBudget = std::size_t{768} << 20;
// A source this small is always read, even once the budget is spent, so that an error page
// shows in a full window. What such a page makes is bounded by the frames of a window (256).
inline constexpr std::size_t kSmallSource = 4 * 1024;

class MemoryBudget {
  public:
    explicit MemoryBudget(std::size_t limit = kWindowBudget) : limit_(limit) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Takes bytes when they fit in what is left; false (and nothing taken) otherwise.
    bool Take(std::size_t bytes) {
        if (bytes > Left()) return false;
        used_ += bytes;
        return true;
    }
    // Takes bytes even past the limit (a document already read).
    void Force(std::size_t bytes) { used_ += bytes; }
    // Gives back bytes taken before. Giving back more than was taken is a fault of the caller
    // (a document giving twice): it stops a debug build, and a release build stays at zero and
    // counts it in OverGiven, which the tests check after every test.
    void Give(std::size_t bytes) {
        if (bytes > used_) {
            assert(bytes <= used_ && "memory given back twice");
            overGiven_.fetch_add(1, std::memory_order_relaxed);
        }
        used_ -= std::min(bytes, used_);
    }
    // How often a budget of this process was given back more than it had taken.
    static std::size_t OverGiven() { return overGiven_.load(std::memory_order_relaxed); }
    // Whether a source of bytes may be read.
    bool MayRead(std::size_t sourceBytes) const {
        return sourceBytes <= kSmallSource || sourceBytes <= Left();
    }

    std::size_t Limit() const { return limit_; }
    std::size_t Used() const { return used_; }
    std::size_t Left() const { return used_ < limit_ ? limit_ - used_ : 0; }

  private:
    std::size_t limit_;
    std::size_t used_ = 0;
    inline static std::atomic<std::size_t> overGiven_{0};
};

// What a string of page text holds on the heap: its buffer and the heap's block around it, or
// nothing while it fits in the string itself.
inline std::size_t HeldStringBytes(const std::string& text) {
    constexpr std::size_t kBlock = 32;  // what the heap adds to a block, on average
    return text.capacity() > std::string().capacity() ? text.capacity() + kBlock : 0;
}

}  // namespace htmldoc
