#include "engine/compressor.h"

#include "engine/engine_data.h"
#include "engine/formatter.h"
#include "engine/line_output.h"
#include "engine/text_routines.h"
#include "engine/tokenizer.h"
#include "engine/white_space_rules.h"

namespace engine {

namespace {

// Server-side includes ("<!--#include ...>") are commands to the web server, not comments.
bool IsServerSideInclude(const LineRange& lines) {
    return !lines.empty() && lines.front().starts_with("<!--#");
}

// Whether the comment that opens at open of the text closes at end: with its "-->" (which may
// share the "--" of its "<!--") or with a "--!>" past its "<!--".
bool CommentClosesAt(std::string_view text, std::size_t open, std::size_t end) {
    return (end >= open + 5 && text.compare(end - 3, 3, "-->") == 0) ||
           (end >= open + 8 && text.compare(end - 4, 4, "--!>") == 0);
}

// A comment that runs to the end of the page without its "-->" (or "--!>") is kept, not
// purged: what follows it is the rest of the page.
bool IsUnterminatedComment(const LineRange& lines) {
    if (lines.empty()) return true;
    const std::string_view last = lines.back();
    if (lines.size() == 1) return !CommentClosesAt(last, 0, last.size());
    return !(last.ends_with("-->") || last.ends_with("--!>"));
}

// Whether the piece of the joined line ends with a block tag, read as the tokenizer reads
// tags: each runs from a "<" that starts one to the ">" that ends it.
bool EndsWithBlockTag(std::string_view piece) {
    std::size_t last = std::string_view::npos;
    std::size_t end = 0;
    for (std::size_t i = piece.find('<'); i != std::string_view::npos; i = piece.find('<', i)) {
        if (!StartsTagAt(piece, i)) {
            ++i;
            continue;
        }
        const std::size_t gt = TagEndAt(piece, i);
        if (gt == std::string_view::npos) return false;
        last = i;
        end = gt + 1;
        i = end;
    }
    return last != std::string_view::npos && end == piece.size() && IsBlockTag(piece.substr(last));
}

// Whitespace between a comment or cell and the text after it stays one blank, whether a
// comment is kept or purged ("see<!-- x -->" LF "this." must not become "seethis."), except
// after a block tag, where the tokenizer keeps none either. before is the piece last added to
// the joined line.
void KeepBlankAfterBlock(std::string_view marker, std::string& compressed,
                         std::string_view before) {
    const std::size_t number = MarkerNumber(marker);
    const std::vector<bool>& blankAfter = Data().BlockBlankAfter;
    if (number == 0 || number > blankAfter.size() || !blankAfter[number - 1]) return;
    if (compressed.empty() || compressed.back() == ' ' || EndsWithBlockTag(before)) return;
    compressed += ' ';
}

// The joined line goes out as a line of its own. A blank at its end goes when a line end
// follows (always in a page; a selection's text may go on after its last line): that line end
// is whitespace enough, and the page compressed again would read it as one more blank.
void EndCompressedLine(std::string& compressed, bool lineEndFollows = true) {
    while (lineEndFollows && !compressed.empty() && compressed.back() == ' ')
        compressed.pop_back();
    EmitLineIfNotEmpty(kToOutput, compressed);
}

// The handling of one block marker; compressed is the joined line being built, last the piece
// last added to it (updated when the block adds one).
void CompressNoFormatBlock(std::string_view marker, std::string& compressed,
                           std::string_view& last) {
    const auto lines = NoFormatBlockLines(marker);
    if (!lines) return;
    if (marker.find("<!--") != std::string_view::npos) {
        // A comment right after a "<" of the text stays: purged, it would join that "<" with
        // what follows into a tag.
        const bool purge = Data().Style.DoPurgeComments && !IsServerSideInclude(*lines) &&
                           !IsUnterminatedComment(*lines) &&
                           (compressed.empty() || compressed.back() != '<');
        for (std::size_t i = 0; !purge && i < lines->size(); ++i) {
            if (i > 0) compressed += Data().PageLineEnd;
            compressed += (*lines)[i];
            last = "-->";  // a comment ends in no block tag
        }
        KeepBlankAfterBlock(marker, compressed, last);
        return;
    }
    if (marker.find("<TD>") != std::string_view::npos) {
        // A table cell of tags alone is one folded line; it stays in the joined line, so that
        // a cell that became tags alone through compressing is compressed again the same way.
        for (const std::string_view cellLine : *lines) {
            compressed += cellLine;
            last = cellLine;
        }
        KeepBlankAfterBlock(marker, compressed, last);
        return;
    }
    last = {};
    EndCompressedLine(compressed);
    for (const std::string_view blockLine : *lines)
        EmitBlockLine(kToOutput, blockLine);
}

// A text line with the comments on it purged (those the tokenizer left there, touching the
// text): each goes unless it is a server-side include, runs to the end of the page or follows a
// "<" of the text. Tags are passed over whole, so a "<!--" inside a quoted value stays.
std::string_view PurgeCommentsOfLine(std::string_view line, std::string& purged,
                                     const WhiteSpaceRules& rules) {
    if (line.find("<!--") == std::string_view::npos) return line;
    // An element whose whitespace the page's stylesheets make significant keeps its comments.
    const WhiteSpaceRules* kept = rules.Empty() ? nullptr : &rules;
    purged.clear();
    std::size_t from = 0;
    for (std::size_t i = line.find('<'); i != std::string_view::npos; i = line.find('<', i)) {
        if (!StartsTagAt(line, i)) {
            ++i;
            continue;
        }
        bool unclosedPre = false;
        const std::size_t raw = RawBlockEnd(line, i, std::string_view::npos, unclosedPre, kept);
        const bool comment = line.compare(i, 4, "<!--") == 0 && line.compare(i, 5, "<!--#") != 0;
        if (comment && (i == 0 || line[i - 1] != '<') && CommentClosesAt(line, i, raw)) {
            purged.append(line, from, i - from);
            from = i = raw;
            continue;
        }
        if (raw != 0) {
            i = raw;
            continue;
        }
        const std::size_t gt = TagEndAt(line, i);
        if (gt == std::string_view::npos) break;
        i = gt + 1;
    }
    purged.append(line, from);
    return purged;
}

}  // namespace

void CompressParsedLines(const WhiteSpaceRules& rules) {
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
    std::string_view last;  // the piece last added to the joined line
    std::string purged;     // a text line without its comments
    const bool purge = d.Style.DoPurgeComments;
    for (std::size_t i = 0; i < n; ++i) {
        PumpMessages();
        if (i % 100 == 0) SetProgressPos(0, ProgressValue(i));
        if (IsParsedMarker(i)) {
            CompressNoFormatBlock(d.ParsedLines[i], compressed, last);
        } else {
            last = purge ? PurgeCommentsOfLine(d.ParsedLines[i], purged, rules) : d.ParsedLines[i];
            compressed += last;
        }
    }
    SetProgressPos(0, ProgressValue(n));
    SetProgressPos(0, 0);
    EndCompressedLine(compressed, !d.PartialRun);
    // The caller shows "Compressed and saved: " once the result really is saved.
}

}  // namespace engine
