// A window of many frames as one budget: 256 frames of one 400 KB table page, 16 frames of a
// large page, frames of pages of one 50 MB text (a text area, a title, a field's value), a page
// of 100 picture bombs (150-byte GIFs that claim 4096 x 4096) and 24 frames of that page. Each
// scenario runs in a child process of its own (this program started again with --window-scenario),
// so its peak memory (VmHWM) is its own; the benchmark reports the child's time and peak. A child
// that passes kWatchLimitMB is stopped and reported as such.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/htmldoc/gif_builder.h"
#include "tests/viewer/heavy_frame_pages.h"
#include "viewer/frame_viewer.h"
#include "viewer/frames.h"

namespace {

constexpr long kWatchLimitMB = 4096;

std::string Write(const QTemporaryDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A page of about bytes of paragraphs.
std::string TextPage(std::size_t bytes) {
    std::string page = "<html><body>";
    page.reserve(bytes + 64);
    for (int n = 0; page.size() < bytes; ++n)
        page += "<p>Paragraph " + std::to_string(n) +
                " of a large page, with words enough to break into several lines in a narrow "
                "frame and a <b>bold</b> word.\n";
    return page + "</body></html>";
}

// A page of n images of distinct GIF bombs b0.gif, b1.gif, ... written beside it.
std::string BombPage(const QTemporaryDir& dir, int n) {
    std::string page = "<html><body><p>Bombs:";
    for (int i = 0; i < n; ++i) {
        const std::string name = "b" + std::to_string(i) + ".gif";
        const std::vector<std::uint8_t> gif = gif_test::GifBomb(i);
        Write(dir, name, std::string(gif.begin(), gif.end()));
        page += "<img src=\"" + name + "\" alt=\"bomb " + std::to_string(i) + "\">";
    }
    return page + "</body></html>";
}

// 50 MB of page text in one piece.
std::string LongText() {
    return std::string(std::size_t{50} << 20, 'x');
}

long StatusKilobytes(const char* field, pid_t pid = 0) {
    const std::string path =
        pid ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status");
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char line[256];
    long value = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, length) == 0) value = std::atol(line + length);
    std::fclose(f);
    return value;
}

// Loads the page into a shown frame viewer of 1024 x 768 and lets it paint; prints
// "seconds peak_MB viewers budget_MB" on stdout.
int RunScenario(const std::string& scenario) {
    QTemporaryDir dir;
    std::string top;
    if (scenario == "table256") {
        Write(dir, "table.htm", heavy_pages::TablePage(400 * 1024));
        top = Write(dir, "top.htm", heavy_pages::GridOf("table.htm", 16, 16));
    } else if (scenario == "large16") {
        Write(dir, "large.htm", TextPage(std::size_t{20} << 20));
        top = Write(dir, "top.htm", heavy_pages::GridOf("large.htm", 4, 4));
    } else if (scenario == "textarea16") {
        Write(dir, "text.htm", "<form><textarea>" + LongText() + "</textarea></form>");
        top = Write(dir, "top.htm", heavy_pages::GridOf("text.htm", 4, 4));
    } else if (scenario == "title64") {
        Write(dir, "text.htm", "<title>" + LongText() + "</title>Page");
        top = Write(dir, "top.htm", heavy_pages::GridOf("text.htm", 8, 8));
    } else if (scenario == "input16") {
        Write(dir, "text.htm", "<form><input value=\"" + LongText() + "\"></form>");
        top = Write(dir, "top.htm", heavy_pages::GridOf("text.htm", 4, 4));
    } else if (scenario == "bombs1") {
        top = Write(dir, "top.htm", BombPage(dir, 100));
    } else if (scenario == "bombs24") {
        Write(dir, "bombs.htm", BombPage(dir, 100));
        top = Write(dir, "top.htm", heavy_pages::GridOf("bombs.htm", 4, 6));
    } else {
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    viewer::TFrameViewer fv;
    fv.resize(1024, 768);
    fv.ShowMessage = [](const std::string&) {};
    fv.show();
    fv.LoadDocument(top);
    fv.Repaint();
    QCoreApplication::processEvents();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%f %ld %zu %zu\n", seconds, StatusKilobytes("VmHWM:") / 1024,
                fv.CurrentFrameSet().Viewers.size(), fv.Budget().Used() >> 20);
    std::fflush(stdout);
    return 0;
}

struct ChildResult {
    double Seconds = 0;
    long PeakMB = 0;
    double Viewers = 0;
    double BudgetMB = 0;
    bool Stopped = false;
};

// Runs this program again on the scenario and watches its memory.
ChildResult RunChild(const std::string& scenario) {
    ChildResult result;
    int out[2];
    if (::pipe(out) != 0) return result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl("/proc/self/exe", "viewer_bench", "--window-scenario", scenario.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    int status = 0;
    long peak = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        peak = std::max(peak, StatusKilobytes("VmRSS:", pid) / 1024);
        if (peak > kWatchLimitMB) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.Stopped = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    char text[256] = {};
    const ssize_t got = ::read(out[0], text, sizeof text - 1);
    ::close(out[0]);
    if (!result.Stopped && got > 0)
        std::sscanf(text, "%lf %ld %lf %lf", &result.Seconds, &result.PeakMB, &result.Viewers,
                    &result.BudgetMB);
    if (result.Stopped) {
        result.Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.PeakMB = peak;
    }
    return result;
}

void RunWindowScenario(benchmark::State& state, const char* scenario) {
    ChildResult result;
    for (auto _ : state) {
        result = RunChild(scenario);
        state.SetIterationTime(result.Seconds);
    }
    state.counters["peak_MB"] = static_cast<double>(result.PeakMB);
    state.counters["viewers"] = result.Viewers;
    state.counters["budget_MB"] = result.BudgetMB;
    if (result.Stopped) state.SetLabel("stopped past the watch limit");
}

// table256: 256 frames (16 x 16 in 1024 x 768) of one 400 KB table page; large16: 16 frames
// (4 x 4) of a 20 MB page of paragraphs; bombs1: one page of 100 distinct picture bombs;
// bombs24: 24 frames (4 x 6) of that page; textarea16, title64 and input16: 16, 64 and 16
// frames of a page of one 50 MB text area, title or field value.
#define WINDOW_SCENARIO(name)                         \
    BENCHMARK_CAPTURE(RunWindowScenario, name, #name) \
        ->UseManualTime()                             \
        ->Unit(benchmark::kSecond)                    \
        ->Iterations(1)
WINDOW_SCENARIO(table256);
WINDOW_SCENARIO(large16);
WINDOW_SCENARIO(textarea16);
WINDOW_SCENARIO(title64);
WINDOW_SCENARIO(input16);
WINDOW_SCENARIO(bombs1);
WINDOW_SCENARIO(bombs24);

}  // namespace

int RunWindowBudgetScenario(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunScenario(argv[2]);
}
