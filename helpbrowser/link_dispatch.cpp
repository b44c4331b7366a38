/*
 * Sorts a clicked link and carries it out. ClassifyLink separates schemes from local names,
 * expands a local name and picks its kind from the extension. DispatchLink maps each kind to one
 * launcher call and turns a failed call into an error text. A program link must pass
 * IsExecutableFile and the launcher's confirmation before the arguments from SplitParameters reach
 * StartProgram.
 */
#include "helpbrowser/link_dispatch.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/ini_file.h"

namespace helpbrowser {

namespace {

constexpr std::size_t kMaxLocalName = 255;

// The lower-cased extension with its dot, at most five characters ("" without one).
std::string ExtensionKey(const std::string& file) {
    // This finds the last dot or slash. When a slash comes last, the dot belongs to a folder and
    // there is no extension: "Song.WAV" gives ".wav", "a.b/readme" gives "".
    const std::size_t dot = file.find_last_of("./");
    if (dot == std::string::npos || file[dot] != '.') return {};
    return platform::AsciiFold(file.substr(dot, 5));
}

LinkKind KindOfExtension(const std::string& ext) {
    if (ext == ".wav") return LinkKind::Sound;
    if (ext == ".exe") return LinkKind::Program;
    if (ext == ".mid" || ext == ".avi") return LinkKind::Media;
    return LinkKind::Page;
}

}  // namespace

LinkAction ClassifyLink(const std::string& url, const ExpandNameFn& expand_name) {
    LinkAction action;
    action.url = url;
    const std::string folded = platform::AsciiFold(url);
    const std::size_t colon = url.find(':');
    // A colon further in than a drive letter's ("c:") starts a scheme; "file:" names are local.
    if (colon != std::string::npos && colon >= 2 && folded.find("file:") == std::string::npos) {
        const std::string scheme = folded.substr(0, colon);
        action.kind = scheme == "mailto" || scheme == "http" || scheme == "https"
                          ? LinkKind::Address
                          : LinkKind::OtherScheme;
        return action;
    }
    // Local names are cut to 255 bytes first. A blank wins over a "?" wherever each stands:
    // "run.exe -a b" gives file "run.exe" and params "-a b", and "a?b c" gives file "a?b".
    std::string name = url.substr(0, kMaxLocalName);
    std::size_t split = name.find(' ');
    if (split == std::string::npos) split = name.find('?');
    if (split != std::string::npos) {
        action.params = name.substr(split + 1);
        name.erase(split);
    }
    // Without an expansion function the name is used as it stands; the kind comes from the
    // expanded name.
    action.file = expand_name ? expand_name(name) : name;
    action.kind = KindOfExtension(ExtensionKey(action.file));
    return action;
}

LinkOutcome DispatchLink(const LinkAction& action, Launcher& launcher) {
    LinkOutcome outcome;
    // Page and OtherScheme are left to the viewer; every other kind, including a program that is
    // refused or declined, keeps the viewer from following the link.
    outcome.handled = action.kind != LinkKind::Page && action.kind != LinkKind::OtherScheme;
    outcome.show_url = action.kind != LinkKind::Address;
    // This stays true for kinds that make no call and for a declined program, so those give no
    // error.
    bool done = true;
    switch (action.kind) {
        case LinkKind::Address:
            done = launcher.OpenAddress(action.url);
            break;
        case LinkKind::Sound:
            done = launcher.PlaySound(action.file);
            break;
        case LinkKind::Media:
            done = launcher.OpenMedia(action.file);
            break;
        case LinkKind::Program: {
            if (!IsExecutableFile(action.file)) {
                outcome.error = "\"" + action.file + "\" is not a program that can be started.";
                return outcome;
            }
            const std::vector<std::string> arguments = SplitParameters(action.params);
            if (launcher.ConfirmProgramStart(action.file, arguments))
                done = launcher.StartProgram(action.file, arguments);
            break;
        }
        case LinkKind::OtherScheme:
        case LinkKind::Page:
            break;
    }
    if (!done) {
        const std::string& what = action.kind == LinkKind::Address ? action.url : action.file;
        outcome.error = "Cannot open \"" + what + "\".";
    }
    return outcome;
}

LinkOutcome HotSpotTargetClick(const std::string& url, const ExpandNameFn& expand_name,
                               Launcher& launcher) {
    return DispatchLink(ClassifyLink(url, expand_name), launcher);
}

std::string HotSpotStatusText(const std::string& target, const std::string& url) {
    if (url.empty()) return {};
    if (target.empty()) return "URL: " + url;
    return "Target: " + target + "  URL: " + url;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> SplitParameters(const std::string& params) {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    bool any = false;  // an argument has begun (keeps "" as an empty argument)
    // For example, a "b c" "" gives "a", "b c" and "". Runs of blanks give no empty arguments, and
    // an unclosed quote runs to the end.
    for (const char c : params) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) arguments.push_back(current);
    return arguments;
}

}  // namespace helpbrowser
