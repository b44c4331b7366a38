/*
 * Sends engine lines to the output, parsed or no-format list chosen by the target, or to the
 * host's preview box when a preview run gives the output no list, and passes progress, status and
 * message-pump calls on to the host with preview and partial runs kept quiet. Every emit call goes
 * through AppendTo, which turns a lone blank into an empty line and adds a false ParsedIsMarker
 * entry for each parsed line it appends.
 */
#include "engine/line_output.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>

#include "engine/engine_data.h"

namespace engine {

namespace {

// asWritten keeps a line of exactly one blank; a target with no list and not kToOutput drops the
// line.
void AppendTo(EngineData& d, int target, std::string_view line, bool asWritten = false) {
    if (line == " " && !asWritten) line = {};
    LineList* list = ListOf(d, target);
    if (list == nullptr) {
        if (target == kToOutput) Host().AddPreviewLine(std::string(line));
        return;
    }
    list->push_back(line);
    // Keeps ParsedIsMarker in step with ParsedLines, one entry for each line appended here.
    if (target == kToParsed) d.ParsedIsMarker.push_back(false);
}

}  // namespace

LineList* ListOf(EngineData& d, int target) {
    switch (target) {
        case kToOutput:
            return d.PreviewRun ? nullptr : &d.OutputLines;
        case kToParsed:
            return &d.ParsedLines;
        case kToNoFormat:
            return &d.NoFormatBlocks;
        default:
            return nullptr;
    }
}

void EmitLine(int target, std::string& line, bool clear) {
    // Also empties the caller's string when it is one blank, even with clear false.
    if (line == " ") line.clear();
    AppendTo(Data(), target, line);
    if (clear) line.clear();
}

void EmitLineText(int target, std::string_view line) {
    AppendTo(Data(), target, line);
}

void EmitBlockLine(int target, std::string_view line) {
    AppendTo(Data(), target, line, true);
}

void EmitLineIfNotEmpty(int target, std::string& line) {
    if (!line.empty()) EmitLine(target, line, true);
}

int ProgressValue(std::size_t n) {
    // Values above INT_MAX become INT_MAX rather than wrapping negative.
    return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
}

void InitProgressBar(int bar, int maximum) {
    // Only bars 0 and 1 exist; other numbers are ignored.
    if (bar != 0 && bar != 1) return;
    Host().InitProgressBar(bar, maximum);
}

void SetProgressPos(int bar, int position) {
    if (bar != 0 && bar != 1) return;
    if (Data().PreviewRun) return;
    Host().SetProgressPos(bar, position);
}

void ShowStatusLine(const std::string& text) {
    if (Data().PreviewRun) return;
    Host().ShowStatusLine(text);
}

void ShowRunStatus(const std::string& text) {
    if (Data().PartialRun) return;
    ShowStatusLine(text);
}

void PumpMessages() {
    using Clock = std::chrono::steady_clock;
    // Shared by all callers, so the throttle counts every call in the program.
    static unsigned calls = 0;
    static Clock::time_point last = Clock::now();
    // Reading the clock is not free: look at it only every 256 calls.
    if ((++calls & 0xFFu) != 0) return;
    const auto now = Clock::now();
    if (now - last < std::chrono::milliseconds(20)) return;
    last = now;
    Host().ProcessMessages();
}

}  // namespace engine
