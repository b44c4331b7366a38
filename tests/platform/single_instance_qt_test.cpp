// Two copies of a small helper program compete for one lock (see single_instance_helper.cpp).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/engine/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The helper with its standard output on a pipe.
class Helper {
  public:
    // The child makes the pipe's write end its standard output and runs the helper; if the exec
    // fails, _exit keeps the child from running the rest of the test. A failed pipe leaves the
    // helper unstarted, with pid_ and out_ at -1.
    Helper(const std::string& folder, int wakes_to_end) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string wakes = std::to_string(wakes_to_end);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(SINGLE_INSTANCE_HELPER, SINGLE_INSTANCE_HELPER, folder.c_str(), wakes.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent closes its write end, so reads see end of file once the helper exits.
        out_ = fds[0];
    }
    ~Helper() {
        // A helper still running is killed so it cannot keep holding the lock into later tests.
        if (pid_ > 0 && status_ < 0) Kill();
        if (out_ >= 0) ::close(out_);
    }

    // The next line of output ("" after five seconds without one).
    std::string ReadLine() {
        std::string line;
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            // Polling for 50 ms at a time keeps the five-second deadline checked while output is
            // slow.
            if (::poll(&p, 1, 50) <= 0) continue;
            char c = 0;
            // Reading one byte at a time leaves any later lines in the pipe for the next call.
            if (::read(out_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    // The exit status, or -1 when the helper still runs after five seconds.
    int Wait() {
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (status_ < 0 && Clock::now() < end) {
            int raw = 0;
            // WNOHANG polls every 20 ms until the deadline; a helper ended by a signal reports
            // 128.
            if (::waitpid(pid_, &raw, WNOHANG) == pid_)
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }

    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Setting the status marks the helper as finished, so the destructor will not kill it
        // again.
        status_ = 128;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
};

class SingleInstanceTest : public ::testing::Test {
  protected:
    SingleInstanceTest() { fs::permissions(tmp_.path(), fs::perms::owner_all); }
    std::string Dir() const { return tmp_.path().string(); }

    engine::testing::TempDir tmp_;
};

TEST_F(SingleInstanceTest, ASecondStartWakesTheFirstAndEnds) {
    // The first helper quits after two wake-ups. Each second copy reports "second", exits with 0
    // and wakes the first once.
    Helper first(Dir(), 2);
    ASSERT_EQ(first.ReadLine(), "first");
    for (int i = 0; i < 2; ++i) {
        Helper second(Dir(), 1);
        EXPECT_EQ(second.ReadLine(), "second");
        EXPECT_EQ(second.Wait(), 0);
        EXPECT_EQ(first.ReadLine(), "woken");
    }
    EXPECT_EQ(first.Wait(), 0);
    // Once the first has ended, the next start is the first again.
    Helper next(Dir(), 1);
    EXPECT_EQ(next.ReadLine(), "first");
}

TEST_F(SingleInstanceTest, TheLockAndSocketOfAKilledCopyAreTakenOver) {
    {
        Helper killed(Dir(), 1);
        ASSERT_EQ(killed.ReadLine(), "first");
        killed.Kill();
    }
    // The killed copy left its lock and socket files behind, yet the next copy must still become
    // the first.
    ASSERT_TRUE(fs::exists(tmp_.path() / "Tolmer.lock"));
    ASSERT_TRUE(fs::exists(tmp_.path() / "Tolmer.socket"));
    Helper heir(Dir(), 1);
    ASSERT_EQ(heir.ReadLine(), "first");
    Helper second(Dir(), 1);
    EXPECT_EQ(second.ReadLine(), "second");
    EXPECT_EQ(heir.ReadLine(), "woken");
    EXPECT_EQ(heir.Wait(), 0);
}

TEST_F(SingleInstanceTest, AMissingFolderIsAClearFailure) {
    Helper helper(Dir() + "/missing", 1);
    const std::string line = helper.ReadLine();
    // rfind from position 0 tests that the line starts with the message.
    EXPECT_EQ(line.rfind("failed: Cannot open the lock file", 0), 0u) << line;
    EXPECT_EQ(helper.Wait(), 1);
}

}  // namespace
}  // namespace platform
