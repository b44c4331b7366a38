#include "engine/compressor.h"

#include "engine/engine_data.h"
#include "engine/formatter.h"
#include "engine/line_output.h"
#include "engine/tokenizer.h"

namespace engine {

namespace {

// Server-side includes ("<!--#include ...>") are commands to the web server, not comments.
bool IsServerSideInclude(std::span<const std::string> lines) {
    return !lines.empty() && lines.front().starts_with("<!--#");
}

// The handling of one block marker; compressed is the joined line being built.
void CompressNoFormatBlock(std::string_view marker, std::string& compressed) {
    const auto lines = NoFormatBlockLines(marker);
    if (!lines) return;
    if (marker.find("<!--") != std::string_view::npos) {
        if (Data().Style.DoPurgeComments && !IsServerSideInclude(*lines)) return;
        for (std::size_t i = 0; i < lines->size(); ++i) {
            if (i > 0) compressed += Data().PageLineEnd;
            compressed += (*lines)[i];
        }
        return;
    }
    EmitLineIfNotEmpty(kToOutput, compressed);
    for (const std::string& blockLine : *lines)
        EmitLineText(kToOutput, blockLine);
}

}  // namespace

void CompressParsedLines() {
    EngineData& d = Data();
    const std::size_t n = d.ParsedLines.size();
    InitProgressBar(0, ProgressValue(n));
    std::string compressed;
    if (!d.PartialRun) {
        ShowStatusLine("Compressing: " + d.CurrentFile);
        if (d.Style.UseWhileCompress) {
            std::string header = BuildDokuComment();
            EmitLine(kToOutput, header);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        PumpMessages();
        if (i % 100 == 0) SetProgressPos(0, ProgressValue(i));
        if (IsParsedMarker(i)) {
            CompressNoFormatBlock(d.ParsedLines[i], compressed);
        } else {
            compressed += d.ParsedLines[i];
        }
    }
    ReleaseSpareLines(kToOutput);
    SetProgressPos(0, ProgressValue(n));
    SetProgressPos(0, 0);
    EmitLineIfNotEmpty(kToOutput, compressed);
    // The caller shows "Compressed and saved: " once the result really is saved.
}

}  // namespace engine
