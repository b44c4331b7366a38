#pragma once
// The formatter's command line: "vornichtml page.htm" opens the page in the editor;
// "vornichtml -LETTERS page.htm" runs a job on it at start. Letters (any case, any order):
// C compress, F format, T trim (after C or F: a second pass without backups), A unattended
// (no confirmation, messages to stderr, the program ends after the run), B make backups.

#include <string>
#include <vector>

#include "formatter/batch_driver.h"

namespace formatter {

// Exit statuses of an unattended (A) run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitJobFailed = 1;  // the file was not processed or written, or an error
inline constexpr int kExitRefused = 2;    // the command line itself was refused

struct CommandLine {
    std::string Path;      // the file, absolute and cleaned
    std::string Switches;  // the switch word upper-cased with its "-", empty when none
};

// What ParseCommandLine made of the arguments.
struct ParseOutcome {
    // The line asked for an unattended run (A) but was refused: the program must end with
    // kExitRefused after reporting why on stderr, not wait with a window nobody asked for.
    bool refusedUnattended = false;
    std::string reason;  // why the line was refused (empty when accepted or simply absent)
};

// No command-line run: Data().CmdLineState kNone, Data().RunMode 0, path and switches empty.
void ClearCommandLine(CommandLine& line);

using Arguments = std::vector<std::string>;

// The first argument is a switch word with the letter A (and not the only argument naming a
// page): the run is unattended.
bool AsksUnattended(const Arguments& arguments);

// Reads the arguments (without the program name), as the bytes they were given in. Sets
// Data().CmdLineState (kRun, or kUnattended with the letter A) and Data().RunMode; a malformed line
// leaves no command-line run.
ParseOutcome ParseCommandLine(const Arguments& arguments, CommandLine& line);

// The path made absolute and cleaned ("." and ".." resolved by name, no links followed).
std::string ExpandLongPath(const std::string& path);

// What a command-line run needs from the main window.
class CommandLineView {
  public:
    virtual ~CommandLineView() = default;
    virtual void ShowHtmlPage() = 0;
    // Loads the command-line file into the editor (the file selection's command-line path).
    // False when it could not be loaded.
    virtual bool LoadCommandLineFile(const std::string& path) = 0;
    // Runs the batch driver on the loaded file and enables the button panel again.
    virtual JobResult RunJob() = 0;
    // Focuses the editor and saves its text to the snapshot.
    virtual void FocusEditorAndSnapshot() = 0;
    // Ends the program with the status once control returns to the event loop.
    virtual void EndProgram(int exitStatus) = 0;
};

// Runs the job of an accepted command line (Data().CmdLineState not kNone). Answers the exit
// status of the run (kExitOk when every pass processed and wrote the file); with the letter A
// the view has been asked to end the program with it.
int RunCommandLineJob(const CommandLine& line, CommandLineView& view);

}  // namespace formatter
