#include "engine/line_output.h"

#include <chrono>
#include <utility>

#include "engine/engine_data.h"

namespace engine {

namespace {

void Append(Lines& list, std::string& line, bool clear) {
    if (clear) {
        list.push_back(std::move(line));
        line.clear();
    } else {
        list.push_back(line);
    }
}

}  // namespace

void EmitLine(int target, std::string& line, bool clear) {
    EngineData& d = Data();
    if (line == " ") line.clear();
    switch (target) {
        case kToOutput:
            if (d.PreviewRun) {
                Host().AddPreviewLine(line);
                if (clear) line.clear();
            } else {
                Append(d.OutputLines, line, clear);
            }
            break;
        case kToParsed:
            Append(d.ParsedLines, line, clear);
            d.ParsedIsMarker.push_back(false);
            break;
        case kToNoFormat:
            Append(d.NoFormatBlocks, line, clear);
            break;
        default:
            if (clear) line.clear();
            break;
    }
}

void EmitLineIfNotEmpty(int target, std::string& line) {
    if (!line.empty()) EmitLine(target, line, true);
}

void InitProgressBar(int bar, int maximum) {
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
