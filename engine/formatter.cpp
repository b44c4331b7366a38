#include "engine/formatter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/line_output.h"
#include "engine/tag_rules.h"
#include "engine/tokenizer.h"

namespace engine {

namespace {

// Generous caps for style values, so that a damaged style never causes a huge allocation.
constexpr int kMaxLineSize = 1'000'000;
constexpr int kMaxSpacing = 64;
constexpr int kMaxCommentLength = 1000;
constexpr int kMaxLineBreaks = 100;
constexpr int kMaxIndentStep = 100;
constexpr int kMaxIndentLevel = 1'000'000;
// Indentation stops growing here: an endless run of unclosed tags must not make every later
// line megabytes long.
constexpr long long kMaxIndentColumns = 1024;

int IndentStep(int value) {
    return std::clamp(value, 0, kMaxIndentStep);
}

void AddIndent(int step) {
    int& level = Data().IndentLevel;
    if (step > 0) level = std::min(level + IndentStep(step), kMaxIndentLevel);
}

// A level is only taken back when it is at least that large.
void TakeBackIndent(int step) {
    int& level = Data().IndentLevel;
    const int s = IndentStep(step);
    if (s > 0 && s <= level) level -= s;
}

std::string TwoDigits(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

// One formatter run; remembers which output rows are block lines copied unchanged, so that
// the final strip of trailing blanks leaves them alone.
class FormatRun {
  public:
    FormatRun() : d_(Data()) {}

    void Run() {
        ResetTagCounters();
        const std::size_t n = d_.ParsedLines.size();
        d_.IndentLevel = 0;
        d_.LineBuffer.clear();
        if (!d_.PartialRun) {
            InitProgressBar(0, ProgressValue(n));
            ShowStatusLine("Formatting: " + d_.CurrentFile);
            if (d_.Style.UseWhileFormat) {
                std::string header = BuildDokuComment();
                EmitLine(kToOutput, header);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            PumpMessages();
            d_.LineBuffer = d_.ParsedLines[i];
            if (i % 100 == 0) SetProgressPos(0, ProgressValue(i));
            if (IsParsedMarker(i)) {
                FormatNoFormatBlock(d_.ParsedLines[i]);
            } else if (StartsWithTag(d_.LineBuffer)) {
                FormatTagLine();
            } else {
                EmitWrapped(kToOutput, d_.LineBuffer);
            }
        }
        StripOutputTrailingBlanks();
        SetProgressPos(0, ProgressValue(n));
        SetProgressPos(0, 0);
        // The caller shows "Formatted and saved: " once the result really is saved.
    }

  private:
    static int ProgressValue(std::size_t n) {
        return static_cast<int>(std::min<std::size_t>(n, INT32_MAX));
    }

    static bool StartsWithTag(const std::string& line) { return !line.empty() && line[0] == '<'; }

    void FormatTagLine() {
        TagRecord& rule = d_.CurrentTag;
        const int direction = LookupTagRule(rule, d_.LineBuffer);
        if (direction == 1 && rule.TreatAsText) {
            FormatInlineLine();
        } else if (direction == 1) {
            EmitBlankLines(1);
            AddIndent(rule.isSelfIndent);
            EmitTagComment(1, rule);
            IndentLine(d_.LineBuffer);
            EmitLineIfNotEmpty(kToOutput, d_.LineBuffer);
            AddIndent(rule.isContentIndent);
        } else {
            if (!rule.TreatAsText) TakeBackIndent(rule.isContentIndent);
            IndentLine(d_.LineBuffer);
            EmitLineIfNotEmpty(kToOutput, d_.LineBuffer);
            EmitTagComment(-1, rule);
            if (!rule.TreatAsText) TakeBackIndent(rule.isSelfIndent);
            EmitBlankLines(-1);
        }
    }

    // A text line that begins with an inline tag; a line such as "<B>x</B>" also gets the
    // closing rule's end comment and blank lines.
    void FormatInlineLine() {
        TagRecord& rule = d_.CurrentTag;
        const std::string last = LastTagOfLine(d_.LineBuffer);
        EmitBlankLines(1);
        EmitTagComment(1, rule);
        EmitWrapped(kToOutput, d_.LineBuffer);
        if (!last.empty() && last != rule.TagOpen) {
            const int d2 = LookupTagRule(rule, last);
            EmitTagComment(d2, rule);
            EmitBlankLines(d2);
        }
    }

    void FormatNoFormatBlock(const std::string& marker) {
        const auto lines = NoFormatBlockLines(marker);
        if (!lines) return;
        const bool td = marker.find("<TD>") != std::string::npos;
        TagRecord& rule = d_.CurrentTag;
        if (td) {
            LookupTagRule(rule, "<TD>");
            EmitBlankLines(1);
            AddIndent(rule.isSelfIndent);
            EmitTagComment(1, rule);
        }
        for (const std::string& blockLine : *lines) {
            std::string line = blockLine;
            if (td) {
                IndentLine(line);
            } else if (!d_.PreviewRun) {
                MarkVerbatim(d_.OutputLines.size());
            }
            EmitLine(kToOutput, line);
        }
        if (td) {
            EmitTagComment(-1, rule);
            TakeBackIndent(rule.isSelfIndent);
            EmitBlankLines(-1);
        }
    }

    void MarkVerbatim(std::size_t row) {
        if (verbatim_.size() <= row) verbatim_.resize(row + 1, false);
        verbatim_[row] = true;
    }

    // Trailing blanks go from every output line except the lines of no-format blocks.
    void StripOutputTrailingBlanks() {
        Lines& out = d_.OutputLines;
        for (std::size_t row = 0; row < out.size(); ++row) {
            if (row < verbatim_.size() && verbatim_[row]) continue;
            std::string& line = out[row];
            const std::size_t last = line.find_last_not_of(' ');
            line.erase(last == std::string::npos ? 0 : last + 1);
        }
    }

    EngineData& d_;
    std::vector<bool> verbatim_;
};

}  // namespace

int UsedLineSize() {
    return std::clamp(Data().Style.LineSize, 0, kMaxLineSize);
}

int UsedSpacing() {
    return std::clamp(Data().Style.Spacing, 0, kMaxSpacing);
}

int UsedCommentLength(const TagRecord& record) {
    return std::clamp(record.CommentLength, 0, kMaxCommentLength);
}

int UsedLineBreaks(int value) {
    return std::clamp(value, 0, kMaxLineBreaks);
}

void FormatParsedLines() {
    FormatRun().Run();
}

ClockTime LocalClockTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string BuildDokuComment() {
    const EngineData& d = Data();
    return BuildDokuComment(d.Clock ? d.Clock() : LocalClockTime());
}

std::string BuildDokuComment(const ClockTime& now) {
    const StyleOptions& s = Data().Style;
    if (!s.DoIncludeUser && !s.DoIncludeVersion && !s.DoIncludeDate && !s.DoIncludeTime &&
        !s.DoIncludeStyle) {
        return {};
    }
    std::string text = "<!--~ ";
    if (s.DoIncludeUser) text += s.UserInfo + ", ";
    if (s.DoIncludeDate) {
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year, now.month, now.day);
        text += std::string("DATE:") + date + ", ";
    }
    if (s.DoIncludeTime) {
        const int hour = now.hour % 12 == 0 ? 12 : now.hour % 12;
        text += "TIME:" + TwoDigits(hour) + ":" + TwoDigits(now.minute) +
                (now.hour < 12 ? " am" : " pm") + ", ";
    }
    if (s.DoIncludeStyle) text += "STYLE: " + s.StyleName + ", ";
    if (s.DoIncludeVersion) text += "Vornic HTML v3.7 ";
    text += " ~-->";
    return text;
}

void IndentLine(std::string& line) {
    if (line.empty() || line[0] == '\t') return;
    const EngineData& d = Data();
    const long long columns =
        std::min(static_cast<long long>(d.IndentLevel) * UsedSpacing(), kMaxIndentColumns);
    const auto width = static_cast<std::size_t>(std::max(columns, 0LL));
    std::string prefix;
    if (d.PartialRun) prefix = d.BaseIndent;
    if (d.Settings.DoAllowTabs) {
        prefix.append(width / 8, '\t');
        prefix.append(width % 8, ' ');
    } else {
        prefix.append(width, ' ');
    }
    line.insert(0, prefix);
}

void EmitWrapped(int target, std::string& line) {
    if (line.empty()) return;
    const auto limit = static_cast<std::size_t>(UsedLineSize());
    const bool quotes = Data().Style.BreakExcluder == "\"";
    std::string_view rest(line);
    // Trailing blanks are stripped from the output anyway; they must not decide the cuts, or
    // formatting the result again would wrap differently.
    const std::size_t last = rest.find_last_not_of(' ');
    rest = rest.substr(0, last == std::string_view::npos ? 0 : last + 1);
    while (rest.size() > limit) {
        std::size_t lastGood = std::string_view::npos;
        std::size_t cut = std::string_view::npos;
        bool excluded = false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const char c = rest[i];
            if (quotes) {
                if (c == '"') excluded = !excluded;
            } else if (c == '<') {
                excluded = true;
            } else if (c == '>') {
                excluded = false;
            }
            if (c != ' ' || excluded) continue;
            if (i < limit) {
                lastGood = i;  // 1-based position i + 1 is within the limit
            } else {
                cut = lastGood != std::string_view::npos ? lastGood : i;
                break;
            }
        }
        if (cut == std::string_view::npos) break;
        std::string piece(rest.substr(0, cut + 1));
        IndentLine(piece);
        EmitLineIfNotEmpty(target, piece);
        rest.remove_prefix(cut + 1);
    }
    std::string piece(rest);
    line.clear();
    if (piece.empty()) return;
    IndentLine(piece);
    EmitLineIfNotEmpty(target, piece);
}

void EmitBlankLines(int direction) {
    const TagRecord& rule = Data().CurrentTag;
    const int k = UsedLineBreaks(direction == 1 ? rule.CRLFLeading : rule.CRLFFollowed);
    for (int i = 1; i < k; ++i) {
        std::string empty;
        EmitLine(kToOutput, empty);
    }
}

bool CommentWanted(int direction, const TagRecord& record) {
    if (!record.TreatAsText) return true;
    return (direction == 1 && record.CRLFLeading >= 1) ||
           (direction == -1 && record.CRLFFollowed >= 1);
}

void EmitTagComment(int direction, TagRecord& record) {
    if (Data().Style.DoDisableComments || !CommentWanted(direction, record)) return;
    std::string text;
    std::string number;
    if (direction == 1) {
        if (!record.DoGenerateSComment) return;
        text = record.StartComment;
        number = NextStartCounter(record);
    } else {
        if (!record.DoGenerateEComment) return;
        text = record.EndComment;
        number = PopEndCounter(record);
    }
    const long long n =
        (static_cast<long long>(UsedCommentLength(record)) - static_cast<long long>(text.size()) -
         static_cast<long long>(number.size()) - 10) /
        2;
    std::string fill;
    if (n > 0 && !record.CommentSymbol.empty())
        fill.assign(static_cast<std::size_t>(n), record.CommentSymbol.front());
    std::string line = "<!--~" + fill;
    if (!text.empty()) line += " " + text + number + " ";
    line += fill + "~-->";
    if (record.Cindent) IndentLine(line);
    EmitLineIfNotEmpty(kToOutput, line);
}

std::string LastTagOfLine(std::string_view line) {
    const std::size_t last = line.find_last_not_of(' ');
    if (last == std::string_view::npos) return {};
    line = line.substr(0, last + 1);
    if (line.size() < 2 || line.back() != '>') return {};
    const std::size_t open = line.rfind('<');
    return TagKey(line.substr(open == std::string_view::npos ? 0 : open));
}

}  // namespace engine
