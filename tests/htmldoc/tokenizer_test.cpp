// The HTML tokenizer: symbols, entities, tags, attributes, comments, line ends, include
// directives, sources and the TEXTAREA and SCRIPT content readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "htmldoc/tokenizer.h"

namespace htmldoc {
namespace {

// One symbol as the tests see it: its code and the token text read with it.
struct Sym {
    int code;
    std::string text;
    friend bool operator==(const Sym&, const Sym&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Sym& s) {
        return os << s.code << ":\"" << s.text << "\"";
    }
};

// Every symbol up to the end of input (the end itself not listed).
std::vector<Sym> Symbols(HtmlTokenizer& t) {
    // Start reads the first symbol, so CurrentSymbol already holds it when the loop begins. The
    // guard stops after 10000 symbols, so a tokenizer that never reaches the end fails the test
    // instead of hanging.
    std::vector<Sym> out;
    t.Start();
    for (int guard = 0; t.CurrentSymbol != syEndOfInput && guard < 10000; ++guard) {
        out.push_back({t.CurrentSymbol, t.TokenText});
        t.ReadSymbol();
    }
    return out;
}

// InPreformatted is set after the source and before Start, which the other overload calls. The
// first symbol is therefore already read in the chosen mode.
std::vector<Sym> Symbols(std::string_view html, bool pre = false) {
    HtmlTokenizer t;
    t.SetSourceBuffer(html);
    t.InPreformatted = pre;
    return Symbols(t);
}

// A named entity without ';' is still decoded, unless a letter follows it ("&ampb"). Names are
// matched with case, so "&AMP;" stays literal. An unknown name is given back after seven letters.
// Numeric entities: 9 becomes a blank, while 0, 31 and 256 stay literal. Leading zeros are
// allowed. At most six digits are read.
TEST(TokenizerEntityTest, DecodesNamedAndNumericEntities) {
    struct Case {
        const char* html;
        std::vector<Sym> expected;
    } cases[] = {
        {"&amp;", {{syText, "&"}}},
        {"&amp x", {{syText, "&"}, {syText, " x"}}},
        {"&ampb", {{syText, "&ampb"}}},
        {"& ", {{syText, "&"}, {syText, " "}}},
        {"&AMP;", {{syText, "&AMP;"}}},
        {"&lt;&gt;&quot;", {{syText, "<"}, {syText, ">"}, {syText, "\""}}},
        {"&nbsp;", {{syText, "\xA0"}}},
        {"&copy", {{syText, "\xA9"}}},
        {"&yuml;&Eacute;", {{syText, "\xFF"}, {syText, "\xC9"}}},
        {"&abcdefgh;", {{syText, "&abcdefg"}, {syText, "h;"}}},
        {"&#65;", {{syText, "A"}}},
        {"&#65x", {{syText, "A"}, {syText, "x"}}},
        {"&#9;", {{syText, " "}}},
        {"&#0;", {{syText, "&#0;"}}},
        {"&#31", {{syText, "&#31"}}},
        {"&#256;", {{syText, "&#256;"}}},
        {"&#00065;", {{syText, "A"}}},
        {"&#123456", {{syText, "&#123456"}}},
        {"&#1234567;", {{syText, "&#123456"}, {syText, "7;"}}},
        {"&#;", {{syText, "&#;"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Symbols(c.html), c.expected) << c.html;
}

TEST(TokenizerTagTest, RecognisesTagsHeadingLevelsAndStrayBrackets) {
    HtmlTokenizer t;
    // <H3> gives syH with level 3. </h2> gives the end symbol with level 2. <H> with no digit
    // gives level 0.
    t.SetSourceBuffer("<H3 ALIGN=center>x</h2><H>");
    t.Start();
    EXPECT_EQ(t.CurrentSymbol, syH);
    EXPECT_EQ(t.HeadingLevel, 3);
    // The first ReadSymbol passes the "x" between the two tags.
    t.ReadSymbol();
    t.ReadSymbol();
    EXPECT_EQ(t.CurrentSymbol, syHEnd);
    EXPECT_EQ(t.HeadingLevel, 2);
    t.ReadSymbol();
    EXPECT_EQ(t.CurrentSymbol, syH);
    EXPECT_EQ(t.HeadingLevel, 0);

    struct Case {
        const char* html;
        std::vector<Sym> expected;
    } cases[] = {
        {"<b>x</B>", {{syB, ""}, {syText, "x"}, {syBEnd, ""}}},
        {"< b>", {{syText, "<"}, {syText, " b"}, {syOtherChar, ">"}}},
        {"<1>", {{syText, "<"}, {syText, "1"}, {syOtherChar, ">"}}},
        {"</>x", {{syUnknownTag, ""}, {syText, "x"}}},
        {"</br><br/><hr >", {{syUnknownTag, ""}, {syBr, ""}, {syHr, ""}}},
        {"<blink>x</blink>", {{syUnknownTag, ""}, {syText, "x"}, {syUnknownTag, ""}}},
        {"<TR><td>", {{syTr, ""}, {syTd, ""}}},
        {"a<", {{syText, "a"}, {syText, "<"}}},
        {"<p", {{syP, ""}}},
        {"x > y", {{syText, "x "}, {syOtherChar, ">"}, {syText, " y"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Symbols(c.html), c.expected) << c.html;

    // Over-long names are read whole; only the first 150 letters count.
    const std::string longName = "<" + std::string(200, 'B') + " align=x>t";
    EXPECT_EQ(Symbols(longName), (std::vector<Sym>{{syUnknownTag, ""}, {syText, "t"}}));
    // "P" followed by 199 Q's is 200 letters. Its first 150 letters are not "P", so the tag is
    // unknown, not a P.
    const std::string paddedP = "<P" + std::string(199, 'Q') + ">t";
    EXPECT_EQ(Symbols(paddedP)[0].code, syUnknownTag);
}

TEST(TokenizerTagTest, ListOfEveryTagGivesItsCodes) {
    struct Case {
        const char* name;
        int start, end;
    } cases[] = {
        {"HTML", 0, 10},        {"TITLE", 1, 11},     {"P", 4, 5},
        {"TT", 29, 33},         {"CITE", 24, 26},     {"VAR", 25, 27},
        {"A", 60, 61},          {"TR", 79, 80},       {"TH", 81, 82},
        {"SCRIPT", 152, 153},   {"STRIKE", 159, 160}, {"LI", 39, 69},
        {"DD", 48, 69},         {"META", 169, 69},    {"SELECTED", 114, 69},
        {"WRAP", 167, 69},      {"BGSOUND", 164, 69}, {"PAGE", 150, 69},
        {"NOFRAMES", 146, 147},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupTag(c.name, false), c.start) << c.name;
        EXPECT_EQ(LookupTag(c.name, true), c.end) << c.name;
    }
}

TEST(TokenizerAttributeTest, ReadsQuotedBareAndNumericValues) {
    HtmlTokenizer t;
    t.SetSourceBuffer(
        "<IMG src=\"a&amp;b.gif\" ALT = ' two\r\n lines ' WIDTH=\"50%\" height=50% border "
        "hspace=\"5%0\" vspace=+7 alt=a&amp;b usemap=#m size=-1 width=100px bogus=\"x\" "
        "http-equiv=refresh>");
    t.Start();
    ASSERT_EQ(t.CurrentSymbol, syImg);
    struct Expected {
        int code, number;
        std::string text;
    } expected[] = {
        {saSrc, 0, "a&b.gif"},
        {saAlt, 0, "two lines"},
        {saWidth, 50, "50%"},
        {saHeight, 50, "50%"},
        {saBorder, 1, ""},
        {saHSpace, 0, "5%0"},
        {syUnknownAttribute, 7, "+7"},
        {saAlt, 0, "a&amp;b"},
        {saUseMap, 0, "#m"},
        {saSize, -1, "-1"},
        {saWidth, 0, "100px"},
        {syUnknownAttribute, 0, "x"},
        {saHttpEquiv, 0, "refresh"},
    };
    ASSERT_EQ(t.AttributeList.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(t.AttributeList[i].Code, expected[i].code) << i;
        EXPECT_EQ(t.AttributeList[i].Number, expected[i].number) << i;
        EXPECT_EQ(t.AttributeList[i].Text, expected[i].text) << i;
    }
    const TAttribute* alt = nullptr;
    // FindByCode returns the first of the two alt attributes.
    EXPECT_TRUE(t.AttributeList.FindByCode(saAlt, alt));
    EXPECT_EQ(alt->Text, "two lines");
    EXPECT_FALSE(t.AttributeList.FindByCode(saColor, alt));
}

// Names and quoted values are taken from the source in stretches; a stretch ends at a line
// end, TAB, entity, comment, quote or the end of a stream chunk, and the result is the same.
TEST(TokenizerAttributeTest, LongNamesAndValuesReadAlikeFromEverySource) {
    const std::string longValue(300, 'v');
    std::string page;
    for (int i = 0; i < 20; ++i)
        page += "<iMg sRc=\"" + longValue + std::to_string(i) + "\" data-Long-" +
                std::string(160, 'n') + "='it'\talt=\"a\tb\r\nc&amp;d<!-- x -->e\">" + "<" +
                std::string(200, 'q') + " ALIGN=\"x\">";
    // Records each symbol with the code and text of every attribute in its list.
    auto attributesOf = [](HtmlTokenizer& t) {
        std::vector<std::vector<Sym>> tags;
        t.Start();
        for (int guard = 0; t.CurrentSymbol != syEndOfInput && guard < 1000; ++guard) {
            std::vector<Sym> tag{{t.CurrentSymbol, ""}};
            for (const TAttribute& a : t.AttributeList)
                tag.push_back({a.Code, a.Text});
            tags.push_back(tag);
            t.ReadSymbol();
        }
        return tags;
    };
    HtmlTokenizer fromBuffer;
    fromBuffer.SetSourceBuffer(page);
    const auto expected = attributesOf(fromBuffer);
    // Twenty rounds of two tags each.
    ASSERT_EQ(expected.size(), 40u);
    const std::vector<Sym> first = {
        {syImg, ""}, {saSrc, longValue + "0"}, {syUnknownAttribute, "it"}, {saAlt, "a bc&de"}};
    EXPECT_EQ(expected[0], first);
    // The 200-letter name is an unknown tag, as in the tag test.
    EXPECT_EQ(expected[1][0].code, syUnknownTag);

    std::istringstream in(page);
    HtmlTokenizer fromStream;
    fromStream.SetSourceStream(in);
    // The stream source must give exactly the symbols and attributes of the buffer source.
    EXPECT_EQ(attributesOf(fromStream), expected);
}

TEST(TokenizerAttributeTest, OnlyAttributeTakingTagsReplaceTheList) {
    HtmlTokenizer t;
    t.SetSourceBuffer("<P align=left><B class=x><HR><FONT color=red>");
    t.Start();
    // Start read the <P>. This reads the <B>.
    t.ReadSymbol();
    EXPECT_EQ(t.CurrentSymbol, syB);
    // The <B>'s class=x does not replace the list, so it still holds the <P>'s align.
    ASSERT_EQ(t.AttributeList.size(), 1u);
    EXPECT_EQ(t.AttributeList[0].Code, saAlign);
    t.ReadSymbol();
    // <HR> does replace the list, here with nothing.
    EXPECT_TRUE(t.AttributeList.empty());
    t.ReadSymbol();
    ASSERT_EQ(t.AttributeList.size(), 1u);
    EXPECT_EQ(t.AttributeList[0].Text, "red");
}

TEST(TokenizerCommentTest, CommentsAndDeclarationsDisappear) {
    struct Case {
        const char* html;
        std::vector<Sym> expected;
    } cases[] = {
        {"a<!-- x -->b", {{syText, "ab"}}},
        {"a<!-- a -- >b", {{syText, "ab"}}},
        {"a<!-- a - -->b", {{syText, "ab"}}},
        {"a<!-- <b> -- \r\n >b", {{syText, "ab"}}},
        {"a<!---->b", {{syText, "ab"}}},
        {"<!DOCTYPE html PUBLIC \"x\">\n<p>", {{syText, " "}, {syP, ""}}},
        {"<!>x", {{syText, "x"}}},
        {"<b<!-- c -->>x", {{syB, ""}, {syText, "x"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Symbols(c.html), c.expected) << c.html;
}

TEST(TokenizerCommentTest, EndOfInputInsideACommentRaisesTheParseError) {
    // Every form left open at the end of input, including a bare "<!DOCTYPE" and "<!--", must
    // throw EParseError. ADD_FAILURE marks any form that does not throw.
    for (const char* html : {"text <!-- never closed", "<!-- a --", "<!DOCTYPE", "<!--"}) {
        HtmlTokenizer t;
        t.SetSourceBuffer(html);
        try {
            Symbols(t);
            ADD_FAILURE() << html;
        } catch (const EParseError& e) {
            EXPECT_STREQ(e.what(), "Open Comment at End of HTML File");
        }
    }
}

TEST(TokenizerLineEndTest, FoldsEveryLineEndToOne) {
    // In preformatted text CRLF, LFCR, a lone CR and a lone LF each become one '\r'.
    for (const char* html : {"a\r\nb", "a\n\rb", "a\rb", "a\nb"})
        EXPECT_EQ(Symbols(html, true), (std::vector<Sym>{{syText, "a\rb"}})) << html;
    // Two line ends in a row stay two.
    EXPECT_EQ(Symbols("a\r\n\r\nb", true), (std::vector<Sym>{{syText, "a\r\rb"}}));
    EXPECT_EQ(Symbols("a\n\nb", true), (std::vector<Sym>{{syText, "a\r\rb"}}));
    // In preformatted text a TAB is a symbol of its own, for the builder to line up.
    EXPECT_EQ(Symbols("a\tb", true),
              (std::vector<Sym>{{syText, "a"}, {syOtherChar, "\t"}, {syText, "b"}}));
    // Outside preformatted text, every run of blanks, line ends and TABs becomes one blank, a
    // trailing one included.
    EXPECT_EQ(Symbols("a \r\n\t  b  ", false), (std::vector<Sym>{{syText, "a b "}}));
    // A control character is a symbol of its own.
    EXPECT_EQ(Symbols("\x01x"), (std::vector<Sym>{{syOtherChar, "\x01"}, {syText, "x"}}));
    // A NUL byte right after a line end or "<" is kept, not taken for "nothing pushed back".
    using namespace std::string_literals;
    EXPECT_EQ(Symbols("a\r\0b"s, true),
              (std::vector<Sym>{{syText, "a\r"}, {syOtherChar, "\0"s}, {syText, "b"}}));
    EXPECT_EQ(Symbols("<\0"s), (std::vector<Sym>{{syText, "<"}, {syOtherChar, "\0"s}}));
}

TEST(TokenizerTextTest, RunsStopAfterAHundredCharacters) {
    // 250 characters come as runs of 100, 100 and 50.
    const std::string text(250, 'x');
    const auto s = Symbols(text);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].text.size(), 100u);
    EXPECT_EQ(s[2].text.size(), 50u);
}

// Plain text is taken in blocks; what ends a stretch of it counts wherever it stands in a
// block and whatever the stretch's length.
TEST(TokenizerTextTest, StopsCountAtEveryOffsetOfALongRun) {
    struct Case {
        const char* stop;
        const char* read;
        bool pre;
    };
    const Case cases[] = {
        {"  ", " ", false},      {" \r\n", " ", false},     {"\r\n ", " ", false},
        {" &amp;", " &", false}, {"&lt;", "<", false},      {"\xE9 \xE9", "\xE9 \xE9", false},
        {"  ", "  ", true},      {" \x01", " \x01", false}, {"a b", "a b", false},
    };
    for (const Case& c : cases) {
        for (std::size_t at = 0; at < 40; ++at) {
            const std::string before(at, 'x');
            // The run after the stop is 34 to 40 long, varying with at % 7. The stop thus lands at
            // many offsets and the runs end at different points.
            const std::string after(40 - at % 7, 'y');
            std::string joined;
            for (const Sym& s : Symbols(before + c.stop + after, c.pre))
                joined += s.text;
            // Outside preformatted text two blanks read as one; inside they stay two. A blank
            // between two bytes above 127 is kept as it is.
            EXPECT_EQ(joined, before + c.read + after) << c.stop << " at " << at;
        }
    }
}

TEST(TokenizerTextTest, ParagraphSpaceGuardFallsAtContent) {
    HtmlTokenizer t;
    t.SetSourceBuffer("<B><I>x");
    t.Start();
    // The guard is set after Start has read the <B>.
    t.ParagraphSpaceGuard = true;
    t.ReadSymbol();
    // Reading the <I> leaves the guard set. Reading the text "x" clears it.
    EXPECT_TRUE(t.ParagraphSpaceGuard);
    t.ReadSymbol();
    EXPECT_FALSE(t.ParagraphSpaceGuard);
}

TEST(TokenizerIncludeTest, DirectiveTextIsSplicedInOnce) {
    HtmlTokenizer t;
    std::vector<std::string> commands;
    std::vector<std::string> params;
    // The handler gets the directive's name and its parameters. It returns text that is read in
    // place of the directive.
    t.OnInclude = [&](const std::string& command, std::vector<std::string> p) {
        commands.push_back(command);
        params = std::move(p);
        // A directive inside the included text is skipped as a comment.
        return std::string("<B>in<!--#include file=\"again\"--></B>");
    };
    t.SetSourceBuffer("a<!--#Include File=\"x.htm\" virtual=/v -->b");
    EXPECT_EQ(
        Symbols(t),
        (std::vector<Sym>{{syText, "a"}, {syB, ""}, {syText, "in"}, {syBEnd, ""}, {syText, "b"}}));
    // The handler is asked only once, and the name keeps the case it was written with.
    EXPECT_EQ(commands, std::vector<std::string>{"Include"});
    // Parameter names are upper-cased, and every value is given in double quotes, the bare /v
    // included.
    EXPECT_EQ(params, (std::vector<std::string>{"FILE=\"x.htm\"", "VIRTUAL=\"/v\""}));

    HtmlTokenizer none;  // without a handler the directive is a comment
    none.SetSourceBuffer("a<!--#include file=x-->b");
    EXPECT_EQ(Symbols(none), (std::vector<Sym>{{syText, "ab"}}));

    HtmlTokenizer empty;  // an empty answer reads on after the directive
    empty.OnInclude = [](const std::string&, std::vector<std::string>) { return std::string(); };
    empty.SetSourceBuffer("a<!--#echo var=\"x\"-->b");
    EXPECT_EQ(Symbols(empty), (std::vector<Sym>{{syText, "ab"}}));
}

// A page that includes a large file many times ends at the size of one document: 300
// directives answered with 1 MB each give at most 256 MB of text, and the handler is not asked
// once the budget is spent.
TEST(TokenizerIncludeTest, AllIncludedTextOfASourceIsHeldToTheDocumentSize) {
    // Each answer is "<P>" followed by 1 MB of text.
    const std::string answer = "<P>" + std::string(std::size_t{1} << 20, 'x');
    int asked = 0;
    HtmlTokenizer t;
    t.OnInclude = [&](const std::string&, std::vector<std::string>) {
        ++asked;
        return answer;
    };
    std::string page;
    for (int i = 0; i < 300; ++i)
        page += "<!--#include file=\"big.htm\"-->";
    page += "end";
    t.SetSourceBuffer(page);
    t.Start();
    std::size_t text = 0;
    std::string last;
    // Only text symbols are counted, so the three bytes of each "<P>" are not part of the total.
    for (; t.CurrentSymbol != syEndOfInput; t.ReadSymbol())
        if (t.CurrentSymbol == syText) {
            text += t.TokenText.size();
            last = t.TokenText;
        }
    // 256 of the 300 directives reach the handler.
    EXPECT_EQ(asked, 256);
    EXPECT_LE(text, platform::kMaxDocumentBytes);
    // The included text fills the document size to within 1000 bytes, and the page's own "end"
    // after the directives is still read.
    EXPECT_GT(text, platform::kMaxDocumentBytes - 1000);
    EXPECT_EQ(last.substr(last.size() - 3), "end");
}

TEST(TokenizerSourceTest, EverySourceGivesTheSameSymbolsAndStaysAtTheEnd) {
    std::string page = "<P align=center>";
    for (int i = 0; i < 60; ++i)
        page += "line " + std::to_string(i) + " &amp; more\r\n";
    page += "<PRE>\r\nend</PRE>";
    const auto expected = Symbols(page);

    std::vector<std::string> lines;
    std::istringstream split(page);
    for (std::string l; std::getline(split, l);) {
        // getline drops the LF. The CR is dropped too, so each string holds one line without its
        // line end.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    // Reading past the end keeps giving syEndOfInput.
    auto checkEnd = [](HtmlTokenizer& t) {
        for (int i = 0; i < 3; ++i) {
            t.ReadSymbol();
            EXPECT_EQ(t.CurrentSymbol, syEndOfInput);
        }
    };
    {
        HtmlTokenizer t;
        // A list of strings is read as lines, with a line end supplied after each one.
        t.SetSourceStrings(lines);
        auto got = Symbols(t);
        // the list adds a line end after the last line
        ASSERT_EQ(got.size(), expected.size() + 1);
        EXPECT_EQ(std::vector<Sym>(got.begin(), got.end() - 1), expected);
        checkEnd(t);
    }
    {
        std::istringstream in(page);
        HtmlTokenizer t;
        t.SetSourceStream(in);
        EXPECT_EQ(Symbols(t), expected);
        checkEnd(t);
    }
    {
        const auto path = std::filesystem::temp_directory_path() / "htmldoc_tokenizer_source.htm";
        std::ofstream(path, std::ios::binary) << page;
        HtmlTokenizer t;
        ASSERT_TRUE(t.SetSourceFile(path.string()));
        EXPECT_EQ(Symbols(t), expected);
        checkEnd(t);
        std::filesystem::remove(path);
        // Once the file is gone, SetSourceFile fails. Reading then gives no symbols, so the
        // earlier source is not read again.
        EXPECT_FALSE(t.SetSourceFile(path.string()));
        EXPECT_TRUE(Symbols(t).empty());
        // A folder is no page, though the system lets it be opened for reading.
        EXPECT_FALSE(t.SetSourceFile(std::filesystem::temp_directory_path().string()));
        EXPECT_TRUE(Symbols(t).empty());
    }
}

// A piece of a stream source (250 bytes) may end anywhere: in a row of blanks, between the CR
// and LF of a line end, inside a tag name or a quoted value. What is read does not change.
TEST(TokenizerSourceTest, StreamPiecesEndAnywhereAlike) {
    const struct {
        const char* html;
        bool pre;
    } cases[] = {
        {"a \r\n\t b  <B>", false},  {"x\r\ny\n\rz\r\rw", true}, {"<TaBlE border=1>t", false},
        {"<a href=\"p q\">", false}, {"x <!-- c --> y", false},  {"</Code >&amp;x", false},
    };
    for (const auto& c : cases) {
        // With 236 to 251 bytes before it, each case straddles the 250-byte piece boundary at
        // every offset. The stream must read exactly as the buffer does.
        for (std::size_t at = 236; at < 252; ++at) {
            const std::string page = std::string(at, 'w') + c.html + " end";
            std::istringstream in(page);
            HtmlTokenizer t;
            t.SetSourceStream(in);
            t.InPreformatted = c.pre;
            EXPECT_EQ(Symbols(t), Symbols(page, c.pre)) << c.html << " at " << at;
        }
    }
}

TEST(ColorFromStringTest, NamesAndHexValues) {
    struct Case {
        const char* text;
        bool ok;
        Color color;
    } cases[] = {
        {"#ff0000", true, 0x0000FF},
        {"red", true, 0x0000FF},
        {"Navy", true, 0x800000},
        {"#00FF00", true, 0x00FF00},
        {"123456", true, 0x563412},
        {"ab#cdef", true, 0xEFCDAB},
        {"#FFFFFFFF", true, 0xFFFFFF},
        {"80000005", true, 0x050000},
        {"#f00", true, 0x000F00},
        {"zz", false, 0},
        {"", false, 0},
        {"#", false, 0},
        {"#123456789", false, 0},
        {"redd", false, 0},
        {"# 12", false, 0},
    };
    for (const Case& c : cases) {
        // On failure the colour is left untouched; the 0xDEAD placed here shows that.
        Color color = 0xDEAD;
        EXPECT_EQ(ColorFromString(c.text, color), c.ok) << c.text;
        EXPECT_EQ(color, c.ok ? c.color : 0xDEADu) << c.text;
    }
}

TEST(FontSizeIndexTest, FindsTheHtmlSizeOfAnUnscaledSize) {
    // Maps a font size to an HTML size from 1 to 7. It gives -1 when no entry of the chosen table
    // equals the size.
    EXPECT_EQ(FontSizeIndex(false, 12), 3);
    EXPECT_EQ(FontSizeIndex(false, 36), 7);
    EXPECT_EQ(FontSizeIndex(false, 7), -1);
    EXPECT_EQ(FontSizeIndex(true, 7), 1);
    EXPECT_EQ(FontSizeIndex(true, 15), 5);
    EXPECT_EQ(FontSizeIndex(true, 12), 3);  // the proportional table at index 3 comes first
    EXPECT_EQ(FontSizeIndex(true, 11), -1);
}

// Keeps each line given to the text area and counts the resets of its value.
struct RecordingTextArea : TextAreaSink {
    std::vector<std::string> lines;
    int resets = 0;
    void AddLine(std::string line) override { lines.push_back(std::move(line)); }
    void ResetValue() override { ++resets; }
};

TEST(TokenizerContentTest, TextAreaCollectsWholeLinesUpToItsEndTag) {
    const std::string longLine(400, 'q');
    HtmlTokenizer t;
    const std::string page =
        "<TEXTAREA name=t>first &lt;b&gt; <b>bold</b>\r\n" + longLine + "\r\n\r\nlast</TextArea >x";
    t.SetSourceBuffer(page);
    t.Start();
    ASSERT_EQ(t.CurrentSymbol, syTextArea);
    RecordingTextArea area;
    t.ReadTextAreaContents(area);
    EXPECT_EQ(area.lines,
              (std::vector<std::string>{"first <b> <b>bold</b>", longLine, "", "last"}));
    // The value is reset once before the lines are added.
    EXPECT_EQ(area.resets, 1);
    EXPECT_EQ(t.CurrentSymbol, syTextAreaEnd);
    t.ReadSymbol();
    // After the end tag, reading goes on with the page text that follows it.
    EXPECT_EQ(t.TokenText, "x");

    HtmlTokenizer cut;  // the input ends inside a tag-like text: the reader stops
    cut.SetSourceBuffer("<textarea>x<abc");
    cut.Start();
    RecordingTextArea cutArea;
    cut.ReadTextAreaContents(cutArea);
    // Input that ends inside tag-like text ends the reader, with that text kept on the last line.
    EXPECT_EQ(cutArea.lines, std::vector<std::string>{"x<abc"});

    HtmlTokenizer open;
    open.SetSourceBuffer("<textarea>no end\r\n");
    open.Start();
    RecordingTextArea unfinished;
    open.ReadTextAreaContents(unfinished);
    EXPECT_EQ(unfinished.lines, std::vector<std::string>{"no end"});
    // Without an end tag the reader runs to the end of input.
    EXPECT_EQ(open.CurrentSymbol, syEndOfInput);
}

TEST(TokenizerContentTest, ScriptGoesWholeToItsHandler) {
    const std::string longLine(40000, 's');
    const std::string page =
        "<SCRIPT LANGUAGE=JavaScript>if (a<b) x();\n<!-- c -->\n" + longLine + "</SCRIPT>after";
    HtmlTokenizer t;
    t.SetSourceBuffer(page);
    t.Start();
    std::string language, script;
    t.ReadScriptContents([&](const std::string& l, std::string s) {
        language = l;
        script = std::move(s);
    });
    EXPECT_EQ(language, "JavaScript");
    EXPECT_EQ(script, "if (a<b) x();\r\n<!-- c -->\r\n" + longLine);
    EXPECT_EQ(t.CurrentSymbol, syScriptEnd);
    // After the end tag the tokenizer has left script mode and reads on with "after".
    EXPECT_FALSE(t.InScript);
    t.ReadSymbol();
    EXPECT_EQ(t.TokenText, "after");

    HtmlTokenizer skip;  // without a handler the script is read past
    // "</scrip>" is not the script's end tag, so reading skips past it to the real one.
    skip.SetSourceBuffer("<script>x</scrip></script><b>");
    skip.Start();
    skip.ReadScriptContents({});
    EXPECT_EQ(skip.CurrentSymbol, syScriptEnd);
    skip.ReadSymbol();
    EXPECT_EQ(skip.CurrentSymbol, syB);

    HtmlTokenizer failing;  // a handler that throws still leaves the script mode
    failing.SetSourceBuffer("<script>x</script>");
    failing.Start();
    // The handler's exception reaches the caller, and InScript is cleared all the same.
    EXPECT_THROW(failing.ReadScriptContents(
                     [](const std::string&, std::string) { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_FALSE(failing.InScript);
}

}  // namespace
}  // namespace htmldoc
