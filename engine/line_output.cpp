#include "engine/line_output.h"

#include <chrono>
#include <ranges>
#include <utility>

#include "engine/engine_data.h"

namespace engine {

namespace {

// Lines this short live inside the string itself and need no kept memory.
constexpr std::size_t kSmallLine = std::string().capacity();
// Larger strings are not kept: a huge line must not stay allocated for a short one.
constexpr std::size_t kMaxSpareCapacity = 1024;

void Append(Lines& list, Lines& spare, std::string_view line) {
    if (line.size() <= kSmallLine || spare.empty()) {
        list.emplace_back(line);
        return;
    }
    list.push_back(std::move(spare.back()));
    spare.pop_back();
    list.back().assign(line);
}

void AppendTo(EngineData& d, int target, std::string_view line) {
    if (line == " ") line = {};
    switch (target) {
        case kToOutput:
            if (d.PreviewRun) {
                Host().AddPreviewLine(std::string(line));
            } else {
                Append(d.OutputLines, d.SpareLines, line);
            }
            break;
        case kToParsed:
            Append(d.ParsedLines, d.SpareLines, line);
            d.ParsedIsMarker.push_back(false);
            break;
        case kToNoFormat:
            Append(d.NoFormatBlocks, d.SpareLines, line);
            break;
        default:
            break;
    }
}

}  // namespace

void EmitLine(int target, std::string& line, bool clear) {
    if (line == " ") line.clear();
    EngineData& d = Data();
    // A long line that is given up anyway is moved rather than copied.
    Lines* list = target == kToOutput && !d.PreviewRun ? &d.OutputLines
                  : target == kToParsed                ? &d.ParsedLines
                  : target == kToNoFormat              ? &d.NoFormatBlocks
                                                       : nullptr;
    if (clear && list != nullptr && line.size() > kMaxSpareCapacity) {
        list->push_back(std::move(line));
        if (target == kToParsed) d.ParsedIsMarker.push_back(false);
    } else {
        AppendTo(d, target, line);
    }
    if (clear) line.clear();
}

void EmitLineText(int target, std::string_view line) {
    AppendTo(Data(), target, line);
}

void ReleaseSpareLines() {
    Data().SpareLines.clear();
}

void RecycleLines(Lines& list) {
    Lines& spare = Data().SpareLines;
    if (&list == &spare) return;
    // Backwards, so that the lines handed out first are those that came first.
    for (std::string& line : std::views::reverse(list)) {
        const std::size_t capacity = line.capacity();
        if (capacity > kSmallLine && capacity <= kMaxSpareCapacity) {
            line.clear();
            spare.push_back(std::move(line));
        }
    }
    list.clear();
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
