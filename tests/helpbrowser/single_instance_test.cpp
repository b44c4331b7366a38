// The program keeps to one copy per user: a second start wakes the first and ends with 0.
// Each test gives the copies a private runtime folder of its own.

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/single_instance.h"
#include "tests/helpbrowser/browser_fixture.h"

namespace helpbrowser {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public BrowserTest {
  protected:
    SingleInstanceTest() { fs::permissions(runtime.path(), fs::perms::owner_all); }

    // Starts the program with the runtime folder as its $XDG_RUNTIME_DIR.
    void Start(QProcess& program) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(TOLMER_PROGRAM, {});
        ASSERT_TRUE(program.waitForStarted(5000));
    }
    // Waits until the first copy listens for wake-up requests.
    bool Listening() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (fs::exists(runtime.path() / "Tolmer.socket")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    engine::testing::TempDir runtime;
};

TEST(ProgramPlaceTest, TheProgramLiesInTheFormattersHelpFolderBesideItsPages) {
    // The formatter's Help button starts <its folder>/help/Tolmer without arguments.
    const fs::path help = PROGRAM_HELP_DIR;
    EXPECT_EQ(fs::path(TOLMER_PROGRAM), help / "Tolmer");
    EXPECT_TRUE(fs::exists(help.parent_path() / "vornichtml"));
    EXPECT_TRUE(fs::exists(help / "help.ini"));
    EXPECT_TRUE(fs::exists(help / "eng" / "index.htm"));
}

TEST_F(SingleInstanceTest, ASecondStartEndsWithZeroWhileTheFirstRunsOn) {
    QProcess first;
    Start(first);
    ASSERT_TRUE(Listening());
    for (int i = 0; i < 2; ++i) {
        QProcess second;
        Start(second);
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
    }
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(10000));
}

TEST_F(SingleInstanceTest, ASecondStartWakesTheRunningWindow) {
    // This process plays the running browser.
    WriteHelpFolder();
    Open();
    platform::SingleInstance instance("Tolmer", runtime.path().string());
    int wakes = 0;
    instance.SetWakeHandler([this, &wakes] {
        ++wakes;
        form->Wake();
    });
    ASSERT_EQ(instance.Acquire(), platform::SingleInstance::Role::First);
    form->showMinimized();
    QApplication::processEvents();

    QProcess second;
    Start(second);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (wakes == 0 && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The events above may already have seen the second copy end; waiting then answers false.
    ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(wakes, 1);
    QApplication::processEvents();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace helpbrowser
