#include "engine/formatter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/byte_scan.h"
#include "engine/key_table.h"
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

// Style values as they are used: negative ones read as 0, absurd ones are capped.
int UsedSpacing(const EngineData& d) {
    return std::clamp(d.Style.Spacing, 0, kMaxSpacing);
}

int UsedCommentLength(const TagRecord& record) {
    return std::clamp(record.CommentLength, 0, kMaxCommentLength);
}

int UsedLineBreaks(int value) {
    return std::clamp(value, 0, kMaxLineBreaks);
}

ClockTime LocalClockTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string TwoDigits(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

std::string_view WithoutTrailingBlanks(std::string_view s) {
    const std::size_t last = s.find_last_not_of(' ');
    return s.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// Formatted lines go out without trailing blanks (the preview box shows them as built); lines
// of no-format blocks do not come this way and keep theirs.
void EmitFormatted(int target, std::string& line, bool onlyIfNotEmpty = true) {
    if (onlyIfNotEmpty && line.empty()) return;
    if (target == kToOutput && !Data().PreviewRun) {
        line.resize(WithoutTrailingBlanks(line).size());
    }
    EmitLine(target, line);
}

// Calls visit(position, character) for every blank, "<" and ">" of line from position from up
// to stop, in order, until visit answers true. Looks at eight characters at a time: most
// characters of a line are none of these. Answers the position visit stopped at, npos when it
// never did.
template <typename Visit>
std::size_t VisitCutChars(std::string_view line, std::size_t from, std::size_t stop,
                          Visit&& visit) {
    std::size_t i = from;
    for (; i + 8 <= stop; i += 8) {
        const std::uint64_t x = LoadWord(line.data() + i);
        std::uint64_t hits = BytesEqual(x, ' ') | BytesEqual(x, '<') | BytesEqual(x, '>');
        while (hits != 0) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
            if (visit(at, line[at])) return at;
            hits &= hits - 1;
        }
    }
    for (; i < stop; ++i) {
        const char c = line[i];
        if ((c == ' ' || c == '<' || c == '>') && visit(i, c)) return i;
    }
    return std::string_view::npos;
}

// The blanks of x (high bit of their bytes) that lie outside quoted values, given whether a
// value is open before its first byte; inQuote becomes the state after its last byte. Whether
// a byte lies in a value is the parity of the quotes up to it.
inline std::uint64_t BlanksOutsideQuotes(std::uint64_t x, bool& inQuote) {
    const std::uint64_t quotes = BytesEqual(x, '"');
    if (quotes == 0) return inQuote ? 0 : BytesEqual(x, ' ');
    // Byte k of the product counts the quotes in bytes 0..k (at most 8: no carries).
    std::uint64_t parity = ((quotes >> 7) * kEachByte) & kEachByte;
    if (inQuote) parity ^= kEachByte;
    inQuote = (parity >> 56) != 0;
    return BytesEqual(x, ' ') & ~(parity << 7);
}

// FindCut where blanks inside quoted values are no candidates, eight characters at a time.
std::size_t FindCutOutsideQuotes(std::string_view line, std::size_t limit) {
    constexpr std::size_t kNoCut = std::string_view::npos;
    const char* const s = line.data();
    const std::size_t n = line.size();
    const std::size_t head = std::min(limit, n);
    bool inQuote = false;
    const auto candidate = [&](std::size_t at) {
        if (s[at] == '"') inQuote = !inQuote;
        return s[at] == ' ' && !inQuote;
    };
    std::size_t lastGood = kNoCut;
    std::size_t i = 0;
    for (; i + 8 <= head; i += 8) {
        const std::uint64_t good = BlanksOutsideQuotes(LoadWord(s + i), inQuote);
        if (good != 0) lastGood = i + static_cast<std::size_t>(63 - std::countl_zero(good)) / 8;
    }
    for (; i < head; ++i) {
        if (candidate(i)) lastGood = i;
    }
    if (lastGood != kNoCut) return lastGood;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t good = BlanksOutsideQuotes(LoadWord(s + i), inQuote);
        if (good != 0) return i + static_cast<std::size_t>(std::countr_zero(good)) / 8;
    }
    for (; i < n; ++i) {
        if (candidate(i)) return i;
    }
    return kNoCut;
}

// The blank at which a line longer than limit is cut: the last break candidate within the
// limit, else the first one beyond it; npos when there is no candidate at all (a single word
// longer than the limit stays whole). Blanks inside quoted values (quotes) or inside tags
// (otherwise) are no candidates.
std::size_t FindCut(std::string_view line, std::size_t limit, bool quotes) {
    if (quotes) return FindCutOutsideQuotes(line, limit);
    // Inside a tag: the last "<" or ">" seen was a "<".
    bool excluded = false;
    // A candidate within the limit is the cut whatever follows it: the last one there wins.
    std::size_t lastGood = std::string_view::npos;
    const std::size_t head = std::min(limit, line.size());
    VisitCutChars(line, 0, head, [&](std::size_t at, char c) {
        if (c != ' ') {
            excluded = c == '<';
        } else if (!excluded) {
            lastGood = at;  // 1-based position at + 1 is within the limit
        }
        return false;
    });
    if (lastGood != std::string_view::npos) return lastGood;
    return VisitCutChars(line, head, line.size(), [&](std::size_t, char c) {
        if (c != ' ') {
            excluded = c == '<';
            return false;
        }
        return !excluded;
    });
}

// The indentation of IndentLevel (and BaseIndent in a selection run) in front of a line.
struct Indentation {
    std::string_view base;
    std::size_t tabs = 0;
    std::size_t blanks = 0;

    std::size_t size() const { return base.size() + tabs + blanks; }
};

// The indentation of the line; an empty line and one that begins with a TAB get none.
Indentation IndentationOf(const EngineData& d, std::string_view line) {
    if (line.empty() || line[0] == '\t') return {};
    const long long columns =
        std::min(static_cast<long long>(d.IndentLevel) * UsedSpacing(d), kMaxIndentColumns);
    const auto width = static_cast<std::size_t>(std::max(columns, 0LL));
    const std::size_t tabs = d.Settings.DoAllowTabs ? width / 8 : 0;
    return {d.PartialRun ? std::string_view(d.BaseIndent) : "", tabs, width - 8 * tabs};
}

// Writes the indentation and the line to w (room for both); answers where the writing ended.
char* WriteIndented(const Indentation& indent, std::string_view line, char* w) {
    if (!indent.base.empty()) w = std::copy(indent.base.begin(), indent.base.end(), w);
    w = std::fill_n(w, indent.tabs, '\t');
    w = std::fill_n(w, indent.blanks, ' ');
    if (!line.empty()) std::memcpy(w, line.data(), line.size());
    return w + line.size();
}

// The indented line into out.
void BuildIndented(const EngineData& d, std::string& out, std::string_view line) {
    const Indentation indent = IndentationOf(d, line);
    out.resize(indent.size() + line.size());
    WriteIndented(indent, line, out.data());
}

// The indented line goes out as EmitFormatted sends it; an output line is built in place in
// the output list, any other in buffer.
void EmitIndentedLine(EngineData& d, std::string& buffer, int target, std::string_view text,
                      bool onlyIfNotEmpty = true) {
    if (onlyIfNotEmpty && text.empty()) return;  // only an empty text gives an empty line
    LineList* list = target == kToOutput ? ListOf(d, target) : nullptr;
    if (list == nullptr) {
        BuildIndented(d, buffer, text);
        EmitFormatted(target, buffer, onlyIfNotEmpty);
        return;
    }
    const Indentation indent = IndentationOf(d, text);
    char* const start = list->Room(indent.size() + text.size());
    const char* end = WriteIndented(indent, text, start);
    while (end > start && end[-1] == ' ')  // so never one blank
        --end;
    list->Extend(static_cast<std::size_t>(end - start));
    list->CloseLine();
}

// EmitWrappedText with the pieces built in buffer.
void EmitWrapped(EngineData& d, std::string& buffer, int target, std::string_view rest) {
    // Trailing blanks are stripped from the output anyway; they must not decide the cuts, or
    // formatting the result again would wrap differently.
    rest = WithoutTrailingBlanks(rest);
    const auto limit = static_cast<std::size_t>(std::clamp(d.Style.LineSize, 0, kMaxLineSize));
    const bool quotes = d.Style.BreakExcluder == "\"";
    while (rest.size() > limit) {
        const std::size_t cut = FindCut(rest, limit, quotes);
        if (cut == std::string_view::npos) break;
        EmitIndentedLine(d, buffer, target, rest.substr(0, cut + 1));
        rest.remove_prefix(cut + 1);
    }
    EmitIndentedLine(d, buffer, target, rest);
}

// The indentation put in front of the line as BuildIndented does it.
void IndentLine(const EngineData& d, std::string& line) {
    std::string indented;
    BuildIndented(d, indented, line);
    line = std::move(indented);
}

void EmitBlankLines(const TagRecord& rule, int direction) {
    const int k = UsedLineBreaks(direction == 1 ? rule.CRLFLeading : rule.CRLFFollowed);
    for (int i = 1; i < k; ++i) {
        std::string empty;
        EmitLine(kToOutput, empty);
    }
}

// Whether a rule treated as text gets its comment: only where it also breaks the line.
bool CommentWanted(int direction, const TagRecord& record) {
    if (!record.TreatAsText) return true;
    return (direction == 1 && record.CRLFLeading >= 1) ||
           (direction == -1 && record.CRLFFollowed >= 1);
}

// The generated start (1) or end (-1) comment line of the rule, when the style wants one.
void EmitTagComment(int direction, TagRecord& record) {
    if (!(direction == 1 ? record.DoGenerateSComment : record.DoGenerateEComment)) return;
    if (Data().Style.DoDisableComments || !CommentWanted(direction, record)) return;
    std::string text;
    std::string number;
    if (direction == 1) {
        text = record.StartComment;
        number = NextStartCounter(record);
    } else {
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
    if (record.Cindent) IndentLine(Data(), line);
    EmitFormatted(kToOutput, line);
}

// The tag that ends the line (trailing blanks ignored); empty when none does.
std::string_view LastTagOfLine(std::string_view line) {
    line = WithoutTrailingBlanks(line);
    if (line.size() < 2 || line.back() != '>') return {};
    const std::size_t open = line.rfind('<');
    return line.substr(open == std::string_view::npos ? 0 : open);
}

// One formatter run.
class FormatRun {
  public:
    FormatRun() : d_(Data()) {}

    void Run() {
        ResetTagCounters();
        BuildRuleIndex();
        const std::size_t n = d_.ParsedLines.size();
        d_.IndentLevel = 0;
        if (!d_.PartialRun) {
            InitProgressBar(0, ProgressValue(n));
            ShowStatusLine("Formatting: " + d_.CurrentFile);
            if (d_.Style.UseWhileFormat) {
                std::string header = BuildDokuComment();
                EmitFormatted(kToOutput, header, false);
            }
        }
        const std::vector<bool>& markers = d_.ParsedIsMarker;  // see IsParsedMarker
        for (std::size_t i = 0; i < n; ++i) {
            if ((i & 0x3Fu) == 0) PumpMessages();  // cheap, but most lines take nanoseconds
            const std::string_view line = d_.ParsedLines[i];
            if (i % 100 == 0) SetProgressPos(0, ProgressValue(i));
            if (i < markers.size() && markers[i]) {
                FormatNoFormatBlock(line);
            } else if (!line.empty() && line[0] == '<') {
                FormatTagLine(line);
            } else {
                EmitWrapped(d_, out_, kToOutput, line);
            }
        }
        if (rule_ != &d_.CurrentTag) d_.CurrentTag = *rule_;
        SetProgressPos(0, ProgressValue(n));
        SetProgressPos(0, 0);
        // The caller shows "Formatted and saved: " once the result really is saved.
    }

  private:
    // Every key that finds a rule: the keys that a rule's opening or closing begins with (a
    // key cut off by the end of the text matches any rule text that starts with it), lower
    // slots first and a slot's opening before its closing. Any other key finds no rule, so
    // the table holds the style's keys alone, whatever tags the source holds.
    void BuildRuleIndex() {
        for (int i = 1, n = UsedTagCount(d_.TagTable); i <= n; ++i) {
            AddRuleKeys(d_.TagTable[i].TagOpen, i, 1);
            AddRuleKeys(d_.TagTable[i].TagClose, i, -1);
        }
    }

    void AddRuleKeys(std::string_view text, int slot, int direction) {
        for (std::size_t k = 0; k <= text.size(); ++k) {
            std::pair<int, int>& rule = rules_[text.substr(0, k)];
            if (rule.first == 0) rule = {slot, direction};
        }
    }

    // Rule of the tag that begins the line into rule_ (as FindTagRuleSlot finds it). A slot's
    // rule is used where it stands rather than copied into CurrentTag for every tag line (its
    // counter lives in the slot anyway); CurrentTag gets the rule last applied at the end of
    // the run. The default rule is used where it stands too when it counts nothing (it has no
    // slot of its own), else it is applied as a copy in CurrentTag, as is a slot whose record
    // names another slot.
    int LookupRule(std::string_view line) {
        keyBuffer_.KeyOf(line);
        const std::pair<int, int>* rule = lookup_.Find(keyBuffer_);
        const std::pair<int, int> none(0, line.size() > 1 && line[1] == '/' ? -1 : 1);
        const auto [slot, direction] = rule != nullptr ? *rule : none;
        if (slot != currentSlot_) {
            if (slot > 0 && d_.TagTable[slot].Index == slot) {
                rule_ = &d_.TagTable[slot];
            } else if (slot == 0 && d_.DefaultTag.Index == 0) {
                rule_ = &d_.DefaultTag;
            } else {
                d_.CurrentTag = slot > 0 ? d_.TagTable[slot] : d_.DefaultTag;
                rule_ = &d_.CurrentTag;
            }
            currentSlot_ = slot;
        }
        return direction;
    }

    void EmitIndented(std::string_view line) { EmitIndentedLine(d_, out_, kToOutput, line); }

    void FormatTagLine(std::string_view line) {
        const int direction = LookupRule(line);
        TagRecord& rule = *rule_;
        if (direction == 1 && rule.TreatAsText) {
            FormatInlineLine(line);
        } else if (direction == 1) {
            EmitBlankLines(rule, 1);
            AddIndent(rule.isSelfIndent);
            EmitTagComment(1, rule);
            EmitIndented(line);
            AddIndent(rule.isContentIndent);
        } else {
            if (!rule.TreatAsText) TakeBackIndent(rule.isContentIndent);
            EmitIndented(line);
            EmitTagComment(-1, rule);
            if (!rule.TreatAsText) TakeBackIndent(rule.isSelfIndent);
            EmitBlankLines(rule, -1);
        }
    }

    // A text line that begins with an inline tag; a line such as "<B>x</B>" also gets the
    // closing rule's end comment and blank lines.
    void FormatInlineLine(std::string_view line) {
        const std::string_view lastTag = LastTagOfLine(line);
        const std::string_view last = lastTag.empty() ? lastTag : lastKey_.KeyOf(lastTag);
        EmitBlankLines(*rule_, 1);
        EmitTagComment(1, *rule_);
        EmitWrapped(d_, out_, kToOutput, line);
        if (!last.empty() && last != rule_->TagOpen) {
            const int d2 = LookupRule(last);
            EmitTagComment(d2, *rule_);
            EmitBlankLines(*rule_, d2);
        }
    }

    void FormatNoFormatBlock(std::string_view marker) {
        const auto lines = NoFormatBlockLines(marker);
        if (!lines) return;
        const bool td = marker.find("<TD>") != std::string_view::npos;
        if (td) {
            LookupRule("<TD>");
            EmitBlankLines(*rule_, 1);
            AddIndent(rule_->isSelfIndent);
            EmitTagComment(1, *rule_);
        }
        for (const std::string_view blockLine : *lines) {
            // Table cells are formatted lines; the other blocks are copied unchanged.
            if (td) {
                EmitIndentedLine(d_, out_, kToOutput, blockLine, false);
            } else {
                EmitLineText(kToOutput, blockLine);
            }
        }
        if (td) {
            EmitTagComment(-1, *rule_);
            TakeBackIndent(rule_->isSelfIndent);
            EmitBlankLines(*rule_, -1);
        }
    }

    EngineData& d_;
    KeyTable<std::pair<int, int>> rules_;            // key -> slot, direction
    KeyLookup<std::pair<int, int>> lookup_{rules_};  // used once rules_ is built
    KeyBuffer keyBuffer_;
    KeyBuffer lastKey_;                 // the key of the tag that ends an inline line
    std::string out_;                   // the output line being built
    TagRecord* rule_ = &d_.CurrentTag;  // the rule being applied
    int currentSlot_ = -1;              // its slot (0: the default rule)
};

}  // namespace

void FormatParsedLines() {
    FormatRun().Run();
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

}  // namespace engine
