// Colour runs of the editor's syntax colouring, for every colour scheme.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <array>

#include "engine/engine_data.h"
#include "formatter/html_highlighter.h"

namespace formatter {
namespace {

// The four colours of each scheme: text, tag, quoted, comment.
constexpr int kGrey = 0xC0C0C0;
constexpr std::array<std::array<int, 4>, 5> kSchemeColours{{
    {0x000000, 0xFF0000, 0x0000FF, 0x808000},
    {kGrey, 0xFF0000, kGrey, kGrey},
    {kGrey, kGrey, 0x0000FF, kGrey},
    {0x000000, kGrey, kGrey, kGrey},
    {kGrey, kGrey, kGrey, 0x808000},
}};

class HighlighterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::ResetEngineData();
        // A document reports its edits only once it has a layout (an editor gives it one), and
        // the highlighter's first colouring after it is attached is posted to the event loop.
        document.documentLayout();
        QCoreApplication::processEvents();
    }

    void Load(const QString& text) {
        document.setPlainText(text);
        highlighter.Recolour();
    }

    // One letter per character: x text, T tag, Q quoted, C comment ("?" for a colour that
    // belongs to none of them); lines separated by "\n". Colours shared by several classes in a
    // scheme are told apart by the order text, tag, quoted, comment.
    std::string Classes(const std::array<int, 4>& colours) const {
        std::string out;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            if (b != document.begin()) out += '\n';
            std::string line(static_cast<std::size_t>(b.length() - 1), '-');
            for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
                const QColor c = r.format.foreground().color();
                char letter = '?';
                for (int k = 3; k >= 0; --k) {
                    if (c == ColorFromPlatform(colours[static_cast<std::size_t>(k)]))
                        letter = "xTQC"[k];
                }
                for (int i = r.start; i < r.start + r.length; ++i)
                    line[static_cast<std::size_t>(i)] = letter;
            }
            out += line;
        }
        return out;
    }

    QTextDocument document;
    HtmlHighlighter highlighter{&document};
};

struct ColourCase {
    const char* text;
    const char* classes;
};

const ColourCase kCases[] = {
    {"abc", "xxx"},
    // A quoted value holding ">" or "<" is quoted through its closing quote; the ">" after it
    // closes the tag. Single quotes open a value too; a quote after no "=" opens none.
    {"<a href=\"x>y\">t", "TTTTTTTTQQQQQTx"},
    {"<a t='<b>' \"c>d", "TTTTTQQQQQTTTTx"},
    {"a<!-- c -->b", "xCCCCCCCCCCx"},
    {"a<!-- c --!>b -->", "xCCCCCCCCCCCxxxxx"},
    // A comment's end is looked for past its "<!--": "<!--!>" and "<!---!>" go on, "<!-->"
    // and "<!--->" end at once.
    {"a<!--!>b", "xCCCCCCC"},
    {"<!---!>x -->y", "CCCCCCCCCCCCx"},
    {"<!-->x<!--->y", "CCCCCxCCCCCCx"},
    // An unclosed quote runs on; an unclosed tag ends before the next "<".
    {"<a v=\"q<b x<i>", "TTTTTQQQQQQQQQ"},
    {"<a \"q<b x<i>", "TTTTTTTTTTTT"},
    {"{\\}", "xxx"},
    // Tags, quoted values and comments running over lines.
    {"<a\nhref=\"x\ny\">z", "TT\nTTTTTQQ\nQQTx"},
    {"<!-- a\nb --> c", "CCCCCC\nCCCCCxx"},
    {"x<!-- open", "xCCCCCCCCC"},
};

TEST_F(HighlighterTest, ColoursEveryClassInEveryScheme) {
    for (int scheme = 1; scheme <= 5; ++scheme) {
        for (const ColourCase& c : kCases) {
            highlighter.ApplyColorScheme(scheme);
            Load(QString::fromUtf8(c.text));
            const auto& colours = kSchemeColours[static_cast<std::size_t>(scheme - 1)];
            // In a scheme with shared colours the letters collapse onto the first class that
            // owns the colour; map the expectation the same way.
            std::string expected = c.classes;
            for (char& ch : expected) {
                const auto k = std::string_view("xTQC").find(ch);
                if (k == std::string_view::npos) continue;
                for (std::size_t j = 4; j-- > 0;)
                    if (colours[j] == colours[k]) ch = "xTQC"[j];
            }
            EXPECT_EQ(Classes(colours), expected) << "scheme " << scheme << ": " << c.text;
        }
    }
}

TEST_F(HighlighterTest, SchemeSetsTheSettingsAndOtherNumbersChangeNothing) {
    engine::ProgramSettings& s = engine::Data().Settings;
    s.TextCol = 0x123456;
    highlighter.ApplyColorScheme(2);
    EXPECT_EQ(s.TextCol, kGrey);
    EXPECT_EQ(s.TagCol, 0xFF0000);
    // Scheme 1 is the fixed scheme, not the colours read before.
    highlighter.ApplyColorScheme(1);
    EXPECT_EQ(s.TextCol, 0);
    EXPECT_EQ(s.CommentCol, 0x808000);
    highlighter.ApplyColorScheme(6);
    highlighter.ApplyColorScheme(0);
    EXPECT_EQ(s.QuotedCol, 0x0000FF);
    EXPECT_EQ(highlighter.ColourOf(SyntaxClass::kQuoted), QColor(255, 0, 0));  // 0x00BBGGRR
}

TEST_F(HighlighterTest, ColouringOffShowsEverythingInTheTextColour) {
    engine::Data().Settings.DoColorTags = false;
    engine::Data().Settings.TextCol = 0x00FF00;
    Load("<a href=\"x\">t<!-- c -->");
    EXPECT_EQ(Classes({0x00FF00, 1, 2, 3}), std::string(23, 'x'));
}

TEST_F(HighlighterTest, RecolouringTouchesNeitherUndoNorModifiedFlag) {
    Load("<p class=\"a\">text</p>");
    document.setModified(false);
    ASSERT_FALSE(document.isUndoAvailable());
    for (int scheme = 1; scheme <= 5; ++scheme)
        highlighter.ApplyColorScheme(scheme);
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.isUndoAvailable());
}

TEST_F(HighlighterTest, TypingATagOpeningRecoloursTheFollowingLines) {
    Load("b\nc>d\ne");
    QTextCursor cursor(&document);
    cursor.insertText("<a ");
    EXPECT_EQ(Classes(kSchemeColours[0]), "TTTT\nTTx\nx");
    // Typing inside a comment keeps the comment colour.
    Load("<!-- ab -->");
    cursor = QTextCursor(&document);
    cursor.setPosition(6);
    cursor.insertText("<x>");
    EXPECT_EQ(Classes(kSchemeColours[0]), std::string(14, 'C'));
}

}  // namespace
}  // namespace formatter
