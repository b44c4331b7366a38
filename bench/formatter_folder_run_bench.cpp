// One unattended run (`vornichtml -fa page.htm`) on an 80-byte page alone in its folder and in
// a folder of 50,000 other files: the CPU time of the program (user and system, as the system
// counts it for the ended process) must not grow with the folder. A temporary file that a
// killed run left for the page is put beside it before every run; the counter stale_left
// tells how many of them a run did not remove (0 expected).
//
//   build/bin/formatter_bench --benchmark_filter=FolderRun
//
// VORNICHTML_PROGRAM names another build of the program to time instead of the one beside
// the benchmark.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/file_system.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPage =
    "<html><head><title>t</title></head><body><p>one two</p></body></html>\n";

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A program folder with the shipped styles, and the page's folder with the other files.
struct FolderWorkspace {
    fs::path dir =
        fs::temp_directory_path() / ("vornic_folder_bench_" + std::to_string(::getpid()));
    fs::path program = dir / "program" / "vornichtml";
    fs::path page = dir / "site" / "page.htm";

    bool Make(long others) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(program.parent_path(), ec);
        fs::create_directories(page.parent_path(), ec);
        const fs::path data = fs::read_symlink("/proc/self/exe", ec).parent_path();
        const char* other = std::getenv("VORNICHTML_PROGRAM");
        for (const char* item : {"styles", "trim.ini"})
            fs::copy(data / item, program.parent_path() / item, fs::copy_options::recursive, ec);
        fs::copy(other != nullptr ? fs::path(other) : data / "vornichtml", program, ec);
        for (long i = 0; i < others; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "file%06ld.htm", i);
            WriteText(page.parent_path() / name, "");
        }
        return !ec && fs::exists(program);
    }
    ~FolderWorkspace() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Runs the program once; answers its CPU seconds, negative when it failed.
double RunOnce(const FolderWorkspace& w) {
    std::string a0 = w.program.string(), a1 = "-fa", a2 = w.page.string();
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_FolderRun(benchmark::State& state) {
    FolderWorkspace w;
    if (!w.Make(state.range(0))) {
        state.SkipWithError("the workspace could not be made");
        return;
    }
    const std::string stale = platform::TemporaryNameOf(w.page.string());
    long staleLeft = 0;
    for (auto _ : state) {
        WriteText(w.page, kPage);
        WriteText(stale, "left by a killed run");
        const double seconds = RunOnce(w);
        if (seconds < 0) {
            state.SkipWithError("vornichtml failed");
            return;
        }
        state.SetIterationTime(seconds);
        staleLeft += fs::exists(stale) ? 1 : 0;
    }
    state.counters["stale_left"] = static_cast<double>(staleLeft);
}
BENCHMARK(BM_FolderRun)
    ->Arg(0)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace
