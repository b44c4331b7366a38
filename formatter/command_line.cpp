/*
 * Turns the program's arguments into a CommandLine plus the engine's command-line state, then
 * carries out what they ask through a CommandLineView. ParseCommandLine must run first: it sets
 * Data().CmdLineState and RunMode, which RunCommandLineJob and the batch driver read, and any
 * refusal clears both through ClearCommandLine. With switches, RunPasses runs the chosen mode and,
 * for T given with C or F, a second trim pass on the same file. An unattended run then asks the
 * view to end the program with the exit status.
 */
#include "formatter/command_line.h"

#include <filesystem>

#include "engine/engine_data.h"
#include "engine/file_collection.h"
#include "engine/text_routines.h"

namespace formatter {

namespace {

using engine::Data;

constexpr const char* kUsage = "Usage: vornichtml [-CFTAB] page.htm";

// Callers pass the upper-cased switch word, so letters typed in lower case are found too.
bool Has(const std::string& switches, char letter) {
    return switches.find(letter) != std::string::npos;
}

// refusedUnattended is judged from the raw arguments, so a refused line that asked for A still
// ends the program even though the line itself is cleared.
ParseOutcome Refuse(const Arguments& arguments, CommandLine& line, const std::string& why) {
    ClearCommandLine(line);
    ParseOutcome outcome;
    outcome.refusedUnattended = AsksUnattended(arguments);
    outcome.reason = why + "\r\n" + kUsage;
    return outcome;
}

// Puts DoCreateBackUps back as it was when the run ends, however it ends.
class KeepBackupSetting {
  public:
    KeepBackupSetting() : kept_(Data().Settings.DoCreateBackUps) {}
    ~KeepBackupSetting() { Data().Settings.DoCreateBackUps = kept_; }
    KeepBackupSetting(const KeepBackupSetting&) = delete;
    KeepBackupSetting& operator=(const KeepBackupSetting&) = delete;

  private:
    bool kept_;
};

// Both passes of a command line with switches; true when each processed and wrote the file.
bool RunPasses(const CommandLine& line, CommandLineView& view) {
    engine::EngineData& d = Data();
    KeepBackupSetting keep;
    // B alone decides backups for this run, whatever the saved setting says; KeepBackupSetting
    // puts it back afterwards.
    d.Settings.DoCreateBackUps = Has(line.Switches, 'B');
    if (!view.LoadCommandLineFile(line.Path)) return false;
    // With T alone the mode is already kTrim, so no second pass follows and TrimFollows stays
    // false.
    d.TrimFollows = Has(line.Switches, 'T') && d.RunMode != engine::kTrim;
    const JobResult first = view.RunJob();
    d.TrimFollows = false;
    if (!Has(line.Switches, 'T') || d.RunMode == engine::kTrim) return first.Succeeded();
    // The trim pass follows unless the first pass failed on the file or the program ends; a
    // first pass the user declined still offers the trim pass.
    if (first.status != JobStatus::kDone && first.status != JobStatus::kCancelled) return false;
    // A failed file in the first pass leaves the trim pass out.
    if (first.failed > 0) return false;
    d.RunMode = engine::kTrim;
    // The trim pass makes no backup of its own, whatever B said.
    d.Settings.DoCreateBackUps = false;
    // Example: a declined first pass (kCancelled) still lets the trim pass run, but the result is
    // false because the first pass did not succeed.
    return view.RunJob().Succeeded() && first.Succeeded();
}

}  // namespace

void ClearCommandLine(CommandLine& line) {
    Data().CmdLineState = engine::CmdLineStates::kNone;
    Data().RunMode = engine::kRunNone;
    line = CommandLine{};
}

bool AsksUnattended(const Arguments& arguments) {
    if (arguments.empty() || !arguments.front().starts_with('-') ||
        !Has(engine::UpperCaseText(arguments.front()), 'A'))
        return false;
    // A single argument is the page to open, even one named like a switch word.
    std::error_code ec;
    // Example: "-a" given alone as the name of an existing file is a page and gives false; "-a
    // page.htm" gives true.
    return arguments.size() > 1 || !std::filesystem::is_regular_file(arguments.front(), ec);
}

std::string ExpandLongPath(const std::string& path) {
    if (path.empty()) return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    // When the path cannot be made absolute, it is cleaned as given.
    if (ec) absolute = fs::path(path);
    std::string clean = absolute.lexically_normal().string();
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    return clean;
}

ParseOutcome ParseCommandLine(const Arguments& arguments, CommandLine& line) {
    ClearCommandLine(line);
    if (arguments.empty()) return {};
    if (arguments.size() > 2) return Refuse(arguments, line, "Too many parameters.");
    engine::EngineData& d = Data();
    d.CmdLineState = engine::CmdLineStates::kRun;
    // The page is always the last argument, so a single argument is the page.
    line.Path = ExpandLongPath(arguments.back());
    if (const std::string why = engine::WhyNotAcceptedHtmlFile(line.Path); !why.empty())
        return Refuse(arguments, line, "Cannot process " + line.Path + ": " + why);
    // A single argument opens the page without a job; CmdLineState stays kRun and RunMode
    // kRunNone.
    if (arguments.size() == 1) return {};
    if (!arguments.front().starts_with('-'))
        return Refuse(arguments, line, "The first parameter must be a switch word (\"-...\").");
    line.Switches = engine::UpperCaseText(arguments.front());
    const bool compress = Has(line.Switches, 'C');
    const bool format = Has(line.Switches, 'F');
    if (compress && format) return Refuse(arguments, line, "C and F cannot be given together.");
    // C or F sets the mode; T is the mode only without them, else it asks for the trim pass.
    if (compress) {
        d.RunMode = engine::kCompress;
    } else if (format) {
        d.RunMode = engine::kFormat;
    } else if (Has(line.Switches, 'T')) {
        d.RunMode = engine::kTrim;
    } else {
        return Refuse(arguments, line, "No mode letter (C, F or T) in the switches.");
    }
    if (Has(line.Switches, 'A')) d.CmdLineState = engine::CmdLineStates::kUnattended;
    return {};
}

int RunCommandLineJob(const CommandLine& line, CommandLineView& view) {
    engine::EngineData& d = Data();
    view.ShowHtmlPage();
    d.JobKind = engine::kSingleFile;
    // Without switches the page is only opened, and whether it loaded decides the status.
    if (line.Switches.empty()) {
        const bool loaded = view.LoadCommandLineFile(line.Path);
        view.FocusEditorAndSnapshot();
        return loaded ? kExitOk : kExitJobFailed;
    }
    const bool unattended = d.CmdLineState == engine::CmdLineStates::kUnattended;
    const int status = RunPasses(line, view) ? kExitOk : kExitJobFailed;
    if (unattended) {
        view.EndProgram(status);
    } else {
        view.FocusEditorAndSnapshot();
    }
    return status;
}

}  // namespace formatter
