#include "formatter/unattended_run.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <ostream>

#include "engine/engine_data.h"
#include "engine/engine_host.h"
#include "engine/file_collection.h"
#include "engine/line_files.h"
#include "engine/settings_storage.h"
#include "engine/text_routines.h"
#include "formatter/batch_driver.h"
#include "formatter/writable_folder.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"

namespace formatter {

namespace {

using engine::Data;

// Line breaks of a message as one "\n" each, the way a terminal shows them.
std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The window of an unattended run that has none: messages go to stderr (questions take their
// default answer), the editor and the protocol show nothing, and the end of the program is
// remembered with its status.
class WindowlessRun : public engine::EngineHost, public BatchView, public CommandLineView {
  public:
    explicit WindowlessRun(std::ostream& errors) : errors_(errors) {}

    void Say(const char* kind, const std::string& text) {
        errors_ << "Vornic HTML - " << kind << ": " << TerminalText(text) << std::endl;
    }
    bool Ending() const { return ending_; }
    int EndStatus() const { return endStatus_; }

    // --- EngineHost -------------------------------------------------------------------------
    void ShowMessage(const std::string& text, int kind) override {
        Say(kind == 1 ? "Error" : "Information", text);
    }
    int Confirm(const std::string& text, bool) override {
        Say("Question", text);
        return engine::kConfirmYes;
    }
    // Also CommandLineView's end after the run: a program already ending (no style, disk
    // full) keeps the status it was given first.
    void EndProgram(int exitStatus) override {
        if (ending_) return;
        ending_ = true;
        endStatus_ = exitStatus;
    }

    // --- BatchView --------------------------------------------------------------------------
    bool ConfirmRun() override { return true; }
    void AppendProtocol(const std::string& text) override {
        for (std::string& line : ProtocolLinesOf(text))
            protocol_.push_back(std::move(line));
    }
    engine::Lines ProtocolLines() const override { return protocol_; }
    void PanelState(bool) override {}
    void ClearEditor() override {}
    bool LoadEditor(const std::string&) override { return true; }
    void SetEditorModified(bool) override {}
    void AppendStatusLine(const std::string&) override {}
    void SetButtonState() override {}
    std::string DateTimeText() const override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
        return text;
    }
    bool ProgramEnding() const override { return ending_; }

    // --- CommandLineView --------------------------------------------------------------------
    void ShowHtmlPage() override {}
    // What the window does to show the file: it becomes the job's file and its folder is kept
    // as the last one used. The snapshot that the window writes of the loaded page is written
    // at the end of the run (WriteSnapshotOfPage), and only when no pass wrote its own.
    bool LoadCommandLineFile(const std::string& path) override {
        engine::EngineData& d = Data();
        d.JobFiles.clear();
        d.CurrentFile = path;
        d.JobDir = engine::EnsureTrailingSlash(std::filesystem::path(path).parent_path().string());
        if (platform::IsReadable(path)) {
            loaded_ = path;
        } else {
            ShowMessage("The file could not be read:\r\n" + path, 1);
            d.CurrentFile.clear();
        }
        engine::ProgramIni().WriteString("PATHS", "Multi", d.JobDir);
        return true;
    }
    JobResult RunJob() override {
        const JobResult result = LetsGo(*this);
        snapshotWritten_ |= result.written > 0;
        return result;
    }
    void FocusEditorAndSnapshot() override {}

    // The snapshot of the page as the window loaded it (its text with its line ends made
    // alike), when the run wrote none: the page is as it was loaded then.
    void WriteSnapshotOfPage() {
        std::string bytes;
        if (snapshotWritten_ || loaded_.empty() || !platform::ReadFileBytes(loaded_, bytes)) return;
        const std::string text = engine::WithLineEnds(bytes, engine::FirstLineEndOf(bytes));
        platform::WriteFileAtomic(SnapshotPath(), text, false);
    }

  private:
    std::ostream& errors_;
    engine::Lines protocol_;
    std::string loaded_;  // the page the run loaded
    bool snapshotWritten_ = false;
    bool ending_ = false;
    int endStatus_ = kExitOk;
};

// Puts the engine's host back however the run ends.
class HostScope {
  public:
    explicit HostScope(engine::EngineHost& host) { engine::SetHost(&host); }
    ~HostScope() { engine::SetHost(nullptr); }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;
};

int RunJobOf(const std::string& programDir, const Arguments& arguments, WindowlessRun& run,
             std::ostream& errors) {
    engine::EngineData& d = Data();
    // Settings, styles, work files and the report go where the user may write.
    std::string folderError;
    d.ProgramDir = WritableProgramFolder(engine::EnsureTrailingSlash(programDir), folderError);
    d.StylesDir = d.ProgramDir + "styles/";
    engine::RemoveStaleTemporaries();
    if (!folderError.empty()) run.ShowMessage(folderError, 1);
    engine::ReadProgramSettings();
    CommandLine line;
    const ParseOutcome outcome = ParseCommandLine(arguments, line);
    if (d.CmdLineState != engine::CmdLineStates::kUnattended) {
        std::string reason = TerminalText(outcome.reason);
        for (char& c : reason)
            if (c == '\n') c = ' ';
        errors << "vornichtml: command line refused: " << reason << std::endl;
        return kExitRefused;
    }
    engine::ReadTrimTags(d.ProgramDir);
    // The whole run is one turn on the page and on the working files: both passes, and the
    // snapshot written at the end.
    const PageTurn turn = TakeTurnOn(line.Path, [&run, &line] {
        run.Say("Information", "Waiting for another run on " + line.Path + " to end.");
    });
    if (!turn.ready) return kExitJobFailed;
    const int status = RunCommandLineJob(line, run);
    run.WriteSnapshotOfPage();
    return run.Ending() ? run.EndStatus() : status;
}

}  // namespace

int RunUnattended(const std::string& programDir, const Arguments& arguments, std::ostream& errors) {
    WindowlessRun run(errors);
    HostScope scope(run);
    int status = kExitJobFailed;
    const auto report = [&run](const std::string& what) {
        run.Say("Error", "An internal error stopped this action:\n" + what);
    };
    try {
        status = RunJobOf(programDir, arguments, run, errors);
    } catch (const std::exception& error) {
        report(error.what());
    } catch (...) {
        report("unknown error");
    }
    // The settings are written as the window writes them when it closes.
    try {
        if (!engine::WriteProgramSettings()) {
            run.Say("Error",
                    "The settings could not be written to:\n" + Data().ProgramDir + "prg.ini");
            if (status == kExitOk) status = kExitJobFailed;
        }
    } catch (const std::exception& error) {
        report(error.what());
        if (status == kExitOk) status = kExitJobFailed;
    }
    return status;
}

std::string ProgramFolder(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(fs::path(argv0 != nullptr ? argv0 : ""), ec);
    return exe.parent_path().string();
}

bool DisplayAvailable() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string chosen = platform != nullptr ? platform : "";
    // The first platform named (a list may follow after ";", options after ":").
    const std::string name = chosen.substr(0, chosen.find_first_of(":;"));
    if (name.empty() || name == "xcb") return set("DISPLAY") || set("WAYLAND_DISPLAY");
    if (name.starts_with("wayland")) return set("WAYLAND_DISPLAY");
    return true;
}

std::string NoDisplayMessage() {
    return "vornichtml: there is no display to show the window on. Add the letter A to the "
           "switches for a run without a window (for example: vornichtml -fa page.htm), or "
           "start a display.";
}

}  // namespace formatter
