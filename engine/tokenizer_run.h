#pragma once
// One run of the tokenizer (class Tokenizer) and what it knows of tags and blocks. Internal to
// the tokenizer: included by tokenizer.cpp, which runs it, and by the checks of its two readings
// of a tag (engine/checks/), which only the tests and the fuzz target link.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/byte_scan.h"
#include "engine/engine_data.h"
#include "engine/key_table.h"
#include "engine/line_output.h"
#include "engine/raw_blocks.h"
#include "engine/tag_reading.h"
#include "engine/tag_rules.h"
#include "engine/tag_text_folding.h"
#include "engine/text_routines.h"
#include "engine/tokenizer.h"
#include "engine/trimmer.h"
#include "engine/white_space_rules.h"

namespace engine {

struct TagReadingResult;

namespace {

constexpr std::size_t kNone = std::string::npos;

constexpr std::array<std::string_view, 49> kBlockTags{
    "<TR>",    "</TR>",      "</TD>",   "</DD>",        "</LI>",         "<UL>",
    "</UL>",   "<OL>",       "</OL>",   "<BLOCKQUOTE>", "</BLOCKQUOTE>", "<BODY>",
    "</BODY>", "<HEAD>",     "</HEAD>", "<DIR>",        "</DIR>",        "<DL>",
    "</DL>",   "</CAPTION>", "</DT>",   "<FRAMESET>",   "</FRAMESET>",   "</H1>",
    "</H2>",   "</H3>",      "</H4>",   "</H5>",        "</H6>",         "<MAP>",
    "</MAP>",  "<MENU>",     "</MENU>", "<NOFRAMES>",   "</NOFRAMES>",   "<SELECT>",
    "<TABLE>", "</TABLE>",   "</P>",    "<TEXTAREA>",   "</TEXTAREA>",   "</TH>",
    "<TITLE>", "</TITLE>",   "<HTML>",  "<META>",       "<OPTION>",      "<HR>",
    "<TD>",
};

// The elements that HTML lays out as blocks, or that show nothing in the text (HEAD, META,
// ...): whitespace beside their tags shows no blank, so they may go on lines of their own.
constexpr std::array<std::string_view, 72> kHtmlBlockNames{
    "ADDRESS", "AREA",     "ARTICLE", "ASIDE",    "BASE",   "BASEFONT",  "BGSOUND",    "BLOCKQUOTE",
    "BODY",    "BR",       "CAPTION", "CENTER",   "COL",    "COLGROUP",  "DD",         "DETAILS",
    "DIALOG",  "DIR",      "DIV",     "DL",       "DT",     "FIELDSET",  "FIGCAPTION", "FIGURE",
    "FOOTER",  "FORM",     "FRAME",   "FRAMESET", "H1",     "H2",        "H3",         "H4",
    "H5",      "H6",       "HEAD",    "HEADER",   "HGROUP", "HR",        "HTML",       "LEGEND",
    "LI",      "LINK",     "LISTING", "MAIN",     "MENU",   "META",      "NAV",        "NOFRAMES",
    "OL",      "OPTGROUP", "OPTION",  "P",        "PARAM",  "PLAINTEXT", "PRE",        "SEARCH",
    "SECTION", "SOURCE",   "SUMMARY", "TABLE",    "TBODY",  "TD",        "TEMPLATE",   "TFOOT",
    "TH",      "THEAD",    "TITLE",   "TR",       "TRACK",  "UL",        "XMP",        "ISINDEX",
};

// What the tokenizer needs to know about a tag key.
struct KeyInfo {
    int inlineSlot = 0;  // first as-text rule whose opening or closing is the key
    int pair = 0;        // no-format pair opened by the key
    bool blockTag = false;
    // HTML lays the element out as a block (or it shows nothing of its own, as HEAD): a line
    // break beside its tag shows no blank.
    bool htmlBlock = false;
    std::int8_t trim = 0;  // a trim pass follows: 1 it drops whitespace after the tag, 2 before
    // The inline slot's rule breaks the line before its opening, after its closing.
    bool breakBefore = false;
    bool breakAfter = false;
    // A stand-alone rule of the style names the tag: it goes on a line of its own, also where
    // it touches the text.
    bool ownLine = false;
    // Any of the above but the slot and trim: a tag whose name goes on past the key is another.
    bool nameMatters = false;
    bool wordBreak = false;  // a <WBR>
    // Read by TakeSpecialTag: a <WBR>, or the tag of an element that HTML lays out as a block
    // on a page whose stylesheets lay some out inline.
    bool special = false;
};

// Whether the page keeps every tag's case: its extension begins ".xml" (any case).
bool IsXmlPage(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return false;
    return UpperCaseText(file.substr(dot + 1, 3)) == "XML";
}

// The elements that HTML lays out as blocks and the page's stylesheets lay out inline (a
// navigation bar's LI), followed through the page by their tags: an opening tag's element is
// looked up in the rules; a closing tag closes the latest open element of its name, and counts
// as inline while any open element of its name is (more elements read inline than a browser
// shows so, never fewer: fewer line breaks are added).
class InlineShownBlocks {
  public:
    void Start(const WhiteSpaceRules* rules) {
        rules_ = rules != nullptr && rules->LaysOutInline() ? rules : nullptr;
        byName_.clear();
    }
    bool Active() const { return rules_ != nullptr; }

    // Whether the element of the tag raw (key: its key, "<LI>" or "</LI>") is laid out inline;
    // take: the tag is read now (an opening one opens its element, a closing one closes it).
    bool ShowsInline(std::string_view raw, std::string_view key, bool take) {
        const bool closing = key.size() > 1 && key[1] == '/';
        if (!closing && !take) return rules_->ShowsInline(raw);
        Open& open = byName_[std::string(key.substr(closing ? 2 : 1))];
        if (closing) {
            const bool shown = open.inlineCount > 0 || open.overflowed;
            if (take && !open.elements.empty()) {
                open.inlineCount -= open.elements.back() ? 1 : 0;
                open.elements.pop_back();
            }
            return shown;
        }
        const bool shown = rules_->ShowsInline(raw);
        open.elements.push_back(shown);
        open.inlineCount += shown ? 1 : 0;
        if (open.elements.size() > kMaxOpen) {
            // The oldest is forgotten; its name's closings count as inline from now on when it
            // was inline.
            open.overflowed |= open.elements.front();
            open.inlineCount -= open.elements.front() ? 1 : 0;
            open.elements.pop_front();
        }
        return shown;
    }

  private:
    static constexpr std::size_t kMaxOpen = 4096;  // open elements of one name remembered
    struct Open {
        std::deque<bool> elements;  // inline or not, the latest last
        std::size_t inlineCount = 0;
        bool overflowed = false;
    };
    const WhiteSpaceRules* rules_ = nullptr;
    // By name: only tags of elements that HTML lays out as blocks come here (a few dozen).
    std::unordered_map<std::string, Open> byName_;
};

// One run of the tokenizer. Positions are 0-based indexes into SourceText.
class Tokenizer {
  public:
    // A run over SourceText (Run) by the page's rules, which turns the TABs it passes over into
    // blanks in place.
    explicit Tokenizer(const WhiteSpaceRules& rules)
        : Tokenizer(Data().SourceText, Data().SourceText.data(), rules) {}
    // Reads the tags of source (StartReadingTags, ReadTagAt) and never writes to it.
    Tokenizer(const std::string& source, const WhiteSpaceRules& rules)
        : Tokenizer(source, nullptr, rules) {}

    void Run() {
        Start();
        std::size_t p = 0;
        while (p < n_) {
            if (p >= nextProgress_) ReportProgress(p);
            // Text runs up to a tag or the end.
            if (src_[p] != '<' || !StartsTagAt(src_, p)) {
                p = TakeText(p);
                if (p >= n_) break;
            }
            p = TakeTag(p);
        }
        FlushTextLine();
        SetProgressPos(0, ProgressValue(p));
        SetProgressPos(0, 0);
    }

    // Ready to read tags as a run with the tag case does (ReadTagAt).
    void StartReadingTags(int tagCase);

    // The tag at p read as a run reads it: fast, from the masks of its first sixteen characters
    // (as where sixteen are left), or the long way, character by character. Only the checks of
    // the two readings read tags so (engine/checks/, linked by the tests and the fuzz target).
    TagReadingResult ReadTagAt(std::size_t p, bool fast);

  private:
    Tokenizer(const std::string& source, char* page, const WhiteSpaceRules& rules)
        : d_(Data()), src_(source), page_(page), n_(source.size()), rules_(rules) {}

    // The quotes outside values of the tag at p (length characters), as QuoteOpensValue tells
    // of them: "1" opens a value, "0" does not, "?" it cannot tell (and the rest is not read).
    std::string QuotesAsMasksRead(std::size_t p, std::size_t length) const;
    // The same as TagReading tells of them, character by character.
    std::string QuotesAsBytesRead(std::size_t p) const;

    struct BlockEndCache {
        std::size_t from = kNone;  // kNone: nothing cached yet
        std::size_t end = 0;
        std::size_t hit = kNone;
    };

    void Start() {
        // The lists keep their memory from run to run. The parsed lines hold about as many
        // characters as the page (whitespace folded, a few markers added), a line per 16
        // characters at most for a real page; the blocks at most the page.
        d_.OutputLines.clear();
        d_.ParsedLines.clear();
        d_.NoFormatBlocks.clear();
        d_.ParsedLines.reserve(n_ + n_ / 8, n_ / 16);
        d_.NoFormatBlocks.reserve(n_, n_ / 32);
        d_.ParsedIsMarker.clear();
        d_.ParsedRawRows.clear();
        d_.NoFormatMarkerRows.clear();
        d_.BlockBlankAfter.clear();
        d_.SourceLength = static_cast<std::int64_t>(n_);
        InitProgressBar(0, ProgressValue(n_));
        lineBlank_ = true;
        d_.LastBlockMarker = "###:0";
        tagCase_ = IsXmlPage(d_.CurrentFile) ? 3 : d_.Style.TagCase;
        ShowRunStatus("Parsing: " + d_.CurrentFile);
        keepsElements_ = !rules_.Empty();
        inlineShown_.Start(&rules_);
        BuildKeyIndex();
    }

    // Every key that means something to the tokenizer: the as-text rules (first slot wins;
    // "</H>" stands for "</H1>".."</H6>"), the no-format openings and the block tags.
    void BuildKeyIndex() {
        const TagTableData& table = d_.TagTable;
        const int count = UsedTagCount(table);
        const auto addInline = [this](const std::string& key, int slot) {
            KeyInfo& info = keys_[key];
            if (info.inlineSlot != 0) return;
            info.inlineSlot = slot;
            info.breakBefore = d_.TagTable[slot].CRLFLeading > 0;
            info.breakAfter = d_.TagTable[slot].CRLFFollowed > 0;
            info.nameMatters |= info.breakBefore || info.breakAfter;
        };
        for (int i = 1; i <= count; ++i) {
            const TagRecord& slot = table[i];
            if (!slot.TreatAsText) {
                for (const std::string* key : {&slot.TagOpen, &slot.TagClose}) {
                    if (!key->empty()) keys_[*key].ownLine = keys_[*key].nameMatters = true;
                }
                continue;
            }
            addInline(slot.TagOpen, i);
            addInline(slot.TagClose, i);
            if (slot.TagClose == "</H>") {
                for (char h = '1'; h <= '6'; ++h)
                    addInline(std::string("</H") + h + ">", i);
            }
        }
        for (int pair = kPairCount - 1; pair >= 1; --pair) {
            const std::string open(d_.NoFormatPairs[static_cast<std::size_t>(pair)].open);
            KeyInfo& info = keys_[open];
            info.pair = pair;
            info.nameMatters = true;
            // "<style/>" opens a STYLE as "<style>" does: HTML passes over the "/" of an
            // element that has content.
            if (OpensWithSlashToo(pair)) {
                KeyInfo& slashed = keys_[open.substr(0, open.size() - 1) + "/>"];
                slashed.pair = pair;
                slashed.nameMatters = true;
            }
        }
        for (std::string_view tag : kBlockTags)
            keys_[std::string(tag)].blockTag = keys_[std::string(tag)].nameMatters = true;
        if (d_.TrimFollows) {
            for (const std::string& tag : EnabledTrimTags()) {
                keys_[tag].trim = tag.size() > 1 && tag[1] == '/' ? 2 : 1;
                trimsCellOpen_ |= tag == "<TD>";
                trimsCellClose_ |= tag == "</TD>";
            }
        }
        keys_["<WBR>"].wordBreak = keys_["<WBR>"].special = keys_["<WBR>"].nameMatters = true;
        std::string key;
        for (std::string_view name : kHtmlBlockNames) {
            key.assign("</").append(name).append(">");
            keys_[key].htmlBlock = keys_[key].nameMatters = true;
            keys_[key].special |= inlineShown_.Active();
            key.erase(1, 1);
            keys_[key].htmlBlock = keys_[key].nameMatters = true;
            keys_[key].special |= inlineShown_.Active();
        }
    }

    // What the key just read of the tag at p in s (the source, or a start of it) means. A key
    // ends before the first character that is no letter, digit, "/" or "%": where the tag's
    // name goes on past it ("<p-x>", "<td)>"), the tag is none that HTML knows, so neither a
    // block nor a no-format block, and the style's line breaks around its rule's tag do not
    // hold for it.
    [[gnu::always_inline]] KeyInfo InfoOfTagAt(std::string_view s, std::size_t p) {
        const KeyInfo* found = lookup_.Find(keyBuffer_);
        if (found == nullptr) return {};
        const KeyInfo& info = *found;
        return info.nameMatters && NameGoesOn(s, p) ? AsOtherTag(info) : info;
    }
    [[gnu::always_inline]] KeyInfo InfoOfTagAt(std::size_t p) { return InfoOfTagAt(src_, p); }

    // The tag at p (its key just read), whose element HTML lays out as a block, as the page's
    // stylesheets lay it out: laid out inline, its tags keep the whitespace at their edges as
    // written, whatever the style's rule for the tag (written for a block) says of lines of
    // their own. take: the tag is read now.
    [[gnu::noinline]] KeyInfo AsPageShowsIt(std::size_t p, KeyInfo info, bool take) {
        if (!inlineShown_.ShowsInline(RawTagAt(src_, p), keyBuffer_.Key(), take)) return info;
        info.htmlBlock = info.blockTag = info.ownLine = false;
        info.breakBefore = info.breakAfter = false;
        if (info.pair == kPairTd) info.pair = 0;
        return info;
    }

    [[gnu::noinline]] static KeyInfo AsOtherTag(KeyInfo info) {
        info.htmlBlock = info.blockTag = info.breakBefore = info.breakAfter = false;
        info.ownLine = info.nameMatters = info.wordBreak = info.special = false;
        info.pair = 0;
        return info;
    }

    [[gnu::always_inline]] bool NameGoesOn(std::string_view s, std::size_t p) const {
        return TagNameGoesOn(s, p, keyBuffer_.Key());
    }

    // The source from p (at most its size) on, without the bounds check of substr on the hot
    // path of every tag.
    std::string_view SourceFrom(std::size_t p) const { return {src_.data() + p, n_ - p}; }

    // Every 1000 characters: the progress, and the host's pending messages.
    void ReportProgress(std::size_t p) {
        const std::size_t step = p / 1000;
        nextProgress_ = (step + 1) * 1000;
        SetProgressPos(0, ProgressValue(step * 1000));
        PumpMessages();
    }

    // Text up to the next "<" that starts a tag is folded onto the text line being gathered
    // (the open line of ParsedLines).
    std::size_t TakeText(std::size_t p) {
        // In pieces of at most kPiece characters, so that the room asked for stays small.
        constexpr std::size_t kPiece = 64 * 1024;
        LineList& line = d_.ParsedLines;
        bool first = true;  // the character at p is text, even a "<"
        while (p < n_) {
            const std::size_t n = std::min(n_ - p, kPiece);
            const Folded folded = FoldText(page_ + p, n, n_ - p, line.Room(n), lineBlank_, first);
            first = false;
            line.Extend(folded.written);
            p += folded.read;
            if (folded.read < n) break;
        }
        return p;
    }

    // A tag of at most sixteen characters, none of them a control character, blank, quote or
    // non-ASCII character (as "<code>" or "</section>", most tags of a page), is plain: all of
    // it is name and ">", and it is read by putting its name in the style's case. The length
    // of any other tag is known too when it ends within sixteen characters.
    struct PlainTag {
        std::size_t length = 0;  // 0: not known (the tag goes on past sixteen characters)
        bool plain = false;
        Bytes16 cased;
        std::uint32_t quotes = 0;  // the quotes before its first ">" (bit i: character i)
    };

    std::size_t TakeTag(std::size_t p) {
        const PlainTag plain = ReadKeyOfTag(p, p + 16 <= n_);
        const KeyInfo info = InfoOfTagAt(p);
        if (info.special) return TakeSpecialTag(p, info, plain);
        if (info.trim != 0) return TakeTrimTag(p, info, plain);
        return TakeTagAs(p, info, plain);
    }

    // A <WBR> (TakeWordBreak), or a block element's tag as the page's stylesheets lay the
    // element out (AsPageShowsIt).
    [[gnu::noinline]] std::size_t TakeSpecialTag(std::size_t p, KeyInfo info,
                                                 const PlainTag& plain) {
        if (info.wordBreak && info.trim == 0) return TakeWordBreak(p, info, plain);
        if (info.htmlBlock && inlineShown_.Active()) info = AsPageShowsIt(p, info, true);
        if (info.trim != 0) return TakeTrimTag(p, info, plain);
        return TakeTagAs(p, info, plain);
    }

    // The key of the tag at p into keyBuffer_ and, read fast (sixteen characters from p on),
    // what its first sixteen characters tell of its reading; the long way, a key alone.
    [[gnu::always_inline]] PlainTag ReadKeyOfTag(std::size_t p, bool fast) {
        if (!fast) {
            keyBuffer_.KeyOf(SourceFrom(p));
            return {};
        }
        // The tests on the tag's first sixteen characters serve its key and its reading.
        const Bytes16 x = Bytes16::Load(src_.data() + p);
        const Mask16 small = x.In('a', 'z');
        const Mask16 capitals = x.In('A', 'Z');
        const Mask16 keyChars =
            small | capitals | x.In('0', '9') | x.Is('<') | x.Is('/') | x.Is('%');
        const Bytes16 upper = x.FlipCase(small);
        keyBuffer_.KeyOfBlock(upper, keyChars.Bits(), SourceFrom(p));
        PlainTag plain = PlainTagOf(x, tagCase_ == 1   ? upper
                                       : tagCase_ == 2 ? x.FlipCase(capitals)
                                                       : x);
        // A quote may open a value that holds the ">".
        if (plain.quotes != 0 && !ValuesClosedBefore(p, plain.quotes)) plain = {};
        return plain;
    }

    // A tag that the trim pass after this one trims around: read as that pass leaves it, with
    // no whitespace before a closing, none after an opening.
    [[gnu::noinline]] std::size_t TakeTrimTag(std::size_t p, const KeyInfo& info,
                                              const PlainTag& plain) {
        if (info.trim == 2) DropOpenLineBlank();
        std::size_t next = TakeTagAs(p, info, plain);
        // After a block (a table cell of tags alone) the trim has nothing more to do.
        if (info.trim != 1 || next > p + RawTagAt(src_, p).size() + 1) return next;
        while (next < n_ && IsBlankChar(src_[next]))
            ++next;
        DropOpenLineBlank();
        lineBlank_ = true;
        return next;
    }

    void DropOpenLineBlank() {
        LineList& line = d_.ParsedLines;
        const std::string_view open = line.OpenLine();
        if (!open.empty() && open.back() == ' ') line.CutText(line.TextSize() - 1);
    }

    [[gnu::always_inline]] std::size_t TakeTagAs(std::size_t p, const KeyInfo& info,
                                                 const PlainTag& plain) {
        const int t = info.inlineSlot;
        const int pair = src_[p + 1] == '!' && CdataAt(src_, p) ? kPairCdata : info.pair;
        if (keepsElements_ && (pair == 0 || pair == kPairTd)) {
            const std::size_t end = KeptElementEnd(src_, p, rules_);
            if (end != kNone) return TakeKeptElement(p, WithoutPageEnd(p, end), info.htmlBlock);
        }
        if (pair == kPairOwnComment && IsOwnComment(p)) return DropOwnComment(p);
        // A comment that compressing purges goes here: the text around it is joined as if it
        // never was there, in this run as in the next.
        if ((pair == kPairComment || pair == kPairOwnComment) && PurgesComment(p))
            return CommentEnd(src_, p);
        if (pair == kPairTitle) {
            if (const std::size_t closing = TitleClosing(p); closing != kNone)
                return TakeTitle(p, info, plain, closing);
        }
        if (t == 0 && !info.htmlBlock && !info.ownLine && pair != kPairTd) {
            // A tag or block that HTML shows inline and the style has no rule for, touching the
            // text or tag before or after it, stays on the text line: on a line of its own it
            // would gain a blank.
            if (pair == 0 && TagGlues(p, plain)) {
                KeyInfo asInline = info;
                asInline.breakBefore = asInline.breakAfter = false;
                return AppendInlineTag(p, asInline, plain);
            }
            if (const std::size_t end = GluedBlockEnd(p, pair); end != kNone)
                return AppendGluedBlock(p, end);
        }
        if (t == 0) FlushTextLine();
        if (pair == kPairTd) {
            const std::size_t cellEnd = TagOnlyCellEnd(p);
            if (cellEnd != kNone) return EmitTdBlock(p, cellEnd);
        } else if (pair != 0) {
            return EmitNoFormatBlock(p, pair);
        }
        return t > 0 ? AppendInlineTag(p, info, plain) : EmitStandaloneTag(p, info.blockTag, plain);
    }

    // The plain tag whose first sixteen characters are x (a "<" that starts a tag), and cased
    // in the style's tag case.
    static PlainTag PlainTagOf(const Bytes16& x, const Bytes16& cased) {
        const std::uint32_t gt = x.Equal('>');
        if (gt == 0) return {};
        const std::uint32_t inTag = (gt ^ (gt - 1));  // up to the first ">"
        // A "/" after the name's start ends the name: what follows it keeps its case.
        const std::uint32_t odd =
            (x.In(0, ' ') | x.Is('"') | x.Is('\'') | x.High() | x.Is('?') | x.Is('!')).Bits() |
            (x.Equal('/') & ~3u);
        const auto length = static_cast<std::size_t>(std::countr_zero(gt)) + 1;
        // A quote may open a value that holds the ">" (see ValuesClosedBefore).
        if (const std::uint32_t quotes = (x.Equal('"') | x.Equal('\'')) & inTag; quotes != 0)
            return {length, false, {}, quotes};
        if ((odd & inTag) != 0)
            return {length, false, {}};  // "<?" keeps its case: read the long way
        return {length, true, cased};
    }

    // A <wbr> is a break opportunity of no width, which a browser shows as a character of no
    // width: whitespace beside it that holds a line end shows nothing there, blanks alone show
    // one blank. So it stays on the text line (whatever the style's rule for it), whitespace
    // beside it that holds a line end goes, and a blank kept beside it is no place to cut the
    // line (ParsedRawRows).
    [[gnu::noinline]] std::size_t TakeWordBreak(std::size_t p, KeyInfo info,
                                                const PlainTag& plain) {
        if (LineEndBefore(p)) DropBlankBefore();
        const std::string_view open = d_.ParsedLines.OpenLine();
        bool blankBeside = !open.empty() && open.back() == ' ';
        info.breakBefore = info.breakAfter = false;
        std::size_t next = AppendInlineTag(p, info, plain);
        std::size_t end = next;
        bool lineEnd = false;
        for (std::size_t q = lineBlank_ ? next - 1 : next;
             q < n_ && (IsSourceBlank(src_[q]) || src_[q] == '\r'); ++q) {
            lineEnd |= src_[q] == '\n';
            end = q + 1;
        }
        if (lineEnd) {
            DropOpenLineBlank();
            lineBlank_ = false;
            next = end;
        }
        blankBeside |= lineBlank_;
        const std::size_t row = d_.ParsedLines.size();  // the open line's
        if (blankBeside && (d_.ParsedRawRows.empty() || d_.ParsedRawRows.back() != row))
            d_.ParsedRawRows.push_back(row);
        return next;
    }

    // The blank that ends the text gathered: on the open line, or, while that is empty, on the
    // last line when that is a tag or text line.
    void DropBlankBefore() {
        LineList& lines = d_.ParsedLines;
        if (!lines.OpenLine().empty() || lines.empty()) {
            DropOpenLineBlank();
            return;
        }
        const std::string_view last = lines.back();
        if (last.size() > 1 && last.back() == ' ' && !d_.ParsedIsMarker.back()) lines.CutLastLine();
    }

    // Whether the whitespace right before p holds a line end.
    bool LineEndBefore(std::size_t p) const {
        for (std::size_t q = p; q > 0 && (IsSourceBlank(src_[q - 1]) || src_[q - 1] == '\r'); --q) {
            if (src_[q - 1] == '\n') return true;
        }
        return false;
    }

    // Ends the text line being gathered: a line of blanks alone (CRs among them) is dropped.
    void FlushTextLine() {
        LineList& lines = d_.ParsedLines;
        const std::string_view line = lines.OpenLine();
        lineBlank_ = true;  // the next line's leading blanks go
        if (line.empty() || (line[0] == '\r' && IsBlankText(line))) {
            lines.DropOpenLine();
            return;
        }
        lines.CloseLine();
        d_.ParsedIsMarker.push_back(false);
        if (blockBefore_ > 0) d_.BlockBlankAfter[blockBefore_ - 1] = true;
        blockBefore_ = 0;
    }
    // The text line gathered so far ends before a block, as it does before any other line.
    void EndTextBeforeBlock() { FlushTextLine(); }

    // One blank is kept after a tag that the source follows with whitespace, unless the tag
    // is one of the block tags.
    [[gnu::always_inline]] bool KeepBlankAfterTag(bool blockTag, std::size_t after) const {
        return !blockTag && after < n_ && IsSourceBlank(src_[after]);
    }

    // How a tag was read: its length in the source, whether it needs TidyTagText, and whether
    // it holds nothing but its name and brackets (no blank, control character or quote).
    struct TagRead {
        std::size_t length;
        bool tidy;
        bool plain;
    };

    // ReadSourceTag for the tag at p, onto the end of the list's text (with room for one more
    // character). A plain tag, as most are, is read right here.
    [[gnu::always_inline]] TagRead ReadTag(std::size_t p, const PlainTag& plainTag,
                                           LineList& list) const {
        if (plainTag.plain) {
            plainTag.cased.Store(list.Room(17));
            list.Extend(plainTag.length);
            return {plainTag.length, true, true};
        }
        return ReadOtherTag(p, plainTag.length, list);
    }

    // ReadTag for a tag that is not plain; length is the tag's when it is known already.
    [[gnu::noinline]] TagRead ReadOtherTag(std::size_t p, std::size_t length,
                                           LineList& list) const {
        if (length == 0) {
            if (const TagRead read = ReadLongTag(p, list); read.length > 0) return read;
        }
        return ReadTagByBytes(p, length, list);
    }

    // ReadTag the long way, character by character; length is the tag's when it is known
    // already.
    TagRead ReadTagByBytes(std::size_t p, std::size_t length, LineList& list) const {
        std::string_view raw =
            length > 0 ? std::string_view(src_).substr(p, length) : RawTagAt(src_, p);
        if (p + raw.size() == n_ && raw.back() != '>') {
            // A tag that runs to the end of the page: the whitespace and line ends there are
            // not its own (kept in a value left open, they would grow by a line each run).
            while (raw.size() > 1 && (IsSourceBlank(raw.back()) || raw.back() == '\r'))
                raw.remove_suffix(1);
        }
        const bool tidy = ReadSourceTag(raw, tagCase_, list.Room(raw.size() + 1));
        list.Extend(raw.size());
        return {raw.size(), tidy, false};
    }

    // ReadTag for a tag that goes on past its first sixteen characters, in one pass: it is
    // copied sixteen characters at a time while its end is looked for, and whether it holds
    // anything to fold with it. length 0, with nothing read, when its end does not come within
    // kLongTag characters and sixteen characters before the end of the source.
    TagRead ReadLongTag(std::size_t p, LineList& list) const {
        constexpr std::size_t kLongTag = 4096;
        const std::size_t limit = std::min(n_ - p, kLongTag);
        char* const out = list.Room(limit + 16);
        std::uint32_t blankBefore = 0;
        bool fold = false;
        char open = 0;  // the quote of a value open after the blocks passed
        for (std::size_t i = 0; i + 16 <= limit; i += 16) {
            const Bytes16 x = Bytes16::Load(src_.data() + p + i);
            x.Store(out + i);
            const std::uint32_t odd = FoldMarks(x, blankBefore);
            const std::uint32_t gt = x.Equal('>');
            const std::uint32_t upToGt = gt != 0 ? gt ^ (gt - 1) : 0xFFFFu;
            // The quotes up to the first ">", one by one (few): which open and close values.
            for (std::uint32_t q = (x.Equal('"') | x.Equal('\'')) & upToGt; q != 0; q &= q - 1) {
                const std::size_t at = p + i + static_cast<std::size_t>(std::countr_zero(q));
                if (open == 0) {
                    const int opens = QuoteOpensValue(p, at);
                    if (opens < 0) return {0, false, false};  // read the long way
                    if (opens > 0) open = src_[at];
                } else if (src_[at] == open) {
                    open = 0;
                }
            }
            if (gt != 0) {
                const std::size_t length = i + static_cast<std::size_t>(std::countr_zero(gt)) + 1;
                // A ">" inside a value ends no tag: its end is looked for the long way.
                if (open != 0) return {0, false, false};
                const bool nothingToFold = !fold && (odd & (gt ^ (gt - 1))) == 0;
                const bool tidy = ReadCopiedTag(out, length, tagCase_, nothingToFold);
                list.Extend(length);
                return {length, tidy, false};
            }
            fold |= odd != 0;
        }
        return {0, false, false};
    }

    // Whether every value that the quotes (bit i: the character at p + i) open is closed among
    // them: then the ">" after them ends the tag at p; else it lies in a value (or the tag is
    // one to read the long way).
    bool ValuesClosedBefore(std::size_t p, std::uint32_t quotes) const {
        char open = 0;
        for (; quotes != 0; quotes &= quotes - 1) {
            const std::size_t at = p + static_cast<std::size_t>(std::countr_zero(quotes));
            if (open == 0) {
                const int opens = QuoteOpensValue(p, at);
                if (opens < 0) return false;
                if (opens > 0) open = src_[at];
            } else if (src_[at] == open) {
                open = 0;
            }
        }
        return open == 0;
    }

    // Whether the quote at at, outside the values of the tag at p that come before it, opens
    // a value as HTML reads the tag (TagReading), told from the characters just before it:
    // 1 it does, 0 it does not, -1 they do not tell (rare; the tag is read the long way). A
    // quote opens one right after the "=" that follows an attribute's name: a word that a blank
    // comes before, and no "=" before that blank.
    int QuoteOpensValue(std::size_t p, std::size_t at) const {
        const std::size_t name = src_[p + 1] == '/' ? p + 2 : p + 1;
        if (!IsAsciiLetter(src_[name])) return -1;  // no tag with a name
        const char* const s = src_.data();
        const auto is = [s](std::size_t k, std::uint8_t what) {
            return (kTagChars[static_cast<unsigned char>(s[k])] & what) != 0;
        };
        std::size_t k = at;
        while (k > name && is(k - 1, kTagBlank))
            --k;
        if (k <= name || s[k - 1] != '=') return 0;
        std::size_t j = k - 1;  // the "="
        while (j > name && is(j - 1, kTagBlank))
            --j;
        if (j <= name || is(j - 1, kEndsWord)) return -1;
        std::size_t w = j - 1;  // the word before the "="
        while (w > name && !is(w - 1, kEndsWord))
            --w;
        if (w == name) return 0;  // the tag's name: "<p=" or "<p =" opens nothing
        if (!is(w - 1, kTagBlank)) return -1;
        std::size_t b = w - 1;
        while (b > name && is(b - 1, kTagBlank))
            --b;
        return s[b - 1] == '=' ? -1 : 1;
    }

    // The characters that QuoteOpensValue looks for: blanks as HTML reads them in a tag, and
    // the characters that end a word there.
    static constexpr std::uint8_t kTagBlank = 1;
    static constexpr std::uint8_t kEndsWord = 2;
    static constexpr std::array<std::uint8_t, 256> kTagChars = [] {
        std::array<std::uint8_t, 256> t{};
        for (const char c : {' ', '\t', '\n', '\r', '\f'})
            t[static_cast<unsigned char>(c)] = kTagBlank | kEndsWord;
        for (const char c : {'/', '=', '"', '\'', '<', '>'})
            t[static_cast<unsigned char>(c)] = kEndsWord;
        return t;
    }();

    // The tag is read onto the text line being gathered and folded with it.
    [[gnu::always_inline]] std::size_t AppendInlineTag(std::size_t p, const KeyInfo& info,
                                                       const PlainTag& plain) {
        LineList& line = d_.ParsedLines;
        if (p + 1 >= n_) {  // a "<" at the very end
            line.Append('<');
            lineBlank_ = false;
            return n_;
        }
        // Reading keeps the character after the "<" (a "/" stays a "/"). The rule's line breaks
        // hold wherever the tag stands.
        if (info.breakBefore && src_[p + 1] != '/') FlushTextLine();
        const std::size_t at = line.TextSize();
        const TagRead read = ReadTag(p, plain, line);
        std::size_t next = p + read.length;
        const bool blank = KeepBlankAfterTag(info.blockTag, next);
        next += blank ? 1 : 0;
        // The tag's blanks are folded as it is read, its quoted values kept as written.
        TidyTag(line, at, read.tidy, blank);
        lineBlank_ = blank;
        if (info.breakAfter && line.TextSize() > at + 1 && line.TextData()[at + 1] == '/')
            FlushTextLine();
        return next;
    }

    [[gnu::always_inline]] std::size_t EmitStandaloneTag(std::size_t p, bool blockTag,
                                                         const PlainTag& plain) {
        blockBefore_ = 0;
        LineList& tag = d_.ParsedLines;  // built in place; a tag is never one blank
        const std::size_t at = tag.TextSize();
        const TagRead read = ReadTag(p, plain, tag);
        std::size_t next = p + read.length;
        const bool tidy = read.tidy;
        const bool blank = KeepBlankAfterTag(blockTag, next);
        next += blank ? 1 : 0;
        TidyTag(tag, at, tidy, blank);
        CloseTagLine();
        return next;
    }

    // The open line of ParsedLines, a tag, becomes a line of its own.
    void CloseTagLine() {
        d_.ParsedLines.CloseLine();
        d_.ParsedIsMarker.push_back(false);
    }

    // Position of the ">" that ends the first closing at or after from (the last position of
    // the text when there is none).
    std::size_t FindBlockEnd(std::size_t from, std::string_view closing) {
        BlockEndCache& cache = closing == kNoFormatPairs[kPairTd].close ? tdCache_ : otherCache_;
        if (cache.from != kNone && from >= cache.from && closing == lastClosing(cache) &&
            (cache.hit == kNone || cache.hit >= from)) {
            return cache.end;
        }
        const std::size_t hit = FindClosing(src_, closing, from);
        std::size_t end = n_ - 1;
        if (hit != kNone) {
            const std::size_t gt = TagEndAt(src_, hit);
            if (gt != kNone) end = gt;
        }
        cache = {from, end, hit};
        if (&cache == &otherCache_) otherClosing_ = closing;
        return end;
    }

    // Position of the last character of the block of the pair that opens at p (the last
    // position of the text when it runs to the end).
    std::size_t BlockEnd(std::size_t p, int pair) {
        // Asked twice for the same block: whether it touches the text, and to emit it.
        if (p == lastBlockAt_ && pair == lastBlockPair_) return lastBlockEnd_;
        lastBlockAt_ = p;
        lastBlockPair_ = pair;
        return lastBlockEnd_ = FindEndOfBlock(p, pair);
    }

    std::size_t FindEndOfBlock(std::size_t p, int pair) {
        std::size_t end = kNone;
        switch (pair) {
            case kPairComment:
                end = CommentEnd(src_, p);
                if (end != kNone) --end;
                break;
            case kPairPre:
                end = PreEnd(src_, p);
                break;
            case kPairScript:
                end = ScriptEnd(src_, p);
                break;
            case kPairPlaintext:
                break;
            default:
                return FindBlockEnd(p + 1, d_.NoFormatPairs[static_cast<std::size_t>(pair)].close);
        }
        return end == kNone ? n_ - 1 : end;
    }

    std::string_view lastClosing(const BlockEndCache& cache) const {
        return &cache == &tdCache_ ? kNoFormatPairs[kPairTd].close : otherClosing_;
    }

    void EmitMarker(int pair) {
        std::string& marker = tag_;
        marker.assign("###");
        marker += d_.NoFormatPairs[static_cast<std::size_t>(pair)].open;
        AppendNextMarkerNumber(marker, d_.LastBlockMarker);
        d_.LastBlockMarker = marker;
        EmitLineText(kToParsed, marker);
        d_.ParsedIsMarker.back() = true;
        d_.NoFormatMarkerRows.push_back(d_.NoFormatBlocks.size());
        d_.BlockBlankAfter.push_back(false);
        blockBefore_ = 0;
        EmitLineText(kToNoFormat, marker);
    }

    // A block left open runs to the end of the page, but the whitespace and line ends there
    // are not its own: kept in the block, they would grow by one line each time the page is
    // processed.
    std::size_t WithoutPageEnd(std::size_t p, std::size_t end) const {
        if (end + 1 == n_) {
            while (end > p && IsSourceBlank(src_[end]))
                --end;
        }
        return end;
    }

    // Remembers the block just emitted when whitespace follows it, for the next text line.
    std::size_t EndOfBlock(std::size_t end) {
        if (end + 1 < n_ && IsSourceBlank(src_[end + 1])) blockBefore_ = d_.BlockBlankAfter.size();
        return end + 1;
    }

    // Only a comment that closes with "~-->" is one of ours and is dropped (the text around it
    // joined as the comment never was there); any other "<!--~" comment is an ordinary comment.
    bool IsOwnComment(std::size_t p) {
        const std::size_t end = BlockEnd(p, kPairComment);
        const std::size_t close = end >= 2 ? end - 2 : 0;
        // Right after a "<" of the text it stays: dropped, it would join that "<" with what
        // follows into a tag.
        return end < n_ && src_.compare(close, 3, "-->") == 0 && close >= p + 5 &&
               src_[close - 1] == '~' && (p == 0 || src_[p - 1] != '<');
    }
    std::size_t DropOwnComment(std::size_t p) { return BlockEnd(p, kPairComment) + 1; }

    // The pairs whose opening is an element's tag that HTML reads alike with a "/" before its
    // ">" (a cell's TD is left to its own reading).
    static bool OpensWithSlashToo(int pair) {
        return pair == kPairPre || pair == kPairScript || pair == kPairStyle ||
               pair == kPairTextarea || pair == kPairTitle || pair == kPairXmp ||
               pair == kPairListing || pair == kPairPlaintext;
    }

    // Blocks that HTML shows inline or not at all, which may touch the text around them.
    static bool GluesInline(int pair) {
        return pair == kPairComment || pair == kPairOwnComment || pair == kPairServerScript ||
               pair == kPairScript || pair == kPairStyle || pair == kPairTextarea ||
               pair == kPairCdata;
    }

    // Whether compressing purges the comment at p: one that is no server-side include, that
    // ends, and that follows no "<" of the text (purged, it would join that "<" with what
    // follows into a tag).
    bool PurgesComment(std::size_t p) const {
        return d_.RunMode == kCompress && d_.Style.DoPurgeComments &&
               src_.compare(p, 5, "<!--#") != 0 && CommentEnd(src_, p) != kNone &&
               (p == 0 || src_[p - 1] != '<');
    }

    // Where the source at q goes on after the comments there that go from the page (ours,
    // and those that compressing purges). The answer is remembered: a chain of such comments
    // is asked for once per comment.
    std::size_t AfterVanishingComments(std::size_t q) {
        if (q >= vanishFrom_ && q <= vanishTo_) return vanishTo_;
        const std::size_t from = q;
        while (q < n_ && src_[q] == '<' && CommentAt(src_, q) &&
               ((src_.compare(q, 5, "<!--~") == 0 && IsOwnComment(q)) || PurgesComment(q))) {
            q = CommentEnd(src_, q);
        }
        vanishFrom_ = from;
        vanishTo_ = q;
        return q;
    }

    // Whether the source at q goes on with something shown inline: text, or a tag that HTML does
    // not lay out as a block (and the style does not put on a line of its own).
    bool TouchesRight(std::size_t q) {
        q = AfterVanishingComments(q);
        if (q >= n_) return false;
        const char c = src_[q];
        if (IsSourceBlank(c) || c == '\r') return false;
        if (c != '<' || !StartsTagAt(src_, q)) return true;
        keyBuffer_.KeyOf(std::string_view(src_).substr(q));
        KeyInfo info = InfoOfTagAt(q);
        if (info.htmlBlock && inlineShown_.Active()) info = AsPageShowsIt(q, info, false);
        // A tag that the style's rule puts on a line of its own touches nothing: what comes
        // before it goes on a line of its own as it will when the result is read again.
        return !info.htmlBlock && (!info.ownLine || info.inlineSlot > 0);
    }

    // Whether the tag at p stays on the text line: the text line ends in no blank (text or an
    // inline tag touches it), or what follows the tag touches it.
    bool TagGlues(std::size_t p, const PlainTag& plain) {
        if (!lineBlank_) return true;
        const std::size_t end = plain.length > 0 ? p + plain.length - 1 : TagEndAt(src_, p);
        return end != kNone && TouchesRight(end + 1);
    }

    // The last position of the block of the pair at p when it stays on the text line, as a tag
    // does (TagGlues); kNone when it goes on lines of its own as before.
    std::size_t GluedBlockEnd(std::size_t p, int pair) {
        if (pair == 0 || !GluesInline(pair)) return kNone;
        const std::size_t end =
            WithoutPageEnd(p, BlockEnd(p, pair == kPairOwnComment ? kPairComment : pair));
        return !lineBlank_ || TouchesRight(end + 1) ? end : kNone;
    }

    // The block from p to end onto the text line, as written (its line breaks as the page's
    // line end).
    std::size_t AppendGluedBlock(std::size_t p, std::size_t end) {
        LineList& line = d_.ParsedLines;
        const std::size_t row = line.size();  // the open line's
        if (d_.ParsedRawRows.empty() || d_.ParsedRawRows.back() != row)
            d_.ParsedRawRows.push_back(row);
        for (std::size_t i = p; i <= end; ++i) {
            const char c = src_[i];
            if (c == '\n') {
                line.Append(d_.PageLineEnd);
            } else if (c != '\r' || i + 1 > end || src_[i + 1] != '\n') {
                line.Append(c);
            }
        }
        lineBlank_ = false;
        return end + 1;
    }

    // An element whose whitespace the page's stylesheets make significant, from p to end, as
    // written: on the text line where HTML shows it inline touching the text, else as a block
    // like a PRE.
    [[gnu::noinline]] std::size_t TakeKeptElement(std::size_t p, std::size_t end, bool htmlBlock) {
        if (!htmlBlock && (!lineBlank_ || TouchesRight(end + 1))) return AppendGluedBlock(p, end);
        EndTextBeforeBlock();
        return EmitBlockLines(p, end, kPairPre);
    }

    std::size_t EmitNoFormatBlock(std::size_t p, int pair) {
        EndTextBeforeBlock();
        if (pair == kPairOwnComment) pair = kPairComment;  // one of ours is dropped already
        return EmitBlockLines(p, WithoutPageEnd(p, BlockEnd(p, pair)), pair);
    }

    // The block from p to end behind a marker of the pair, its lines as written.
    std::size_t EmitBlockLines(std::size_t p, std::size_t end, int pair) {
        EmitMarker(pair);
        const std::string_view block = std::string_view(src_).substr(p, end + 1 - p);
        std::size_t lineStart = 0;
        while (true) {
            const std::size_t lf = block.find('\n', lineStart);
            if (lf == kNone) break;
            EmitBlockLine(kToNoFormat, block.substr(lineStart, lf - lineStart));
            lineStart = lf + 1;
        }
        const std::size_t glued = GluedEndTagsEnd(end);
        if (glued == end) {
            EmitBlockLine(kToNoFormat, block.substr(lineStart));
            return EndOfBlock(end);
        }
        EmitBlockLine(kToNoFormat, WithGluedEndTags(block.substr(lineStart), end + 1, glued));
        return EndOfBlock(glued);
    }

    // The last position of the end tags of inline elements that the source glues to the end of
    // a block ("<pre><code>x</pre></code>"); end itself when none follows. HTML opens such an
    // element again after the block that ended it, so a line break between them would show
    // inside it: they stay on the block's last line.
    std::size_t GluedEndTagsEnd(std::size_t end) {
        std::size_t q = end + 1;
        while (q + 2 < n_ && src_[q] == '<' && src_[q + 1] == '/' && IsAsciiLetter(src_[q + 2])) {
            keyBuffer_.KeyOf(std::string_view(src_).substr(q));
            const KeyInfo info = InfoOfTagAt(q);
            if (info.htmlBlock || info.ownLine || info.pair != 0 || info.trim != 0) break;
            const std::size_t gt = TagEndAt(src_, q);
            if (gt == kNone) break;
            q = gt + 1;
        }
        return q - 1;
    }

    // The block's last line with the end tags from `from` to `last` behind it, read as tags.
    [[gnu::noinline]] std::string WithGluedEndTags(std::string_view line, std::size_t from,
                                                   std::size_t last) const {
        std::string out(line);
        for (std::size_t q = from; q <= last;) {
            const std::string_view raw = RawTagAt(src_, q);
            std::string tag(raw.size() + 1, '\0');
            const bool tidy = ReadSourceTag(raw, tagCase_, tag.data());
            tag.resize(raw.size());
            out += tidy ? tag : TidyTagText(tag);
            q += raw.size();
        }
        return out;
    }

    // The start of the "</TITLE" that closes the TITLE at p; kNone when none does (or the tag
    // does not end).
    std::size_t TitleClosing(std::size_t p) {
        const std::size_t gt = TagEndAt(src_, p);
        if (gt == kNone) return kNone;
        FindBlockEnd(gt + 1, d_.NoFormatPairs[kPairTitle].close);
        return otherCache_.hit;
    }

    // A TITLE and its text up to its closing at `closing`. Its tags take their rule as any
    // other's; its text is characters to HTML, "<" and all, and shows with its blanks folded
    // and none at its ends: it is folded so, and nothing in it is read as a tag.
    [[gnu::noinline]] std::size_t TakeTitle(std::size_t p, const KeyInfo& info,
                                            const PlainTag& plain, std::size_t closing) {
        std::size_t text = TagEndAt(src_, p) + 1;
        while (text < closing && IsBlankChar(src_[text]))
            ++text;
        if (info.inlineSlot > 0) {
            AppendInlineTag(p, info, plain);
        } else if (text < closing && src_[text] == '<') {
            // A line of text that began with the "<" would be read as a tag line: the text
            // stays on the TITLE's line.
            FlushTextLine();
            KeyInfo asText = info;
            asText.breakBefore = asText.breakAfter = false;
            AppendInlineTag(p, asText, plain);
        } else {
            FlushTextLine();
            EmitStandaloneTag(p, info.blockTag, plain);
        }
        constexpr std::size_t kPiece = 64 * 1024;
        LineList& line = d_.ParsedLines;
        lineBlank_ = true;
        for (std::size_t q = text; q < closing;) {
            const std::size_t n = std::min(closing - q, kPiece);
            const Folded folded = FoldText(page_ + q, n, n, line.Room(n), lineBlank_, true);
            line.Extend(folded.written);
            q += folded.read;
        }
        return closing;
    }

    // First position at or after q that holds text outside a tag (scanning from outside any
    // tag); n_ when there is none. Queries come in rising order, and a later query that lies
    // inside an earlier scan continues that scan's state, so the answer is reused.
    std::size_t FirstTextFrom(std::size_t q) {
        if (textScanFrom_ != kNone && q >= textScanFrom_ && q <= textScanHit_) return textScanHit_;
        std::size_t i = q;
        while (i < n_) {
            const char c = src_[i];
            if (c == '<' && StartsTagAt(src_, i)) {
                // A comment or CDATA section runs to its own end, not to the first ">".
                const std::size_t raw = RawPartEnd(src_, i);
                const std::size_t gt = raw == 0       ? TagEndAt(src_, i)
                                       : raw == kNone ? kNone
                                                      : raw - 1;
                i = gt == kNone ? n_ : gt + 1;
            } else if (c == '>') {
                ++i;
            } else {
                break;
            }
        }
        textScanFrom_ = q;
        textScanHit_ = i;
        return i;
    }

    // For a table cell that holds nothing but tags: the position of the ">" that ends it;
    // kNone when the cell holds text. When a trim pass follows, the cell is read as that pass
    // leaves it: whitespace after its opening or before its closing that the pass drops is no
    // text (else the cell would be a text line, wrapped, in this run, and tags alone in the next).
    std::size_t TagOnlyCellEnd(std::size_t p) {
        const std::size_t end = FindBlockEnd(p + 1, kNoFormatPairs[kPairTd].close);
        const std::size_t closing = tdCache_.hit;  // kNone: the cell runs to the page's end
        std::size_t q = TagEndAt(src_, p);
        if (q == kNone || q > end) return kNone;
        ++q;
        while (q < n_ && (IsSourceBlank(src_[q]) || (trimsCellOpen_ && IsBlankChar(src_[q]))))
            ++q;
        if (q > end) return end;
        const std::size_t text = FirstTextFrom(q);
        if (text <= end && !(trimsCellClose_ && closing != kNone && text < closing &&
                             text >= BlanksBefore(closing)))
            return kNone;
        return ClosesItsBlocks(q, end, closing) ? end : kNone;
    }

    // Where the whitespace right before position i begins (remembered: cells that one closing
    // ends ask for it again).
    std::size_t BlanksBefore(std::size_t i) {
        if (i != blanksEnd_) {
            blanksEnd_ = i;
            while (i > 0 && IsBlankChar(src_[i - 1]))
                --i;
            blanksStart_ = i;
        }
        return blanksStart_;
    }

    // Whether every block in the tags of a cell from q to end closes within the cell: a
    // comment, script or "<PRE>" ... that does not runs on past the cell's end, and the cell is
    // then no cell of tags alone (or compressing the page again would read it otherwise), nor is
    // one that holds an element kept as written (TakeKeptElement). Nor is it one when its closing
    // (at closing, kNone when the cell runs to the page's end) lies inside another tag, as in
    // "<img </td>", where it closes nothing.
    bool ClosesItsBlocks(std::size_t q, std::size_t end, std::size_t closing) {
        const std::string_view cell = std::string_view(src_).substr(0, end + 1);
        for (std::size_t i = cell.find('<', q); i != kNone; i = cell.find('<', i)) {
            const std::size_t start = i;
            keyBuffer_.KeyOf(cell.substr(i));
            const int pair = CommentAt(cell, i) ? kPairComment
                             : CdataAt(cell, i) ? kPairCdata
                                                : InfoOfTagAt(cell, i).pair;
            // An element kept as written keeps its tags' case too: the cell is read as text.
            if (keepsElements_ && (pair == 0 || pair == kPairTd) &&
                KeptElementEnd(cell, i, rules_) != kNone)
                return false;
            // The block must end within the cell, as it ends in the page; a ">" in a quoted
            // value ends no tag.
            i = pair != 0 && pair != kPairTd ? BlockEndIn(cell, i, pair) : TagEndAt(cell, i);
            if (i == kNone || (closing != kNone && start < closing && i >= closing)) return false;
        }
        return true;
    }

    // The last position of the block of the pair that opens at i in the text, when it ends there;
    // npos when it does not.
    std::size_t BlockEndIn(std::string_view s, std::size_t i, int pair) const {
        switch (pair) {
            case kPairComment: {
                const std::size_t end = CommentEnd(s, i);
                return end == kNone ? kNone : end - 1;
            }
            case kPairPre:
                return PreEnd(s, i);
            case kPairScript:
                return ScriptEnd(s, i);
            case kPairPlaintext:
                return kNone;
            default: {
                const std::string_view close =
                    d_.NoFormatPairs[static_cast<std::size_t>(pair)].close;
                const std::size_t hit = FindClosing(s, close, i + 1);
                if (hit == kNone) return kNone;
                return close.back() == '>' ? hit + close.size() - 1 : TagEndAt(s, hit);
            }
        }
    }

    std::size_t EmitTdBlock(std::size_t p, std::size_t end) {
        EndTextBeforeBlock();
        EmitMarker(kPairTd);
        end = WithoutPageEnd(p, end);
        std::string& cell = tag_;
        FoldOutsideValues(std::string_view(src_).substr(p, end + 1 - p), cell, true);
        CaseTagNames(cell, tagCase_);
        EmitLineText(kToNoFormat, cell);
        // Whitespace after a cell counts whatever follows, as after the tag that ends it.
        if (end + 1 < n_ && IsSourceBlank(src_[end + 1])) d_.BlockBlankAfter.back() = true;
        return end + 1;
    }

    EngineData& d_;
    const std::string& src_;
    char* const page_;  // src_'s bytes, where the run writes; null when it only reads tags
    const std::size_t n_;
    const WhiteSpaceRules& rules_;  // the page's own rules
    KeyTable<KeyInfo> keys_;
    KeyLookup<KeyInfo> lookup_{keys_};  // used once keys_ is built
    KeyBuffer keyBuffer_;
    std::string tag_;  // the tag, marker or cell in hand
    std::size_t nextProgress_ = 1000;
    BlockEndCache tdCache_;
    bool trimsCellOpen_ = false;     // the trim pass that follows drops whitespace after "<TD>"
    bool trimsCellClose_ = false;    // and before "</TD>"
    std::size_t blanksEnd_ = kNone;  // BlanksBefore's last question and answer
    std::size_t blanksStart_ = 0;
    BlockEndCache otherCache_;
    std::string_view otherClosing_;
    std::size_t lastBlockAt_ = kNone;  // the block whose end was found last
    int lastBlockPair_ = 0;
    std::size_t lastBlockEnd_ = 0;
    std::size_t vanishFrom_ = kNone;  // AfterVanishingComments' last question and answer
    std::size_t vanishTo_ = 0;
    std::size_t textScanFrom_ = kNone;
    std::size_t textScanHit_ = 0;
    int tagCase_ = 1;                // the style's tag case; 3 (keep) for XML pages
    bool keepsElements_ = false;     // the page's stylesheets make some element's whitespace count
    InlineShownBlocks inlineShown_;  // the block elements that the page's stylesheets lay inline
    // The text line being gathered ends in a blank, or has no character yet: a blank that
    // follows goes.
    bool lineBlank_ = true;
    // Number of the block right before the text being gathered when whitespace followed it.
    std::size_t blockBefore_ = 0;
};

}  // namespace

}  // namespace engine
