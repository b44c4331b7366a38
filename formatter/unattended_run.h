#pragma once
// An unattended command-line run (a switch word with the letter A) without any window: the
// engine reports to a quiet host that writes every message to stderr, and the job goes through
// the same batch driver as in the window (backups, work files, the snapshot, the output).
// No widget, no editor and no display connection are made, so it runs where no display is.

#include <iosfwd>
#include <string>

#include "formatter/command_line.h"

namespace formatter {

// Runs the command line as the main window would for an unattended run: program settings,
// command line, style and trim list, the job, and prg.ini written at the end. programDir is
// the program's folder (with or without its trailing "/"). Answers the exit status: kExitOk,
// kExitJobFailed (also after any other error, such as prg.ini that cannot be written),
// kExitRefused, or engine::kExitDiskFull. Never throws; every message goes to errors.
int RunUnattended(const std::string& programDir, const Arguments& arguments, std::ostream& errors);

// The window program that vornichtml starts for every run that is not unattended; it lies
// beside vornichtml.
inline constexpr const char* kWindowProgram = "vornichtml_window";

// The folder of the running program file (links resolved), where its data files lie.
std::string ProgramFolder(const char* argv0);

// Whether a window can be shown: a display named in the environment, or a Qt platform chosen
// explicitly (offscreen, vnc and the like; "xcb" and "wayland" still need their display).
bool DisplayAvailable();

// The message for a run that needs a window where there is no display.
std::string NoDisplayMessage();

}  // namespace formatter
