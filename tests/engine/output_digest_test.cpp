// The engine's output, byte for byte, stays what it was: a set of pages run through the
// tokenizer, the formatter, the compressor and the trimmer with several styles. The result
// (output, parsed lines and no-format blocks) of a page made here is compared with its text in
// expected/ (a diff of the lines is printed when it differs); that of a real page, which
// cannot be committed, is reduced to a digest and compared with the digests recorded in
// output_digests.txt. Work on the engine's speed must not change a byte.
//
// The real pages are included when REAL_PAGES_DIR names their folder. After a change that
// means to alter the output, UPDATE_EXPECTED=1 writes the expected texts and the digests anew
// from the current program (run it with REAL_PAGES_DIR set; then review them with git diff).

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/compressor.h"
#include "engine/formatter.h"
#include "engine/line_files.h"
#include "engine/settings_storage.h"
#include "engine/tokenizer.h"
#include "engine/trimmer.h"
#include "platform/file_system.h"
#include "tests/digest_file.h"
#include "tests/engine/temp_dir.h"
#include "tests/engine/test_helpers.h"
#include "tests/expected_text.h"

namespace engine {
namespace {

// The digest of line lists: the lines and their ends.
class Digest : public digest_file::Digest {
  public:
    using digest_file::Digest::Add;
    void Add(const LineList& lines) {
        for (const std::string_view line : lines) {
            Add(line);
            Add("\n");
        }
        Add("\x01");
    }
};

// The three lists as text, each under its heading, a line each.
std::string TextOf(const EngineData& d) {
    std::string text;
    const auto add = [&text](const char* heading, const LineList& lines) {
        text.append("==== ").append(heading).append("\n");
        for (const std::string_view line : lines)
            text.append(line).append("\n");
    };
    add("output", d.OutputLines);
    add("parsed lines", d.ParsedLines);
    add("no-format blocks", d.NoFormatBlocks);
    return text;
}

// A page that goes through every path of the tokenizer and the formatter: every kind of
// no-format block, inline and stand-alone tags in odd spellings, long text to wrap, quoted
// values with blanks and line breaks, stray brackets, TABs and CR LF line ends. Each piece
// comes about a dozen times.
std::string MixedPage() {
    const char* const pieces[] = {
        "<p>Some <b>bold</b> and <i>italic</i> text with a <a href=\"x.htm\">link</a>,\n",
        "written    over\n   two lines.</p>\n",
        "<TABLE border=1 cellpadding=\"2\">\n<tr>\n<td><img src=\"a.gif\" alt=\"a  b\"></td>\n",
        "<td align=left>Cell <font color=red>red</font> text</td></tr>\n</table>\n",
        "<!-- a comment\n   over two lines -->\n",
        "<!--~ generated ~-->",
        "<!--~ not ours -->",
        "<% server\n script %>",
        "<pre>\n  kept   as is\n\tTAB\n</pre>\n",
        "<script language=\"JavaScript\">\nif (a < b) { x = '<p>'; }\n</script>\n",
        "<style>\n td { padding: 2px; }\n</style>\n",
        "<textarea name=t>\n  text\n</textarea>\n",
        "<h1>Head</h1>\n<h3>Sub</h3>\n",
        "if a < b and c > d then <\n",
        "<?xml version=\"1.0\"?>\n",
        "< b >spaced</ b >\n",
        "<p onclick=\"foo(); // note\nbar();\">x</p>\n",
        "<div>\n\t<span>in a span</span>\t\t</div>\n",
        "<br><hr>\n<ul><li>one<li>two</ul>\n",
        "word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11 word12 word13 ",
        "word14 word15 word16 \"quoted value with blanks inside it\" word17 word18 word19\n",
        "<em>emphasis</em> <strong>strong</strong> <code>code</code>\r\n",
        "<td>text only</td>\n",
        "<td>\n  <b>x</b>\n</td>\n",
        "</td></tr></TABLE>\n",
        "<P>\n",
        "</H2>\n",
        "<<b>>\n",
        "<a\nhref=\"x\"\n>multi-line tag</a>\n",
        ("averyveryveryveryveryveryveryveryveryveryveryveryveryveryveryverylongwordwithoutanyblank"
         " and more\n"),
    };
    std::string page = "<html>\n<head>\n<title>Mixed</title>\n</head>\n<body>\n";
    std::uint32_t state = 12345;
    constexpr std::size_t kPieces = sizeof pieces / sizeof pieces[0];
    while (page.size() < 20'000) {
        state = state * 1103515245u + 12345u;
        page += pieces[(state >> 8) % kPieces];
    }
    page += "</body>\n</html>\n<!-- left open at the end";
    return page;
}

// A style of its own on top of the loaded one: another case, width, excluder and spacing,
// comments with counters on the table rules.
void VaryStyle(int variant) {
    EngineData& d = Data();
    if (variant == 1) {
        d.Style.TagCase = 2;
        d.Style.LineSize = 40;
        d.Style.BreakExcluder = "<>";
        d.Style.Spacing = 3;
        d.Settings.DoAllowTabs = false;
        d.Style.UseWhileFormat = true;
        d.Style.UseWhileCompress = true;
        d.Style.DoPurgeComments = false;
        for (int i = 1; i <= d.TagTable.TagCount; ++i) {
            TagRecord& r = d.TagTable[i];
            if (r.TagOpen == "<TABLE>" || r.TagOpen == "<TR>" || r.TagOpen == "<B>") {
                r.DoGenerateSComment = r.DoGenerateEComment = true;
                r.StartComment = r.TagOpen.substr(1, r.TagOpen.size() - 2);
                r.EndComment = "/" + r.StartComment;
                r.EnableCounter = true;
                r.CRLFLeading = 2;
            }
        }
    } else if (variant == 2) {
        d.Style.TagCase = 3;
        d.Style.LineSize = 1;
        d.Style.DoDisableComments = true;
        d.Style.Spacing = 8;
    }
}

class OutputDigestTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(tmp.CopyShippedData()); }
    void TearDown() override { ResetEngineData(); }

    // The results of the page with every style and mode, under "name/style/mode": as text
    // compared with the expected text (a page made here), or as a digest (a real page).
    void CheckPage(const std::string& name, const std::string& bytes, bool real) {
        const struct {
            const char* style;
            int variant;
        } styles[] = {{"_default", 0}, {"compact", 0}, {"_default", 1}, {"compact", 2}};
        for (const auto& s : styles) {
            for (const int mode : {kFormat, kCompress, kTrim}) {
                ResetEngineData();
                EngineData& d = Data();
                d.StylesDir = tmp.Dir() + "styles/";
                d.Clock = [] { return ClockTime{2001, 5, 17, 9, 30}; };
                ASSERT_EQ(LoadStyle(s.style), 1);
                ReadTrimTags(tmp.Dir());
                VaryStyle(s.variant);
                d.PageLineEnd = FirstLineEndOf(bytes);
                d.SourceText = WithLineEnds(bytes, "\n");
                if (!d.SourceText.empty() && d.SourceText.back() != '\n') d.SourceText += '\n';
                if (mode != kTrim) ParseSource(SourceRules());
                if (mode == kFormat) FormatParsedLines(SourceRules());
                if (mode == kCompress) CompressParsedLines(SourceRules());
                if (mode == kTrim) TrimAroundTags(SourceRules());
                const std::string key =
                    name + "/" + s.style + std::to_string(s.variant) + "/" + std::to_string(mode);
                if (!real) {
                    SCOPED_TRACE(key);
                    expected_text::Check(TextOf(d), std::string(EXPECTED_OUTPUT_DIR) + "/" +
                                                        expected_text::FileNameOf(key) + ".txt");
                    continue;
                }
                Digest digest;
                digest.Add(d.OutputLines);
                digest.Add(d.ParsedLines);
                digest.Add(d.NoFormatBlocks);
                digests[key] = digest.Hex();
            }
        }
    }

    testing::TempDir tmp;
    std::map<std::string, std::string> digests;
};

TEST_F(OutputDigestTest, OutputStaysByteForByte) {
    CheckPage("mixed", MixedPage(), false);
    std::string crLf;
    for (const char c : MixedPage())
        crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    CheckPage("mixed-crlf", crLf, false);
    const char* pages = std::getenv("REAL_PAGES_DIR");
    if (pages != nullptr) {
        for (const char* name :
             {"node-all.html", "vim-version8.html", "R-exts.html", "bashref.html", "R-intro.html",
              "pgtree/sql-select.html", "pgtree/functions-json.html", "pgtree/index.html"}) {
            std::string bytes;
            if (platform::ReadFileBytes(std::string(pages) + "/" + name, bytes))
                CheckPage(name, bytes, true);
        }
    }

    // Every real page found is compared.
    const int found = static_cast<int>(digests.size());
    if (digest_file::WriteOrCompare(digests, OUTPUT_DIGESTS, "UPDATE_OUTPUT_DIGESTS", found))
        GTEST_SKIP() << "digests written to " << OUTPUT_DIGESTS;
}

}  // namespace
}  // namespace engine
