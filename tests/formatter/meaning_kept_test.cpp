// The built vornichtml program formats, compresses and trims a page of hard cases with the
// shipped styles, and what the page means stays: every attribute value byte for byte, every
// block whose content counts as written (PRE, SCRIPT, STYLE, TEXTAREA, XMP, LISTING, PLAINTEXT,
// CDATA) unchanged, a TITLE's as it shows (blanks folded), and the text each block shows with no
// blank added or lost. The page is read back here by a small reader of its own, the way a browser
// reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "formatter/unattended_run.h"
#include "tests/engine/temp_dir.h"
#include "tests/formatter/batch_fakes.h"
#include "tests/formatter/program_folder.h"

namespace formatter {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

// What a browser makes of a page, as far as these tests look.
struct Reading {
    std::vector<std::string> values;  // every attribute value, in order
    std::vector<std::string> raw;     // the content of every block kept as written
    std::string shown;                // the text of each block, blanks folded, one per line

    bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Reading& r) {
    os << "values:";
    for (const std::string& v : r.values)
        os << " [" << v << "]";
    os << "\nraw:";
    for (const std::string& v : r.raw)
        os << " [" << v << "]";
    return os << "\nshown:\n" << r.shown;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Elements laid out as blocks (a line of the shown text each), and elements shown as a box of
// their own inside a line (a blank beside them counts).
const std::vector<std::string> kBlocks = {
    "address", "blockquote", "body", "br",      "caption",   "center", "dd",    "div", "dl",
    "dt",      "form",       "h1",   "h2",      "h3",        "h4",     "h5",    "h6",  "head",
    "hr",      "html",       "li",   "ol",      "p",         "pre",    "table", "td",  "th",
    "tr",      "ul",         "xmp",  "listing", "plaintext", "title"};
const std::vector<std::string> kBoxes = {"img", "input", "textarea", "select", "button"};

bool In(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class Reader {
  public:
    explicit Reader(std::string page) : s_(std::move(page)) {
        // Line ends read as LF, as a browser reads them.
        std::string lf;
        for (std::size_t i = 0; i < s_.size(); ++i)
            if (!(s_[i] == '\r' && i + 1 < s_.size() && s_[i + 1] == '\n')) lf += s_[i];
        s_ = lf;
    }

    Reading Read() {
        while (i_ < s_.size()) {
            if (s_[i_] != '<') {
                Text(s_[i_++]);
            } else if (s_.compare(i_, 4, "<!--") == 0) {
                SkipComment();
            } else if (s_.compare(i_, 9, "<![CDATA[") == 0) {
                const std::size_t end = std::min(s_.find("]]>", i_), s_.size());
                r_.raw.push_back(s_.substr(i_ + 9, end - i_ - 9));
                i_ = std::min(end + 3, s_.size());
            } else if (i_ + 1 < s_.size() && (s_[i_ + 1] == '!' || s_[i_ + 1] == '?')) {
                i_ = std::min(s_.find('>', i_), s_.size()) + 1;
            } else if (i_ + 1 < s_.size() && (IsLetter(s_[i_ + 1]) || s_[i_ + 1] == '/')) {
                Tag();
            } else {
                Text(s_[i_++]);
            }
        }
        Reading r = r_;
        r.shown = Blocks(r_.shown);
        return r;
    }

  private:
    void Text(char c) {
        if (pre_ > 0) {
            r_.shown += c == '\n' ? '\x02' : c;  // a line break of a PRE shows
        } else {
            r_.shown += IsSpace(c) ? ' ' : c;
        }
    }

    // A comment ends at "-->" or "--!>" ("<!-->" and "<!--->" end at once).
    void SkipComment() {
        for (std::size_t k = i_ + 2; k < s_.size(); ++k) {
            if (s_.compare(k, 3, "-->") == 0) {
                i_ = k + 3;
                return;
            }
            if (s_.compare(k, 4, "--!>") == 0) {
                i_ = k + 4;
                return;
            }
        }
        i_ = s_.size();
    }

    void Tag() {
        const bool end = s_[i_ + 1] == '/';
        std::size_t k = i_ + (end ? 2 : 1);
        std::size_t from = k;
        while (k < s_.size() && !IsSpace(s_[k]) && s_[k] != '/' && s_[k] != '>')
            ++k;
        const std::string name = Lower(s_.substr(from, k - from));
        // The attributes: a name, and a value after "=" in quotes or up to a blank or ">".
        while (k < s_.size() && s_[k] != '>') {
            if (IsSpace(s_[k]) || s_[k] == '/') {
                ++k;
                continue;
            }
            ++k;  // the name's first character may be "="
            while (k < s_.size() && !IsSpace(s_[k]) && s_[k] != '/' && s_[k] != '>' && s_[k] != '=')
                ++k;
            while (k < s_.size() && IsSpace(s_[k]))
                ++k;
            if (k >= s_.size() || s_[k] != '=') continue;
            ++k;
            while (k < s_.size() && IsSpace(s_[k]))
                ++k;
            if (k < s_.size() && (s_[k] == '"' || s_[k] == '\'')) {
                const std::size_t close = std::min(s_.find(s_[k], k + 1), s_.size());
                r_.values.push_back(s_.substr(k + 1, close - k - 1));
                k = close + 1;
            } else {
                from = k;
                while (k < s_.size() && !IsSpace(s_[k]) && s_[k] != '>')
                    ++k;
                r_.values.push_back(s_.substr(from, k - from));
            }
        }
        const std::size_t tagStart = i_;
        i_ = std::min(k + 1, s_.size());
        if (In(kBlocks, name)) r_.shown += '\n';
        if (In(kBoxes, name)) r_.shown += '\x01';
        if (end) {
            // The end of a cell closes a PRE left open in it.
            const bool closesPre = name == "pre" || name == "td" || name == "th";
            if (closesPre && pre_ > 0 && (name != "pre" || --pre_ == 0)) {
                r_.raw.push_back(s_.substr(preStart_, tagStart - preStart_));
                pre_ = 0;
            }
            return;
        }
        if (name == "select") {
            // A control: its options show in it, not in the text.
            i_ = std::min(Lower(s_).find("</select", i_), s_.size());
            return;
        }
        if (name == "pre" && pre_++ == 0) preStart_ = i_;
        if (name == "listing" || name == "xmp" || name == "script" || name == "style" ||
            name == "textarea" || name == "title" || name == "plaintext") {
            RawText(name);
        }
    }

    // The content of a raw-text element, to its end tag (a script's comment-escaped part read
    // as HTML reads it).
    void RawText(const std::string& name) {
        const std::string close = "</" + name;
        const std::string lower = Lower(s_);
        std::size_t k = i_;
        int escape = 0;  // 1 inside "<!--", 2 after a "<script" there
        for (; k < s_.size(); ++k) {
            const auto closesName = [&](std::size_t at, std::size_t n) {
                return at + n >= s_.size() || IsSpace(s_[at + n]) || s_[at + n] == '/' ||
                       s_[at + n] == '>';
            };
            if (name == "plaintext") continue;
            if (name == "script" && escape == 0 && lower.compare(k, 4, "<!--") == 0) {
                escape = 1;
                k += 1;
            } else if (name == "script" && escape > 0 && lower.compare(k, 3, "-->") == 0) {
                escape = 0;
            } else if (escape == 1 && lower.compare(k, 7, "<script") == 0 && closesName(k, 7)) {
                escape = 2;
            } else if (lower.compare(k, close.size(), close) == 0 && closesName(k, close.size())) {
                if (escape != 2) break;
                escape = 1;
            }
        }
        std::string raw = s_.substr(i_, k - i_);
        if (name == "title") {
            // A title shows with its blanks folded and none at its ends.
            std::replace_if(raw.begin(), raw.end(), IsSpace, ' ');
            raw = Blocks(raw);
        }
        r_.raw.push_back(raw);
        if (name == "textarea") r_.shown += '\x01';
        i_ = k;  // the end tag is read as a tag
    }

    // The shown text: each block's blanks folded and trimmed, empty blocks left out.
    static std::string Blocks(const std::string& text) {
        std::string out;
        std::string block;
        const auto flush = [&] {
            std::string folded;
            for (const char c : block) {
                if (c == ' ' && (folded.empty() || folded.back() == ' ')) continue;
                folded += c;
            }
            while (!folded.empty() && folded.back() == ' ')
                folded.pop_back();
            if (!folded.empty()) out += folded + "\n";
            block.clear();
        };
        for (const char c : text) {
            if (c == '\n') {
                flush();
            } else {
                block += c;
            }
        }
        flush();
        return out;
    }

    std::string s_;
    std::size_t i_ = 0;
    int pre_ = 0;
    std::size_t preStart_ = 0;
    Reading r_;
};

Reading Read(const std::string& page) {
    return Reader(page).Read();
}

// The hard cases, each a paragraph or block of its own; PLAINTEXT runs to the end of the page.
const std::vector<std::string> kCases = {
    // A ">" or "<" inside a quoted value ends no tag.
    "<p><a href=\"x.html#variable:A_<name>_B\">link</a> and <span onclick=\"if (a<b && c>d) "
    "go('x  y')\">click</span> <img alt='a > b  c' src=x.png></p>",
    "<p><a title=\"one\ntwo  three\" href = 'q>r'>split value</a></p>",
    // Raw-text and no-format blocks keep every byte.
    "<pre><pre>code  one\n \n    two</pre></pre>",
    "<pre>a\n \nb <b>bold</b>  c</pre>",
    "<xmp>x  <b>y</b>\n  z</xmp><listing>l  <i>m</i></listing>",
    "<p>math <math><![CDATA[x<y  z]]></math> and <!DOCTYPE-like declarations></p>",
    "<script><!-- document.write(\"<script>x</script>\"); var s = \"  two  blanks  \"; "
    "--></script>",
    "<style>p  >  b { color: red }</style>",
    "<p>a<!-- c --!> shown <b>b</b> --> c</p>",
    "<table><tr><td><textarea> <td> a </td> </textarea></td>"
    "<td><script>var t = \"<td>  x  </td>\";</script></td></tr></table>",
    // No blank is added beside a comment or an inline tag that touches the text.
    "<p>advise<!-- /@w -->) and $Log<!-- x -->$ and rtree(<column-names>) and "
    "pre<bdi>x</bdi>post and a<!--~ x ~-->b</p>",
    "<p>one<textarea>t  t</textarea><input>two<select><option>o</select>three</p>",
    "<p>" + std::string(30, 'w') + "<span>long</span>" + std::string(40, 'v') +
        "<!-- a comment  with  blanks that is long enough to wrap -->" + std::string(50, 'z') +
        " tail words that go on and on past the line size of the style</p>",
    // A tag read as HTML reads it: a name that goes on past a known one is another tag, a
    // quote in a name opens no value, a value after a "/" keeps its case.
    "<p>a<p-x>b</p-x>c, <span=\">\">d</span>e, <a/href=Link.Html>f</a>g and h<td)>i</p>",
    "<table><tr><td>a</td<>b</td></tr></table>",
    // A long line is cut nowhere in a single-quoted value after a value that holds a ">".
    "<p>words words words <a title=\"x>y\"alt='a b c d e f g h i j k l m n o p q r s t u v w x y "
    "z a b c d e f g h i j k l m n o p q r s t u v w x y z'>link</a> and more words</p>",
    // A "</pre>" in a comment or a script inside a PRE ends nothing.
    "<pre>a <!-- </pre> --> b<script>x = \"</pre>\";</script>  c</pre>",
    // Comments that compressing purges are no text: a second run reads the page alike.
    "<p>x<!-- c --><script>s()</script>y <br><style>p{}</style><!-- d --></p>",
    // The formatter leaves a PRE that its cell's end closes open to the page's end: it comes
    // last but for the PLAINTEXT, so that the cases before it are formatted.
    "<table><tr><td> <pre>open  </td><td> cell </td></tr></table>",
    "<plaintext>raw  <b>to the end</b>\n  of the page",
};

// Table cells whose text, with the cell's closing joined to it by the trim, comes near the line
// size of either style at one of many lengths, and one of tags alone past it: a second run of
// format or compress and trim must not cut them anew.
std::string CellsNearTheLineSize() {
    std::string table = "<table>\n";
    for (std::size_t n = 50; n <= 130; ++n) {
        std::string words;
        while (words.size() < n)
            words += words.size() % 3 == 0 ? "bound " : "word ";
        table += "<tr><td>" + words + "<em class=\"replaceable\"><code>x</code></em>\n</td></tr>\n";
    }
    // A cell of tags alone past the line size, its tags on lines of their own that the trim
    // joins: a second run must read the cell as the first did.
    table +=
        "<tr><td rowspan=\"2\" align=\"center\" valign=\"top\">\n  <img alt=\"[Note]\" "
        "src=\"images/a-rather-long-name-for-the-picture-of-a-note.png\"/>\n</td></tr>\n";
    return table + "</table>";
}

std::string CasePage(const std::string& lineEnd) {
    std::string page = "<html><head><title>A <b>title</b>  here</title></head><body>\n";
    page += CellsNearTheLineSize() + "\n";
    for (const std::string& c : kCases)
        page += c + "\n";
    std::string out;
    for (const char c : page)
        out += c == '\n' ? lineEnd : std::string(1, c);
    return out;
}

class MeaningKeptTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        program_ = tmp_.Dir() + "program/";
        if (!testing::MakeProgramFolder(tmp_, "program/"))
            GTEST_SKIP() << "vornichtml is not built";
        tmp_.Write("program/prg.ini", "[OPTIONS]\r\nStyleName=" + GetParam() + "\r\n");
    }

    // Runs the program with the switches on a copy of the page; answers the page afterwards.
    std::string Run(const std::string& switches, const std::string& page) {
        const std::string path = tmp_.Write("site/page.htm", page);
        fs::remove(path + ".pbak");
        testing::RunProgramOn(program_, switches, path);
        EXPECT_EQ(ReadBytes(path + ".pbak"), page) << "the backup is the page as it was";
        return ReadBytes(path);
    }

    engine::testing::TempDir tmp_;
    std::string program_;
};

TEST_P(MeaningKeptTest, EveryModeKeepsValuesRawBlocksAndShownText) {
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const std::string page = CasePage(lineEnd);
        const Reading before = Read(page);
        ASSERT_EQ(before.raw.size(), 17u) << before;  // the reader sees every raw block
        for (const char* switches : {"-fab", "-cab", "-tab", "-ftab", "-ctab"}) {
            SCOPED_TRACE(std::string(switches) + (lineEnd[0] == '\r' ? " CR LF" : " LF"));
            const std::string once = Run(switches, page);
            EXPECT_EQ(Read(once), before) << once;
            // A second run changes nothing more.
            EXPECT_EQ(Run(switches, once), once);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedStyles, MeaningKeptTest, ::testing::Values("_default", "compact"),
                         [](const auto& info) {
                             return info.param == "_default" ? std::string("Default")
                                                             : std::string("Compact");
                         });

}  // namespace
}  // namespace formatter
