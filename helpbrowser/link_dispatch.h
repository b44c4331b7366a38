#pragma once
// What a click on a link does before the viewer follows it (HotSpotTargetClick): mail and web
// addresses go to the desktop, sound files are played, music and video files and programs are
// handed to other programs; everything else is a page the viewer loads itself.

#include <functional>
#include <string>
#include <vector>

#include "helpbrowser/launcher.h"

namespace helpbrowser {

enum class LinkKind {
    Address,      // mailto:, http:, https: - the desktop's default handler
    OtherScheme,  // any other scheme (ftp:, news:, ...) - left to the viewer
    Sound,        // .WAV - played in the background
    Program,      // .EXE - started after the user agrees, when it is an executable file
    Media,        // .MID, .AVI - the desktop's default handler
    Page,         // anything else - left to the viewer
};

struct LinkAction {
    LinkKind kind = LinkKind::Page;
    std::string url;     // the link as clicked
    std::string file;    // local links: the expanded file name (parameters removed)
    std::string params;  // local links: the text after the first blank, else after the first "?"
};

// The viewer's expansion of a link name into a full file name (TFrameViewer::ExpandName).
using ExpandNameFn = std::function<std::string(const std::string&)>;

// Sorts the link without doing anything.
LinkAction ClassifyLink(const std::string& url, const ExpandNameFn& expand_name);

struct LinkOutcome {
    bool handled = false;   // true: the viewer must not follow the link
    bool show_url = false;  // true: the link goes into the address field (Edit2)
    std::string error;      // not empty: tell the user (the start or open failed)
};

// Carries the action out through the launcher. A program link starts only an existing
// executable file, never through a shell, and only after the launcher's confirmation; the
// parameters become its arguments (split at blanks, double quotes group).
LinkOutcome DispatchLink(const LinkAction& action, Launcher& launcher);

// Both steps: what HotSpotTargetClick does with a clicked URL.
LinkOutcome HotSpotTargetClick(const std::string& url, const ExpandNameFn& expand_name,
                               Launcher& launcher);

// The status line while the mouse is over a link (HotSpotTargetChange).
std::string HotSpotStatusText(const std::string& target, const std::string& url);

// True for a regular file (or a link to one) that the user may execute.
bool IsExecutableFile(const std::string& path);

// Splits program parameters at blanks; double quotes group blanks into one argument.
std::vector<std::string> SplitParameters(const std::string& params);

}  // namespace helpbrowser
