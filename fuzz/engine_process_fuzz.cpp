// One page through the engine's file processing (compress, format or trim) with a style picked
// by the input: no rules, a usual style, absurd style values, settings files (tag.ini,
// options.ini, trim.ini) taken from the input itself, or one of the shipped styles (_default,
// compact) with the shipped trim list.
//
// Input: byte 0 picks the run mode and the flags below, byte 1 the style. With the settings
// style the rest is "tag.ini\n%%\noptions.ini\n%%\ntrim.ini\n%%\npage"; otherwise it is the
// page. (prg.ini follows trim.ini the same way when the input holds a fourth part.) A page that
// starts with a NUL byte is glued together from the pieces its next bytes pick (words, comments,
// unknown tags, controls, values holding "<" and ">", raw-text blocks), without a blank between
// them unless one is picked. Besides "no crash", every run checks what must hold for any page:
// - with no rules, a usual style or a shipped one (and the shipped trim list when trimming), a
//   browser shows the page as before: the same text per block, the same attribute values and
//   raw-text blocks (the page's meaning, tests/engine/page_meaning.h);
// - with no comments generated or purged and no header, every quoted value of every tag
//   stays as it was, byte for byte (its line ends aside, which follow the page's);
// - with the tag case kept as well, the page changes in whitespace only;
// - compressing the compressed page changes nothing; with a style of stand-alone rules on
//   inline tags (each on lines of its own, its content indented) a second run of any job
//   (compress, format or trim) on its result changes nothing;
// - the tokenizer's two readings of a tag, through the masks of its first sixteen characters
//   and character by character, agree on every tag of the page (tests/engine/tokenizer_test.cpp
//   holds a table of them).

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/checks/tag_reading_check.h"
#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "engine/line_files.h"
#include "engine/settings_storage.h"
#include "engine/tag_rules.h"
#include "engine/text_routines.h"
#include "engine/tokenizer.h"
#include "platform/file_system.h"
#include "tests/engine/page_meaning.h"
#include "tests/engine/quoted_values.h"

namespace {

using engine::Data;
using engine::TagRecord;
using engine::testing::FirstDifference;
using engine::testing::QuotedValues;

enum StyleKind {
    kNoRules,
    kUsualStyle,
    kAbsurdStyle,
    kSettingsFiles,
    kShippedDefault,
    kShippedCompact,
    kStandAloneInline,
    kStyleKinds
};

const std::string& WorkDir() {
    static const std::string dir = [] {
        // Kept in plain storage: the folder goes at exit, after the strings are gone.
        static char name[] = "/tmp/engine_process_fuzz.XXXXXX";
        if (::mkdtemp(name) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(name, ec);
        });
        return std::string(name) + "/";
    }();
    return dir;
}

TagRecord& AddRule(const std::string& open, const std::string& close) {
    engine::TagTableData& t = Data().TagTable;
    ++t.TagCount;
    TagRecord& r = t[t.TagCount];
    r = Data().DefaultTag;
    r.SectionName = r.TagOpen = open;
    r.TagClose = close;
    r.Index = t.TagCount;
    return r;
}

void UsualStyle() {
    TagRecord& table = AddRule("<TABLE>", "</TABLE>");
    table.isSelfIndent = table.isContentIndent = 1;
    table.CRLFLeading = table.CRLFFollowed = 2;
    table.DoGenerateSComment = table.DoGenerateEComment = true;
    table.StartComment = "TABLE";
    table.EnableCounter = true;
    AddRule("<TR>", "</TR>").isContentIndent = 1;
    AddRule("<TD>", "</TD>").isContentIndent = 1;
    AddRule("<P>", "</P>").CRLFLeading = 2;
    // Its line breaks sit on a block element, as a style that keeps a page's look has them: a
    // rule's lines hold wherever its tag stands, so breaks on an inline tag would add blanks.
    TagRecord& h = AddRule("<H1>", "</H1>");
    h.TreatAsText = true;
    h.CRLFLeading = h.CRLFFollowed = 1;
    for (const char* tag : {"B", "I", "A", "SPAN"}) {
        AddRule(std::string("<") + tag + ">", std::string("</") + tag + ">").TreatAsText = true;
    }
    Data().TrimTagList = {"1<TD>", "1</TD>", "0<P>", "1</P>", "1<B>"};
}

// A style of the user's own that puts inline tags on lines of their own (a line before and after,
// their content indented, names in upper case) and indents the blocks around them.
void StandAloneInlineStyle() {
    for (const char* tag : {"A", "SPAN", "CODE", "B", "EM", "TT"}) {
        TagRecord& r = AddRule(std::string("<") + tag + ">", std::string("</") + tag + ">");
        r.CRLFLeading = r.CRLFFollowed = 1;
        r.isContentIndent = tag[0] == 'S' ? 1 : 0;
    }
    for (const char* tag : {"DIV", "P", "LI", "UL", "TD", "TABLE", "PRE"}) {
        TagRecord& r = AddRule(std::string("<") + tag + ">", std::string("</") + tag + ">");
        r.isContentIndent = 1;
        r.CRLFLeading = 2;
    }
    Data().Style.TagCase = 1;
    Data().TrimTagList = {"1<TD>", "1</TD>", "1<LI>"};
}

// Values no options dialog would store, straight into the working data.
void AbsurdStyle(std::uint8_t flags) {
    engine::StyleOptions& s = Data().Style;
    s.LineSize = flags & 1 ? 0 : INT_MAX;
    s.Spacing = flags & 2 ? INT_MIN : INT_MAX;
    s.BreakExcluder = flags & 4 ? "" : "<<";
    s.TagCase = flags & 8 ? 99 : -1;
    for (int i = 0; i < 5; ++i) {
        TagRecord& r = AddRule(i == 0 ? "" : "<" + std::string(i, 'B') + ">", i == 1 ? "</H>" : "");
        r.TreatAsText = (i & 1) != 0;
        r.isSelfIndent = r.isContentIndent = i == 2 ? INT_MAX : INT_MIN;
        r.CRLFLeading = r.CRLFFollowed = flags & 16 ? INT_MAX : -7;
        r.CommentLength = flags & 32 ? INT_MAX : INT_MIN;
        r.CommentSymbol = flags & 64 ? "" : "**";
        r.DoGenerateSComment = r.DoGenerateEComment = r.EnableCounter = true;
        r.StartComment = std::string(40, 'S');
        r.Index = flags & 128 ? -5 : r.Index;
    }
    Data().TagTable.TagCount = flags & 128 ? 1000 : -3;
    Data().TrimTagList = {"1", "9<", "x<B>", "1" + std::string(300, '<')};
}

// A style as it is shipped, with the shipped trim list.
void ShippedStyle(const char* name) {
    const std::string dir = std::string(SHIPPED_DATA_DIR) + "styles/" + name + "/";
    engine::ReadStyleOptions(dir);
    engine::ReadTagTable(dir);
    engine::ReadTrimTags(SHIPPED_DATA_DIR);
}

// Splits off the text up to the next "\n%%\n".
std::string_view TakePart(std::string_view& rest) {
    const std::size_t cut = rest.find("\n%%\n");
    const std::string_view part = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 4);
    return part;
}

std::string_view SettingsFiles(std::string_view input) {
    const std::string dir = WorkDir();
    for (const char* name : {"tag.ini", "options.ini", "trim.ini"}) {
        if (!platform::WriteFileAtomic(dir + name, std::string(TakePart(input)), false))
            std::abort();
    }
    engine::ReadStyleOptions(dir);
    engine::ReadTagTable(dir);
    engine::ReadTrimTags(dir);
    if (input.find("\n%%\n") != std::string_view::npos) {
        if (!platform::WriteFileAtomic(dir + "prg.ini", std::string(TakePart(input)), false))
            std::abort();
        Data().ProgramDir = dir;
        engine::ReadProgramSettings();
        Data().ProgramDir.clear();  // no work files
    }
    return input;
}

// Pieces that put the tokenizer's rules to the test where they touch text.
constexpr std::string_view kPieces[] = {
    "word",
    " ",
    "\n",
    "(",
    ")",
    "\t",
    "<!-- note -->",
    "<!--~ x ~-->",
    "<!-- x --!>",
    "<!---->",
    "<column-names>",
    "<bdi>",
    "</bdi>",
    "<input>",
    "<textarea>  t  x  </textarea>",
    "<img src=x>",
    "<select><option>o</select>",
    "<b>",
    "</b>",
    "<a href=\"x.html#A_<name>_B\">",
    "</a>",
    "<p onclick=\"if (a<b && c>d) go('x  y')\">",
    "<p>",
    "<td>",
    "<table>",
    "</table>",
    "<pre>",
    "</pre>",
    "<pre> \n \n",
    "<script>",
    "</script>",
    "<!-- document.write(\"<script>x</script>\"); -->",
    "\"  two  blanks  \"",
    "<style> a  b </style>",
    "<title>A <b>bold</b></title>",
    "<xmp> <b> x </b> </xmp>",
    "<listing> a  b\n</listing>",
    "<![CDATA[x<y]]>",
    "<!DOCTYPE html>",
    "<br>",
    "<div>",
    "</div>",
    "&nbsp;",
    "<span title='a>b'>",
};

std::string GluedPage(std::string_view picks) {
    std::string page;
    for (const char pick : picks)
        page += kPieces[static_cast<unsigned char>(pick) % std::size(kPieces)];
    return page;
}

// Whether the style and run must keep what a browser shows: the usual and shipped styles
// change whitespace where HTML ignores it (the usual style's trim list also takes the blanks
// around inline tags, and an XML page is no HTML page).
bool MeaningMustStay(int styleKind, std::string_view page) {
    const engine::EngineData& d = Data();
    if (d.CurrentFile.size() < 4 || d.CurrentFile.substr(d.CurrentFile.size() - 4) != ".htm")
        return false;
    switch (styleKind) {
        case kNoRules:
        case kShippedDefault:
        case kShippedCompact:
            break;
        case kUsualStyle:
            if (d.RunMode == engine::kTrim) return false;
            break;
        default:
            return false;
    }
    // Server code ("<?", "<%") ends where its server ends it, not where a browser would.
    if (page.find("<?") != std::string_view::npos || page.find("<%") != std::string_view::npos)
        return false;
    const std::size_t lastOpen = page.rfind('<');
    return lastOpen == std::string_view::npos || page.find('>', lastOpen) != std::string_view::npos;
}

std::string WithoutWhitespace(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (!engine::IsBlankChar(c)) out += c;
    return out;
}

// Whether the run may change no quoted value: nothing generated or dropped, and nothing left
// open at the end (a tag there gets its ">", a value there loses the whitespace at the page's
// end).
bool ValuesMustStay(std::string_view page) {
    const engine::EngineData& d = Data();
    const engine::StyleOptions& s = d.Style;
    if (d.RunMode == engine::kTrim) return true;
    if (!s.DoDisableComments || s.DoPurgeComments) return false;
    if ((d.RunMode == engine::kFormat ? s.UseWhileFormat : s.UseWhileCompress)) return false;
    if (page.find("<!--~") != std::string_view::npos) return false;
    // Server code ("<?", "<%") is read loosely: a quote after an "=" opens a value in it.
    if (page.find("<?") != std::string_view::npos || page.find("<%") != std::string_view::npos)
        return false;
    const std::size_t lastOpen = page.rfind('<');
    if (lastOpen != std::string_view::npos && page.find('>', lastOpen) == std::string_view::npos)
        return false;
    return !engine::testing::ReadPageMeaning(page).LeftOpen;
}

// Whether the run may change the page's whitespace alone: no value changed and nothing
// re-cased.
bool OnlyWhitespaceMayChange(std::string_view page) {
    const engine::EngineData& d = Data();
    return ValuesMustStay(page) && (d.RunMode == engine::kTrim || d.Style.TagCase == 3);
}

std::string Process(const std::string& file, std::string_view page) {
    if (!platform::WriteFileAtomic(file, std::string(page), false)) std::abort();
    if (engine::ProcessFile(file) != 1) std::abort();
    // Written as the program writes a page: with the line end the page came with.
    return engine::JoinLines(Data().OutputLines, Data().PageLineEnd);
}

// Shows what went wrong (both texts, C-escaped) and stops.
[[noreturn]] void Fail(const char* what, std::string_view before, std::string_view after) {
    const auto show = [](std::string_view text) {
        std::string out;
        for (const char c : text) {
            if (c == '\n') {
                out += "\\n\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (static_cast<unsigned char>(c) < ' ') {
                out += "\\x" + std::to_string(static_cast<unsigned char>(c));
            } else {
                out += c;
            }
        }
        return out;
    };
    std::fprintf(stderr, "%s\n--- before:\n%s\n--- after:\n%s\n", what, show(before).c_str(),
                 show(after).c_str());
    std::abort();
}

// The fast and the long reading of each tag of the page (at most kTagsChecked of them) agree:
// where the tag and its name end, which quotes open values, its key and the block-tag answer.
void CheckTagReadings(const std::string& page) {
    constexpr std::size_t kTagsChecked = 256;
    std::vector<std::size_t> tags;
    for (std::size_t p = page.find('<');
         p != std::string::npos && p + 16 <= page.size() && tags.size() < kTagsChecked;
         p = page.find('<', p + 1)) {
        if (engine::StartsTagAt(page, p)) tags.push_back(p);
    }
    const int tagCase = Data().Style.TagCase;
    const std::vector<engine::TagReadingResult> fastReadings =
        engine::ReadTagsForCheck(page, tags, true, tagCase);
    const std::vector<engine::TagReadingResult> slowReadings =
        engine::ReadTagsForCheck(page, tags, false, tagCase);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const engine::TagReadingResult& fast = fastReadings[i];
        const engine::TagReadingResult& slow = slowReadings[i];
        const std::size_t p = tags[i];
        // The long reading's key is TagKey's, the key every rule is found by.
        if (engine::SameReading(fast, slow) && slow.key == engine::TagKey(page.substr(p))) continue;
        const auto facts = [](const engine::TagReadingResult& r) {
            return std::to_string(r.length) + " characters, " + r.text + ", key " + r.key +
                   ", block " + std::to_string(r.blockTag) + std::to_string(r.htmlBlock) +
                   ", pair " + std::to_string(r.pair) + ", inline " + std::to_string(r.inlineSlot) +
                   ", quotes " + r.quotes;
        };
        Fail(("the fast and the long reading of the tag at " + std::to_string(p) +
              " differ (before: long, after: fast)")
                 .c_str(),
             facts(slow), facts(fast));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t modeByte = bytes[0];
    const std::uint8_t styleByte = bytes[1];
    std::string_view input(reinterpret_cast<const char*>(bytes) + 2, size - 2);

    engine::ResetEngineData();
    engine::ClearTagTable();
    engine::EngineData& d = Data();
    d.TagTable.TagCount = 0;
    d.Clock = [] { return engine::ClockTime{2001, 5, 17, 9, 30}; };
    const std::uint8_t modes[] = {engine::kCompress, engine::kFormat, engine::kTrim};
    d.RunMode = modes[modeByte % 3];
    d.Style.TagCase = 1 + (modeByte >> 2) % 3;
    d.Style.DoPurgeComments = (modeByte & 0x10) != 0;
    d.Style.DoDisableComments = (modeByte & 0x20) != 0;
    d.Style.UseWhileCompress = d.Style.UseWhileFormat = (modeByte & 0x40) != 0;
    d.Settings.DoAllowTabs = (modeByte & 0x80) != 0;
    switch (styleByte % kStyleKinds) {
        case kUsualStyle:
            UsualStyle();
            break;
        case kAbsurdStyle:
            AbsurdStyle(static_cast<std::uint8_t>(styleByte >> 2));
            break;
        case kStandAloneInline:
            StandAloneInlineStyle();
            break;
        case kSettingsFiles:
            input = SettingsFiles(input);
            break;
        case kShippedDefault:
        case kShippedCompact: {
            const engine::StyleOptions flags = d.Style;
            ShippedStyle(styleByte % kStyleKinds == kShippedDefault ? "_default" : "compact");
            // The page's flags rather than the style's, so that the checks get their turn.
            d.Style.TagCase = flags.TagCase;
            d.Style.DoPurgeComments = flags.DoPurgeComments;
            d.Style.DoDisableComments = flags.DoDisableComments;
            d.Style.UseWhileCompress = flags.UseWhileCompress;
            d.Style.UseWhileFormat = flags.UseWhileFormat;
            break;
        }
        default:
            break;
    }
    const std::string file = WorkDir() + ((styleByte & 0x80) != 0 ? "page.xml" : "page.htm");
    d.CurrentFile = file;
    const std::string page =
        !input.empty() && input[0] == '\0' ? GluedPage(input.substr(1)) : std::string(input);
    CheckTagReadings(page);
    const std::string out = Process(file, page);
    if (MeaningMustStay(styleByte % kStyleKinds, page)) {
        const engine::testing::PageMeaning meant = engine::testing::ReadPageMeaning(page);
        const std::string difference =
            meant.LeftOpen
                ? ""
                : engine::testing::MeaningDifference(meant, engine::testing::ReadPageMeaning(out));
        if (!difference.empty())
            Fail(("the page's meaning changed: " + difference).c_str(), page, out);
    }
    if (ValuesMustStay(page)) {
        const std::vector<std::string> before = QuotedValues(page);
        const std::vector<std::string> after = QuotedValues(out);
        if (before != after)
            Fail(("a quoted value changed: " + FirstDifference(before, after)).c_str(), page, out);
    }
    if (OnlyWhitespaceMayChange(page) && WithoutWhitespace(out) != WithoutWhitespace(page))
        Fail("more than whitespace changed", page, out);
    if (d.RunMode == engine::kCompress || styleByte % kStyleKinds == kStandAloneInline) {
        const std::string again = Process(file, out);
        if (again != out) Fail("the job run again changes its result", out, again);
    }
    return 0;
}
