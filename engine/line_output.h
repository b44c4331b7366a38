#pragma once
// How lines leave the engine, and the engine's status and progress calls.

#include <string>
#include <string_view>

#include "engine/engine_data.h"

namespace engine {

enum EmitTarget { kToOutput = 1, kToParsed = 2, kToNoFormat = 3 };

// Appends the line to the target list (output, or the preview box during a preview run).
// A line that is exactly one blank is made empty first; with clear the line is emptied after.
void EmitLine(int target, std::string& line, bool clear = true);
// EmitLine(target, line, true) when the line is not empty.
void EmitLineIfNotEmpty(int target, std::string& line);
// EmitLine(target, line, false) for a line held elsewhere (the text is copied).
void EmitLineText(int target, std::string_view line);
// A line of a no-format block: kept as it stands, a line of one blank too.
void EmitBlockLine(int target, std::string_view line);

// The list of the target (kToOutput, kToParsed or kToNoFormat), for a line built in place in it
// (see LineList::Open); the caller leaves the line as EmitLine would have appended it (never
// exactly one blank) and, for kToParsed, adds its entry to ParsedIsMarker. nullptr when the
// target has no list (the output of a preview run goes to the host): EmitLine is the way then.
LineList* ListOf(EngineData& d, int target);

// A count or position as a progress-bar value (capped at the largest int).
int ProgressValue(std::size_t n);
void InitProgressBar(int bar, int maximum);
void SetProgressPos(int bar, int position);
// Status label text; quiet during a preview run.
void ShowStatusLine(const std::string& text);
// Status call of the tokenizer, formatter, compressor and trimmer: quiet on selection runs too.
void ShowRunStatus(const std::string& text);

// Lets the host handle pending window messages; cheap to call often, it passes the call on
// at most every 20 ms.
void PumpMessages();

}  // namespace engine
