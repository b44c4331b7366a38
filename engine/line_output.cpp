#include "engine/line_output.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>

#include "engine/engine_data.h"

namespace engine {

namespace {

// Lines this short are held inside the string itself.
const std::size_t kSmallLine = std::string().capacity();
// Strings of larger capacity are not handed out again: a huge line must not keep its memory
// for a short one.
constexpr std::size_t kMaxSpareCapacity = 1024;

Lines* ListOf(EngineData& d, int target) {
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

EngineData::SpareLineList& SpareOf(EngineData& d, int target) {
    return d.SpareLines[static_cast<std::size_t>(target - 1)];
}

// The spare line of the next row, when there is one small enough to be handed out.
std::string* TakeSpare(EngineData::SpareLineList& spare) {
    if (spare.next >= spare.lines.size()) return nullptr;
    std::string& candidate = spare.lines[spare.next++];
    return candidate.capacity() <= kMaxSpareCapacity ? &candidate : nullptr;
}

// Appends the line to the list in the string of the spare line of its row, or by moving
// owned (a string that is given up) when that saves copying a long line.
void Append(Lines& list, EngineData::SpareLineList& spare, std::string_view line,
            std::string* owned) {
    std::string* reuse = TakeSpare(spare);
    if (owned != nullptr && owned->size() > kMaxSpareCapacity) {
        list.push_back(std::move(*owned));
    } else if (reuse != nullptr && reuse->capacity() >= line.size() && line.size() > kSmallLine) {
        reuse->assign(line);
        list.push_back(std::move(*reuse));
    } else {
        list.emplace_back(line);
    }
}

void AppendTo(EngineData& d, int target, std::string_view line, std::string* owned) {
    if (line == " ") line = {};
    Lines* list = ListOf(d, target);
    if (list == nullptr) {
        if (target == kToOutput) Host().AddPreviewLine(std::string(line));
        return;
    }
    Append(*list, SpareOf(d, target), line, owned);
    if (target == kToParsed) d.ParsedIsMarker.push_back(false);
}

}  // namespace

void EmitLine(int target, std::string& line, bool clear) {
    if (line == " ") line.clear();
    AppendTo(Data(), target, line, clear ? &line : nullptr);
    if (clear) line.clear();
}

void EmitLineText(int target, std::string_view line) {
    AppendTo(Data(), target, line, nullptr);
}

std::string* NewLine(EngineData& d, int target) {
    Lines* list = ListOf(d, target);
    if (list == nullptr) return nullptr;
    std::string* line = nullptr;
    if (std::string* spare = TakeSpare(SpareOf(d, target))) {
        line = &list->emplace_back(std::move(*spare));
        line->clear();
    } else {
        line = &list->emplace_back();
    }
    if (target == kToParsed) d.ParsedIsMarker.push_back(false);
    return line;
}

void RecycleLines(int target) {
    EngineData& d = Data();
    Lines* list = target == kToOutput ? &d.OutputLines : ListOf(d, target);
    if (list == nullptr) return;
    EngineData::SpareLineList& spare = SpareOf(d, target);
    spare.lines.swap(*list);
    spare.next = 0;
    list->clear();  // the spare lines of the time before
}

void ReleaseSpareLines(int target) {
    if (target < kToOutput || target > kToNoFormat) return;
    EngineData::SpareLineList& spare = SpareOf(Data(), target);
    spare.lines.clear();
    spare.next = 0;
}

void EmitLineIfNotEmpty(int target, std::string& line) {
    if (!line.empty()) EmitLine(target, line, true);
}

int ProgressValue(std::size_t n) {
    return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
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
