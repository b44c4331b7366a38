// The editor with a growing page: opening it (read, decoded, coloured) and formatting it from
// the window (the job, the result reloaded and coloured), for the page of REAL_PAGES_DIR
// (node-all.html) cut to a quarter and a half of it, whole, and taken twice (the argument
// counts eighths of it; the editor holds pages of up to 16 MB). Linear work shows as the same
// bytes per second at every size. Runs headless (offscreen) with the shipped data files.
//
// Beside them the tree job over the documentation tree REAL_PAGES_DIR/pgtree, formatted from
// the window (BM_WindowTree), against the same files formatted by `vornichtml -fa`, one process
// a file (BM_CommandLineTree); both without backups, on fresh copies of the tree.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "bench/qt_bench_main.h"
#include "bench/real_pages_folder.h"
#include "components/fly_over_button.h"
#include "engine/engine_data.h"
#include "engine/file_collection.h"
#include "formatter/main_window.h"
#include "formatter/message_box.h"
#include "platform/file_system.h"

namespace {

namespace fs = std::filesystem;

// A program folder of its own with the shipped styles, and the page n times over.
struct Workspace {
    fs::path dir = fs::temp_directory_path() / ("vornic_bench_" + std::to_string(::getpid()));
    std::string page;
    std::string bytes;

    bool Make(int eighths) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir, ec);
        const fs::path data = fs::read_symlink("/proc/self/exe", ec).parent_path();
        for (const char* item : {"styles", "trim.ini"})
            fs::copy(data / item, dir / item, fs::copy_options::recursive, ec);
        const std::string pages = bench_pages::Folder();
        std::string one;
        if (pages.empty() || !platform::ReadFileBytes(pages + "/node-all.html", one)) {
            return false;
        }
        bytes.clear();
        for (int i = 0; i < eighths / 8; ++i)
            bytes += one;
        bytes += one.substr(0, one.size() * static_cast<std::size_t>(eighths % 8) / 8);
        page = (dir / "page.htm").string();
        return platform::WriteFileAtomic(page, bytes, false);
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The main window on the program folder, shown and activated.
std::unique_ptr<formatter::TForm1> MakeForm(const fs::path& programDir,
                                            formatter::Messages& messages) {
    engine::ResetEngineData();
    messages.ScriptAnswers({});
    formatter::StartOptions options;
    options.programDir = QString::fromStdString(programDir.string());
    options.messages = &messages;
    auto form = std::make_unique<formatter::TForm1>(std::move(options));
    form->show();
    form->FormActivate();
    return form;
}

// The confirmation dialog of the next job is answered OK as soon as it is up.
void AnswerOkWhenAsked() {
    QTimer::singleShot(0, qApp, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(components::mrOk);
    });
}

// One benchmark over the page taken state.range(0) times: step runs once per iteration on the
// window (set is run once, untimed, before the iterations).
template <typename Set, typename Step>
void RunOnPage(benchmark::State& state, Set&& set, Step&& step) {
    Workspace w;
    if (!w.Make(static_cast<int>(state.range(0)))) {
        state.SkipWithError("REAL_PAGES_DIR is not set or node-all.html is missing");
        return;
    }
    formatter::Messages messages;
    auto form = MakeForm(w.dir, messages);
    set();
    for (auto _ : state)
        step(state, w, *form);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes.size()));
}

// A quarter of the page, half of it, all of it and twice it; two runs of each.
void PageSizes(benchmark::internal::Benchmark* b) {
    b->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(2);
}

// The yardstick: a text put into a bare editor of the window's size, and painted once; the bytes
// per second are those of the page.
void TimeBareSetPlainText(benchmark::State& state, const QString& text, std::size_t pageBytes) {
    QPlainTextEdit editor;
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.resize(1024, 700);
    editor.show();
    for (auto _ : state) {
        editor.setPlainText(text);
        QCoreApplication::processEvents();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pageBytes));
}

// The page put into the editor again, its job confirmed as soon as it is asked: what comes
// before a Format from the window.
void ReadyToFormat(const Workspace& w, formatter::TForm1& form) {
    platform::WriteFileAtomic(w.page, w.bytes, false);
    form.LoadSingleFile(QString::fromStdString(w.page));
    engine::Data().JobKind = engine::kSingleFile;
    form.SetButtonState();
    AnswerOkWhenAsked();
}

void BM_BareSetPlainText(benchmark::State& state) {
    Workspace w;
    if (!w.Make(static_cast<int>(state.range(0)))) {
        state.SkipWithError("REAL_PAGES_DIR is not set or node-all.html is missing");
        return;
    }
    TimeBareSetPlainText(state, QString::fromUtf8(w.bytes), w.bytes.size());
}
BENCHMARK(BM_BareSetPlainText)->Apply(PageSizes);

// The same for the text a Format from the window puts into the editor: the formatted page has
// more lines than the page (tags on lines of their own), and an editor's cost goes by lines.
void BM_BareSetPlainTextOfResult(benchmark::State& state) {
    Workspace w;
    if (!w.Make(static_cast<int>(state.range(0)))) {
        state.SkipWithError("REAL_PAGES_DIR is not set or node-all.html is missing");
        return;
    }
    std::string result;
    {
        formatter::Messages messages;
        auto form = MakeForm(w.dir, messages);
        engine::Data().Settings.DoCreateBackUps = false;
        ReadyToFormat(w, *form);
        form->BFormatClick();
        platform::ReadFileBytes(w.page, result);
    }
    TimeBareSetPlainText(state, QString::fromUtf8(result), w.bytes.size());
}
BENCHMARK(BM_BareSetPlainTextOfResult)->Apply(PageSizes);

void BM_EditorOpen(benchmark::State& state) {
    RunOnPage(
        state, [] {},
        [](benchmark::State&, const Workspace& w, formatter::TForm1& form) {
            form.LoadSingleFile(QString::fromStdString(w.page));
            QCoreApplication::processEvents();  // the first painting of the page
        });
}
BENCHMARK(BM_EditorOpen)->Apply(PageSizes);

void BM_WindowFormat(benchmark::State& state) {
    RunOnPage(
        state, [] { engine::Data().Settings.DoCreateBackUps = false; },
        [](benchmark::State& s, const Workspace& w, formatter::TForm1& form) {
            s.PauseTiming();
            ReadyToFormat(w, form);
            s.ResumeTiming();
            form.BFormatClick();
            QCoreApplication::processEvents();
        });
}
BENCHMARK(BM_WindowFormat)->Apply(PageSizes);

// A program folder with the shipped styles and the command-line program, and the tree's copy.
struct TreeWorkspace {
    fs::path dir = fs::temp_directory_path() / ("vornic_tree_bench_" + std::to_string(::getpid()));
    fs::path tree = dir / "pgtree";
    fs::path source;
    std::vector<std::string> files;

    bool Make() {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir, ec);
        const fs::path data = fs::read_symlink("/proc/self/exe", ec).parent_path();
        for (const char* item : {"styles", "trim.ini", "vornichtml"})
            fs::copy(data / item, dir / item, fs::copy_options::recursive, ec);
        const std::string pages = bench_pages::Folder();
        if (pages.empty()) return false;
        source = fs::path(pages) / "pgtree";
        return fs::is_directory(source, ec) && Fresh();
    }
    // The tree as fetched again, and its pages in the order a tree job takes them.
    bool Fresh() {
        std::error_code ec;
        fs::remove_all(tree, ec);
        fs::copy(source, tree, fs::copy_options::recursive, ec);
        if (ec) return false;
        engine::Data().JobFiles.clear();
        engine::CollectFilesRecursive(tree.string() + "/");
        files = engine::Data().JobFiles;
        return !files.empty();
    }
    ~TreeWorkspace() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_WindowTree(benchmark::State& state) {
    TreeWorkspace w;
    if (!w.Make()) {
        state.SkipWithError("REAL_PAGES_DIR is not set or pgtree/ is missing");
        return;
    }
    formatter::Messages messages;
    auto form = MakeForm(w.dir, messages);
    engine::Data().Settings.DoCreateBackUps = false;
    for (auto _ : state) {
        state.PauseTiming();
        w.Fresh();
        engine::EngineData& d = engine::Data();
        d.JobFiles = w.files;
        d.JobDir = w.tree.string() + "/";
        d.JobKind = engine::kDirTree;
        form->ResetJobDisplay();
        d.JobFiles = w.files;
        form->SetButtonState();
        AnswerOkWhenAsked();
        state.ResumeTiming();
        form->BFormatClick();
        QCoreApplication::processEvents();
    }
    state.counters["pages"] = static_cast<double>(w.files.size());
}
BENCHMARK(BM_WindowTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CommandLineTree(benchmark::State& state) {
    TreeWorkspace w;
    engine::ResetEngineData();
    if (!w.Make()) {
        state.SkipWithError("REAL_PAGES_DIR is not set or pgtree/ is missing");
        return;
    }
    const std::string program = (w.dir / "vornichtml").string();
    for (auto _ : state) {
        state.PauseTiming();
        w.Fresh();
        state.ResumeTiming();
        for (const std::string& file : w.files) {
            std::string a0 = program, a1 = "-fa", a2 = file;
            char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
            pid_t pid = 0;
            if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
                state.SkipWithError("vornichtml could not be started");
                return;
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    state.counters["pages"] = static_cast<double>(w.files.size());
}
BENCHMARK(BM_CommandLineTree)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks<QApplication>(argc, argv);
}
