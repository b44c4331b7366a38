#include "engine/formatter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/byte_scan.h"
#include "engine/key_table.h"
#include "engine/line_output.h"
#include "engine/tag_reading.h"
#include "engine/tag_rule_index.h"
#include "engine/tag_rules.h"
#include "engine/tokenizer.h"
#include "engine/white_space_rules.h"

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
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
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

// Code below reads lines of a LineList in blocks that may reach into the list's read slack
// (LineList::kReadSlack) and ignores what lies beyond the line's end.

// Bit i set where character i of the 64 at s is c.
[[gnu::always_inline]] inline std::uint64_t CharBits(const char* s, char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    const auto part = [&](int k) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, wanted)));
        return std::uint64_t{bits} << (16 * k);
    };
    return part(0) | part(1) | part(2) | part(3);
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i)
        bits |= std::uint64_t{s[i] == c} << i;
    return bits;
#endif
}

// Bit i set where an odd number of the bits 0..i of x are set.
std::uint64_t PrefixParity(std::uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    return x ^ (x << 32);
}

// The blanks of a long line at which it may be cut: blanks outside quoted values, or outside
// tags (after a "<" and before the next ">"). Where the line has been cut, neither a value nor
// a tag is open, so one pass over the whole line serves all its cuts.
class CutCandidates {
  public:
    // rules: the page's own, whose elements kept whole are cut nowhere.
    explicit CutCandidates(const WhiteSpaceRules& rules)
        : kept_(rules.Empty() ? nullptr : &rules) {}

    // The line must be one of a LineList.
    void Mark(std::string_view line, bool quotes, bool rawPieces) {
        words_ = (line.size() + 63) / 64;
        if (bits_.size() < words_) bits_.resize(words_);
        if (quotes && suspects_.size() < words_) suspects_.resize(words_);
        const std::uint64_t last = line.size() % 64 == 0
                                       ? ~std::uint64_t{0}
                                       : ~std::uint64_t{0} >> (64 - line.size() % 64);
        bool open = false;  // a value or tag is open before the block
        std::uint64_t anySuspect = 0;
        std::uint64_t blanksBefore = 0;  // the blanks and "=" of the block before
        std::uint64_t equalsBefore = 0;
        for (std::size_t w = 0; w < words_; ++w) {
            const char* block = line.data() + 64 * w;
            const std::uint64_t within = w + 1 < words_ ? ~std::uint64_t{0} : last;
            const std::uint64_t blanks = CharBits(block, ' ');
            std::uint64_t inside;
            if (quotes) {
                const std::uint64_t doubles = CharBits(block, '"');
                inside = PrefixParity(doubles) ^ (std::uint64_t{0} - open);
                // A quote that may open a value follows an "=", with at most one blank between
                // (in a tag, blanks outside values are folded).
                const std::uint64_t equals = CharBits(block, '=');
                const std::uint64_t afterEquals = ((equals << 1) | (equalsBefore >> 63)) |
                                                  (((equals << 2) | (equalsBefore >> 62)) &
                                                   ((blanks << 1) | (blanksBefore >> 63)));
                suspects_[w] = ((doubles & ~inside) | CharBits(block, '\'')) & afterEquals & within;
                anySuspect |= suspects_[w];
                equalsBefore = equals;
                blanksBefore = blanks;
            } else {
                inside = InsideTags(block, open);
            }
            open = (inside >> 63) != 0;
            bits_[w] = blanks & ~inside & within;
        }
        if (anySuspect != 0) ClearValues(line);
        if (!quotes && HoldsQuote(line)) ClearTags(line);
        if (rawPieces) ClearRawPieces(line);
    }

    // The last candidate in from..to - 1, npos when there is none.
    std::size_t LastIn(std::size_t from, std::size_t to) const {
        if (from >= to) return kNone;
        const std::size_t first = from / 64;
        std::size_t w = (to - 1) / 64;
        std::uint64_t bits = bits_[w] & (~std::uint64_t{0} >> (63 - (to - 1) % 64));
        while (bits == 0 && w > first)
            bits = bits_[--w];
        if (w == first) bits &= ~std::uint64_t{0} << (from % 64);
        return bits == 0 ? kNone : 64 * w + static_cast<std::size_t>(63 - std::countl_zero(bits));
    }

    // The first candidate at from or beyond, npos when there is none.
    std::size_t FirstFrom(std::size_t from) const {
        std::size_t w = from / 64;
        if (w >= words_) return kNone;
        std::uint64_t bits = bits_[w] & (~std::uint64_t{0} << (from % 64));
        while (bits == 0 && ++w < words_)
            bits = bits_[w];
        return bits == 0 ? kNone : 64 * w + static_cast<std::size_t>(std::countr_zero(bits));
    }

    static constexpr std::size_t kNone = std::string_view::npos;

  private:
    // Counting double quotes leaves out the quoted values that open after an odd number of
    // them (a quote of the text before) and the values in single quotes: their opening quotes
    // (after an "=") are the suspects. Each suspect that lies in a tag has that tag's values taken
    // out of the candidates, read as the tokenizer reads them.
    void ClearValues(std::string_view line) {
        std::size_t pos = 0;  // no tag is open here
        for (std::size_t w = 0; w < words_; ++w) {
            for (std::uint64_t bits = suspects_[w]; bits != 0; bits &= bits - 1) {
                const std::size_t q = 64 * w + static_cast<std::size_t>(std::countr_zero(bits));
                if (q < pos) continue;
                const std::size_t start = TagStartBefore(line, pos, q);
                pos = start == kNone ? q + 1 : ClearValuesOfTag(line, start) + 1;
            }
        }
    }

    static bool HoldsQuote(std::string_view line) {
        return line.find_first_of("\"'") != std::string_view::npos;
    }

    // Counting brackets takes a ">" inside a quoted value for a tag's end: in a line that holds
    // a quote, every tag read as the tokenizer reads it is taken out of the candidates.
    void ClearTags(std::string_view line) {
        for (std::size_t i = line.find('<'); i != kNone; i = line.find('<', i + 1)) {
            if (!StartsTagAt(line, i)) continue;
            const std::size_t end = TagEndAt(line, i);
            if (end == kNone) {
                Clear(i, line.size());
                return;
            }
            Clear(i, end + 1);
            i = end;
        }
    }

    // A comment, script or other block that the tokenizer left on a text line is cut nowhere:
    // each of its bytes counts as written. Only a "<" followed by "!", "%" or a letter that
    // may begin such a block's name is looked at.
    void ClearRawPieces(std::string_view line) {
        bool unclosedPre = false;
        // So is an element whose whitespace the page's stylesheets make significant.
        const WhiteSpaceRules* kept = kept_;
        for (std::size_t i = line.find('<'); i != kNone && i + 1 < line.size();
             i = line.find('<', i + 1)) {
            const char c = static_cast<char>(line[i + 1] | 0x20);
            if (c == 'w' && NamedTagAt(line, i, "<WBR")) {
                ClearBesideWordBreak(line, i);
                continue;
            }
            if (c != '!' && c != '%' && c != 's' && c != 't' &&
                (kept == nullptr || c < 'a' || c > 'z'))
                continue;
            const std::size_t end =
                c == '%' ? line.find("%>", i + 2) : RawBlockEnd(line, i, kNone, unclosedPre, kept);
            if (end == 0) continue;
            const std::size_t stop = end == kNone ? line.size() : c == '%' ? end + 2 : end;
            Clear(i, stop);
            i = stop - 1;
        }
    }

    // A blank beside a <wbr> at i stays a blank: a line end there would show nothing.
    void ClearBesideWordBreak(std::string_view line, std::size_t i) {
        if (i > 0) Clear(i - 1, i);
        const std::size_t gt = TagEndAt(line, i);
        if (gt != kNone) Clear(gt + 1, std::min(gt + 2, line.size()));
    }

    // The start of the tag that holds position q, when one does (pos being outside any tag):
    // the tags from pos on are passed over whole, as the tokenizer reads them (a ">" in a
    // quoted value ends none).
    static std::size_t TagStartBefore(std::string_view line, std::size_t pos, std::size_t q) {
        for (std::size_t i = pos; i < q; ++i) {
            const void* lt = std::memchr(line.data() + i, '<', q - i);
            if (lt == nullptr) return kNone;
            i = static_cast<std::size_t>(static_cast<const char*>(lt) - line.data());
            if (!StartsTagAt(line, i)) continue;
            const std::size_t end = TagEndAt(line, i);
            if (end == kNone || end > q) return i;
            i = end;
        }
        return kNone;
    }

    // Takes the quoted values of the tag that begins at start out of the candidates (a quote
    // opens one as HTML reads it, TagReading, and the same quote closes it: a ">" inside ends no
    // tag). Answers where the tag ends (its ">", or the end of the line).
    std::size_t ClearValuesOfTag(std::string_view line, std::size_t start) {
        TagReading reading;
        for (std::size_t i = start + 1; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '>') return i;
            if (!reading.OpensValue(c)) {
                reading.Read(c);
                continue;
            }
            std::size_t end = i + 1;
            while (end < line.size() && line[end] != c)
                ++end;
            Clear(i + 1, end);
            if (end == line.size()) return end;
            i = end;
            reading.CloseValue();
        }
        return line.size();
    }

    // No candidates in from..to - 1.
    void Clear(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to;) {
            const std::size_t w = i / 64;
            const std::size_t end = std::min(to, 64 * w + 64);
            const std::size_t n = end - i;
            const std::uint64_t bits = n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1);
            bits_[w] &= ~(bits << (i % 64));
            i = end;
        }
    }

    // The characters whose last "<" or ">" up to them is a "<".
    static std::uint64_t InsideTags(const char* block, bool open) {
        const std::uint64_t starts = CharBits(block, '<');
        std::uint64_t inside = open ? ~std::uint64_t{0} : 0;
        for (std::uint64_t brackets = starts | CharBits(block, '>'); brackets != 0;
             brackets &= brackets - 1) {
            const std::uint64_t bracket = brackets & -brackets;
            const std::uint64_t from = ~(bracket - 1);  // it and all after it
            inside = (starts & bracket) != 0 ? inside | from : inside & ~from;
        }
        return inside;
    }

    std::vector<std::uint64_t> bits_;      // bit i % 64 of word i / 64 for position i
    std::vector<std::uint64_t> suspects_;  // the same for the quotes to look at (see ClearValues)
    const WhiteSpaceRules* kept_;          // the page's rules when they keep any element
    std::size_t words_ = 0;                // the words of bits_ that the line fills
};

// Whether a text line begins with a comment, CDATA section or server script that the tokenizer
// left on it (touching the text): it is text, with no rule of its own.
bool StartsWithRawPiece(std::string_view line) {
    return line.size() > 1 &&
           (line[1] == '%' || line.starts_with("<!--") || line.starts_with("<![CDATA["));
}

// The tag that ends the line (trailing blanks ignored); empty when none does.
std::string_view LastTagOfLine(std::string_view line) {
    line = WithoutTrailingBlanks(line);
    if (line.size() < 2 || line.back() != '>') return {};
    const std::size_t open = line.rfind('<');
    return line.substr(open == std::string_view::npos ? 0 : open);
}

// The first n (at most eight) characters at s as one word (the first in the lowest byte), zero
// bytes after them.
std::uint64_t WordOf(const char* s, std::size_t n) {
    return n == 0 ? 0 : LoadWord(s) & (~std::uint64_t{0} >> (64 - 8 * n));
}

// The word up to its first blank or ">" (zero bytes after it); 0 when it holds neither.
std::uint64_t UpToStop(std::uint64_t x) {
    const std::uint64_t stops = BytesEqual(x, ' ') | BytesEqual(x, '>');
    return stops == 0 ? 0 : x & (~std::uint64_t{0} >> (63 - std::countr_zero(stops)));
}

// Two words that stand for the key that KeyBuffer::KeyOf gives the text (a part of a
// LineList's line: sixteen characters are read): the text's characters up to its first blank
// or ">" (KeyOf reads no further), or, when it is shorter than sixteen characters and holds
// neither, all of them and its size in the top byte. Both 0 when its first sixteen characters
// hold neither.
struct KeyPrefix {
    std::uint64_t head = 0;  // characters 0..7
    std::uint64_t tail = 0;  // characters 8..15

    [[gnu::always_inline]] explicit KeyPrefix(std::string_view text) {
        const std::size_t n = text.size();
        const std::uint64_t first = WordOf(text.data(), std::min<std::size_t>(n, 8));
        if ((head = UpToStop(first)) != 0) return;
        head = first;
        const std::uint64_t second =
            n > 8 ? WordOf(text.data() + 8, std::min<std::size_t>(n - 8, 8)) : 0;
        if ((tail = UpToStop(second)) != 0) return;
        if (n < 16) {
            tail = second | (std::uint64_t{0x80 | n} << 56);
        } else {
            head = 0;
        }
    }
    bool operator==(const KeyPrefix&) const = default;
};

// Lines are written in blocks of 32 characters, straight into the list: a line of n characters
// takes room for n + kBlock there, though only n are kept.
constexpr std::size_t kBlock = 32;
static_assert(kBlock <= LineList::kReadSlack);

// Copies the n characters at s to w in blocks of 32: up to 31 characters behind s + n are read
// and written to behind w + n too. Answers where the n end.
char* CopyBlocks(char* w, const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; i += kBlock)
        std::memcpy(w + i, s + i, kBlock);
    return w + n;
}

// Where the run's lines go: built in place at the end of the output list, or handed to the
// host one by one in a preview run (which shows them as built, trailing blanks and all).
class OutputLines {
  public:
    explicit OutputLines(EngineData& d) : list_(ListOf(d, kToOutput)) {}

    // The text (a line of a LineList) behind its indentation (followed by kBlock readable
    // characters) as a formatted line.
    [[gnu::always_inline]] void Indented(std::string_view indent, std::string_view text) {
        if (list_ == nullptr) {
            std::string line(indent);
            line.append(text);
            EmitFormatted(kToOutput, line, false);
            return;
        }
        char* const start = list_->Room(indent.size() + text.size() + 2 * kBlock);
        char* end = CopyBlocks(Indent(start, indent), text.data(), text.size());
        while (end > start && end[-1] == ' ')  // so never one blank
            --end;
        Close(start, end);
    }

    // The indentation at w (nearly always one block); answers where it ends.
    static char* Indent(char* w, std::string_view indent) {
        if (indent.size() > kBlock) return CopyBlocks(w, indent.data(), indent.size());
        std::memcpy(w, indent.data(), kBlock);
        return w + indent.size();
    }

    // count empty lines.
    void Empty(int count) {
        for (int i = 0; i < count; ++i) {
            if (list_ != nullptr) {
                list_->CloseLine();
            } else {
                EmitLineText(kToOutput, {});
            }
        }
    }

    // A line of a no-format block (a line of a LineList), unchanged: its every byte counts.
    void Copied(std::string_view line) {
        if (list_ == nullptr) {
            EmitBlockLine(kToOutput, line);
            return;
        }
        char* const start = list_->Room(line.size() + kBlock);
        Close(start, CopyBlocks(start, line.data(), line.size()));
    }

    // A generated comment: "<!--~", fill times the symbol, " ", the text and number, " "
    // (only with a text), the fill again and "~-->", behind its indentation.
    void Comment(std::string_view indent, char symbol, std::size_t fill, std::string_view text,
                 std::string_view number) {
        constexpr std::string_view kOpen = "<!--~";
        constexpr std::string_view kClose = "~-->";
        const std::size_t size = indent.size() + kOpen.size() + 2 * fill +
                                 (text.empty() ? 0 : text.size() + number.size() + 2) +
                                 kClose.size();
        std::string line;
        char* const start = list_ != nullptr ? list_->Room(size) : (line.resize(size), line.data());
        char* w = start;
        const auto put = [&w](std::string_view s) { w = std::copy(s.begin(), s.end(), w); };
        put(indent);
        put(kOpen);
        w = std::fill_n(w, fill, symbol);
        if (!text.empty()) {
            *w++ = ' ';
            put(text);
            put(number);
            *w++ = ' ';
        }
        w = std::fill_n(w, fill, symbol);
        put(kClose);
        if (list_ != nullptr) {
            Close(start, w);
        } else {
            EmitFormatted(kToOutput, line);
        }
    }

  private:
    void Close(const char* start, const char* end) {
        list_->Extend(static_cast<std::size_t>(end - start));
        list_->CloseLine();
    }

    LineList* list_;  // nullptr in a preview run
};

// "<TD>" as the line that a table cell's rule is looked up with (keys are read eight
// characters at a time).
constexpr char kTdLine[8] = {'<', 'T', 'D', '>'};

// Whether a rule treated as text gets its comment: only where it also breaks the line.
bool CommentWanted(int direction, const TagRecord& record) {
    if (!record.TreatAsText) return true;
    return (direction == 1 && record.CRLFLeading >= 1) ||
           (direction == -1 && record.CRLFFollowed >= 1);
}

// One formatter run.
class FormatRun {
  public:
    explicit FormatRun(const WhiteSpaceRules& rules)
        : d_(Data()),
          out_(d_),
          limit_(static_cast<std::size_t>(std::clamp(d_.Style.LineSize, 0, kMaxLineSize))),
          quotes_(d_.Style.BreakExcluder == "\""),
          cuts_(rules) {}

    // The output of a real page takes little more room than its parsed lines and blocks
    // (indentation, wrapped lines, comments); twice that is asked for at once (see
    // LineList::reserve).
    void ReserveOutput() {
        if (d_.PreviewRun) return;  // the preview box gets the lines
        const std::size_t chars = d_.ParsedLines.Text().size() + d_.NoFormatBlocks.Text().size();
        const std::size_t lines = d_.ParsedLines.size() + d_.NoFormatBlocks.size();
        d_.OutputLines.reserve(2 * chars, 2 * lines + chars / 64);
    }

    void Run() {
        ResetTagCounters();
        const std::size_t n = d_.ParsedLines.size();
        SetIndentLevel(0);
        ReserveOutput();
        if (!d_.PartialRun) {
            InitProgressBar(0, ProgressValue(n));
            ShowStatusLine("Formatting: " + d_.CurrentFile);
            if (d_.Style.UseWhileFormat) {
                std::string header = BuildDokuComment();
                EmitFormatted(kToOutput, header, false);
            }
        }
        for (std::size_t i = 0; i < n;) {
            // Messages every 64 lines and the progress bar every 100; the lines between are
            // formatted without looking (most take nanoseconds).
            if ((i & 0x3Fu) == 0) PumpMessages();
            if (i % 100 == 0) SetProgressPos(0, ProgressValue(i));
            const std::size_t stop = std::min({n, (i | 0x3Fu) + 1, (i / 100 + 1) * 100});
            for (; i < stop; ++i)
                FormatLine(i);
        }
        if (rule_ != &d_.CurrentTag) d_.CurrentTag = *rule_;
        SetProgressPos(0, ProgressValue(n));
        SetProgressPos(0, 0);
        // The caller shows "Formatted and saved: " once the result really is saved.
    }

  private:
    void FormatLine(std::size_t i) {
        const std::vector<bool>& markers = d_.ParsedIsMarker;  // see IsParsedMarker
        const std::string_view line = d_.ParsedLines[i];
        const std::vector<std::size_t>& rawRows = d_.ParsedRawRows;
        while (nextRawRow_ < rawRows.size() && rawRows[nextRawRow_] < i)
            ++nextRawRow_;
        rawPieces_ = nextRawRow_ < rawRows.size() && rawRows[nextRawRow_] == i;
        if (i < markers.size() && markers[i]) {
            FormatNoFormatBlock(line);
        } else if (line.size() > 1 && line[0] == '<' && !StartsWithRawPiece(line)) {
            // A lone "<" is text that touched the tag after it: it starts no tag, and read as
            // a tag cut off there it would take the first rule of the style.
            FormatTagLine(line);
        } else {
            EmitWrapped(line);
        }
    }

    // The key of a tag (kept when it has at most 16 characters) and its rule.
    struct KeyRule {
        static constexpr std::size_t kNotKept = ~std::size_t{0};

        std::string_view Key() const { return {key.data(), keySize}; }

        std::array<char, 16> key{};
        std::size_t keySize = kNotKept;
        TagRuleHit rule;
    };

    // The key and rule of the tag that begins the text, read by KeyBuffer and KeyLookup.
    KeyRule ReadKeyRule(std::string_view text) {
        const std::string_view key = keyBuffer_.KeyOf(text);
        KeyRule found;
        found.rule = rules_.Find(keyBuffer_, text);
        if (key.size() <= found.key.size()) {
            std::copy(key.begin(), key.end(), found.key.begin());
            found.keySize = key.size();
        }
        return found;
    }

    // The key and rule of the tag that begins the text, remembered by its prefix for the next
    // text with the same one; nearly all tags are found this way. Valid until the next call.
    [[gnu::always_inline]] const KeyRule& KeyRuleOf(std::string_view text) {
        const KeyPrefix prefix(text);
        if (prefix.head == 0) return unremembered_ = ReadKeyRule(text);
        const std::uint64_t hash = prefix.head ^ std::rotl(prefix.tail, 29);
        RecentKey& recent = recent_[(hash * 0x9E3779B97F4A7C15u) >> 56];
        if (!(recent.prefix == prefix)) recent = {prefix, ReadKeyRule(text)};
        return recent.found;
    }

    // Rule of the tag that begins the line into rule_ (as TagRuleIndex::Find finds it). A slot's
    // rule is used where it stands rather than copied into CurrentTag for every tag line (its
    // counter lives in the slot anyway); CurrentTag gets the rule last applied at the end of
    // the run. The default rule is used where it stands too when it counts nothing (it has no
    // slot of its own), else it is applied as a copy in CurrentTag, as is a slot whose record
    // names another slot.
    int LookupRule(std::string_view line) { return UseRule(KeyRuleOf(line).rule); }

    int UseRule(TagRuleHit found) {
        const auto [slot, direction] = found;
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
        KeyRule lastRule;
        std::string_view last;
        if (!lastTag.empty()) {
            lastRule = KeyRuleOf(lastTag);
            last = lastRule.keySize != KeyRule::kNotKept ? lastRule.Key() : lastKey_.KeyOf(lastTag);
        }
        EmitBlankLines(*rule_, 1);
        EmitTagComment(1, *rule_);
        EmitWrapped(line);
        if (!last.empty() && last != rule_->TagOpen) {
            const int d2 = UseRule(lastRule.rule);
            EmitTagComment(d2, *rule_);
            EmitBlankLines(*rule_, d2);
        }
    }

    void FormatNoFormatBlock(std::string_view marker) {
        const auto lines = NoFormatBlockLines(marker);
        if (!lines) return;
        const bool td = marker.find("<TD>") != std::string_view::npos;
        if (td) {
            LookupRule(std::string_view(kTdLine, 4));
            EmitBlankLines(*rule_, 1);
            AddIndent(rule_->isSelfIndent);
            EmitTagComment(1, *rule_);
        }
        for (const std::string_view blockLine : *lines) {
            // Table cells are formatted lines, empty ones too; the other blocks are copied
            // unchanged.
            if (td) {
                out_.Indented(IndentationOf(blockLine), blockLine);
            } else {
                out_.Copied(blockLine);
            }
        }
        if (td) {
            EmitTagComment(-1, *rule_);
            TakeBackIndent(rule_->isSelfIndent);
            EmitBlankLines(*rule_, -1);
        }
    }

    void AddIndent(int step) {
        int& level = d_.IndentLevel;
        if (step > 0) SetIndentLevel(std::min(level + IndentStep(step), kMaxIndentLevel));
    }

    // A level is only taken back when it is at least that large.
    void TakeBackIndent(int step) {
        const int level = d_.IndentLevel;
        const int s = IndentStep(step);
        if (s > 0 && s <= level) SetIndentLevel(level - s);
    }

    // IndentLevel and its indentation (behind BaseIndent in a selection run) in indent_;
    // kBlock readable characters follow it. Each width is built once per run.
    void SetIndentLevel(int level) {
        d_.IndentLevel = level;
        const long long columns =
            std::min(static_cast<long long>(level) * UsedSpacing(d_), kMaxIndentColumns);
        const auto width = static_cast<std::size_t>(std::max(columns, 0LL));
        if (width >= indentTexts_.size()) indentTexts_.resize(width + 1);
        std::string& text = indentTexts_[width];
        if (text.empty()) {
            const std::size_t tabs = d_.Settings.DoAllowTabs ? width / 8 : 0;
            text.assign(d_.PartialRun ? d_.BaseIndent : std::string());
            text.append(tabs, '\t').append(width - 8 * tabs, ' ').append(kBlock, ' ');
        }
        indent_ = std::string_view(text).substr(0, text.size() - kBlock);
    }

    // The indentation of a line; an empty line and one that begins with a TAB get none (an
    // empty indentation that still points at readable characters).
    std::string_view IndentationOf(std::string_view line) const {
        return line.empty() || line[0] == '\t' ? indent_.substr(0, 0) : indent_;
    }

    void EmitIndented(std::string_view text) {
        if (!text.empty()) out_.Indented(IndentationOf(text), text);
    }

    // The line cut at blanks into pieces of at most LineSize characters where it can be: at
    // the last candidate within the limit, else at the first one beyond it (a single word
    // longer than the limit stays whole). Each piece keeps its blank at the end (and loses it
    // with the trailing blanks).
    void EmitWrapped(std::string_view line) {
        // Trailing blanks are stripped from the output anyway; they must not decide the cuts,
        // or formatting the result again would wrap differently.
        line = WithoutTrailingBlanks(line);
        if (line.size() <= limit_) {
            EmitIndented(line);
            return;
        }
        cuts_.Mark(line, quotes_, rawPieces_);
        std::size_t from = 0;
        while (line.size() - from > limit_) {
            std::size_t cut = cuts_.LastIn(from, from + limit_);
            if (cut == CutCandidates::kNone) cut = cuts_.FirstFrom(from + limit_);
            if (cut == CutCandidates::kNone) break;
            EmitIndented(line.substr(from, cut + 1 - from));
            from = cut + 1;
        }
        EmitIndented(line.substr(from));
    }

    void EmitBlankLines(const TagRecord& rule, int direction) {
        const int k = direction == 1 ? rule.CRLFLeading : rule.CRLFFollowed;
        if (k > 1) out_.Empty(UsedLineBreaks(k) - 1);
    }

    // The generated start (1) or end (-1) comment line of the rule, when the style wants one.
    void EmitTagComment(int direction, TagRecord& record) {
        if (direction == 1 ? record.DoGenerateSComment : record.DoGenerateEComment)
            EmitWantedComment(direction, record);
    }

    // EmitTagComment once the rule asks for the comment (seldom: kept out of the line loop).
    [[gnu::noinline]] void EmitWantedComment(int direction, TagRecord& record) {
        if (d_.Style.DoDisableComments || !CommentWanted(direction, record)) return;
        const std::string& text = direction == 1 ? record.StartComment : record.EndComment;
        const std::string number =
            direction == 1 ? NextStartCounter(record) : PopEndCounter(record);
        const long long n =
            (static_cast<long long>(UsedCommentLength(record)) -
             static_cast<long long>(text.size()) - static_cast<long long>(number.size()) - 10) /
            2;
        const bool filled = n > 0 && !record.CommentSymbol.empty();
        out_.Comment(record.Cindent ? indent_ : std::string_view(),
                     filled ? record.CommentSymbol.front() : ' ',
                     filled ? static_cast<std::size_t>(n) : 0, text, number);
    }

    // A remembered prefix word and the key and rule it stands for.
    struct RecentKey {
        KeyPrefix prefix{std::string_view()};
        KeyRule found;
    };

    EngineData& d_;
    OutputLines out_;
    const std::size_t limit_;  // LineSize as used
    const bool quotes_;        // blanks inside quoted values are no cut candidates (else: tags)
    CutCandidates cuts_;
    const TagRuleIndex rules_{d_.TagTable};  // the style's rules as the run starts
    std::array<RecentKey, 256> recent_{};    // the prefixes met last
    KeyRule unremembered_;                   // the key of a tag without a prefix
    KeyBuffer keyBuffer_;
    KeyBuffer lastKey_;                     // the key of the tag that ends an inline line
    std::vector<std::string> indentTexts_;  // by width, built when first used
    std::string_view indent_;               // the indentation of IndentLevel
    TagRecord* rule_ = &d_.CurrentTag;      // the rule being applied
    std::size_t nextRawRow_ = 0;            // into ParsedRawRows: the first at or after the line
    bool rawPieces_ = false;                // the line being formatted holds a block as written
    int currentSlot_ = -1;                  // its slot (0: the default rule)
};

}  // namespace

void FormatParsedLines(const WhiteSpaceRules& rules) {
    FormatRun(rules).Run();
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
