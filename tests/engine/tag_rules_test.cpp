/*
 * Checks how tag text is turned into a rule. TagKey normalises the tag at the start of a text,
 * TagRuleIndex finds the rule's slot and direction, and KeyTable and KeyBuffer must give the same
 * keys and hashes as TagKey. FindRuleOfLine copies the found rule the way the formatter does, and
 * the later tests use it to check comment counters and lookups in tables built with AddRule.
 */
#include "engine/tag_rules.h"

#include "engine/key_table.h"
#include "engine/tag_rule_index.h"
#include "tests/engine/test_helpers.h"

namespace engine {
namespace {

using testing::EngineTest;

// The tag name is upper-cased and attributes and blanks are dropped, so "</td >" gives "</TD>".
// "/" is kept, and ">" is left off when the text ends first ("<abc" gives "<ABC"). "<!DOCTYPE"
// gives "<>", and comments and "<%" keep only their marker.
TEST(TagKeyTest, NormalisesTheTagThatBeginsTheText) {
    const std::pair<const char*, const char*> cases[] = {
        {"<table border=1>", "<TABLE>"},
        {"</td >", "</TD>"},
        {"<br/>", "<BR/>"},
        {"<!DOCTYPE html>", "<>"},
        {"<B>bold</B>", "<B>"},
        {"<abc", "<ABC"},
        {"<!--~ x ~-->", "<!--~"},
        {"<!-- c -->", "<!--"},
        {"<%= x %>", "<%"},
        {"<h1>", "<H1>"},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(TagKey(text), key) << text;
}

// The rule of the line's tag as the formatter finds it, copied into record; its direction.
int FindRuleOfLine(TagRecord& record, std::string_view line) {
    // Slot 0 means no rule matched, and the record then becomes DefaultTag.
    const auto [slot, direction] = TagRuleIndex(Data().TagTable).Find(line);
    record = slot > 0 ? Data().TagTable[slot] : Data().DefaultTag;
    return direction;
}

// With no rules, the direction comes from the slash alone: 1 for an opening tag, -1 for a closing
// one.
TEST_F(EngineTest, EmptyTableGivesDefaultRuleWithDirectionFromSlash) {
    TagRecord r;
    EXPECT_EQ(FindRuleOfLine(r, "<X a=1>"), 1);
    EXPECT_EQ(r, Data().DefaultTag);
    EXPECT_EQ(FindRuleOfLine(r, "</X>"), -1);
    EXPECT_EQ(r.Index, 0);
    EXPECT_EQ(r.CommentLength, 40);
    EXPECT_EQ(r.CommentSymbol, "*");
}

// Slot 1 opens with <P> and slot 2 opens with </P>. "</p>" matches slot 1's closing before slot
// 2's opening, so the lower slot decides.
TEST_F(EngineTest, LowerSlotWinsAndOpenBeatsClose) {
    AddRule("<P>", "</P>");
    AddRule("</P>", "<P>");
    TagRecord r;
    EXPECT_EQ(FindRuleOfLine(r, "<p class=x>"), 1);
    EXPECT_EQ(r.Index, 1);
    EXPECT_EQ(FindRuleOfLine(r, "</p>"), -1);
    EXPECT_EQ(r.Index, 1);

    // The table is emptied and its count set to 0, so the next rule takes slot 1.
    ClearTagTable();
    Data().TagTable.TagCount = 0;
    AddRule("</P>", "");
    EXPECT_EQ(FindRuleOfLine(r, "</P>"), 1);  // a closing that is a rule's opening opens
}

// 100000 keys make the table grow. Assigning an existing key changes its value without adding an
// entry.
TEST(KeyTableTest, GrowsAndFindsEveryKey) {
    KeyTable<int> table;
    for (int i = 0; i < 100000; ++i)
        table["<Q" + std::to_string(i) + ">"] = i + 1;
    EXPECT_EQ(table.size(), 100000u);
    table["<Q5>"] = 7;  // an existing key is not added again
    EXPECT_EQ(table.size(), 100000u);
    // A step of 997 samples about a hundred keys spread over the whole range.
    for (int i = 0; i < 100000; i += 997) {
        const std::string key = "<Q" + std::to_string(i) + ">";
        ASSERT_NE(table.Find(key), nullptr) << key;
        EXPECT_EQ(*table.Find(key), i == 5 ? 7 : i + 1);
    }
    EXPECT_EQ(table.Find("<Q100000>"), nullptr);
    KeyBuffer buffer;
    const std::string_view key = buffer.KeyOf("<q42 x=1>");
    // The key "<Q42>", found with a hash KeyBuffer computed ahead, gives 42 + 1 = 43.
    ASSERT_NE(table.Find(key, buffer.Hash()), nullptr);
    EXPECT_EQ(*table.Find(key, buffer.Hash()), 43);
}

TEST(KeyBufferTest, KeysEqualTagKey) {
    // Short texts, texts read a word at a time, keys of seven and eight characters, keys with
    // digits, "%" and non-ASCII characters, and keys cut off by the end of the text.
    const char* const texts[] = {"<b>",
                                 "<b",
                                 "</code>x yz",
                                 "<code>abc",
                                 "<a href=\"x\">",
                                 "<h1 class=a>",
                                 "<Tbody>......",
                                 "<abcdefg>......",
                                 "<abcdefgh>...",
                                 "<abcdefgh",
                                 "<q42 x=1>",
                                 "<%= x %>",
                                 "<!-- c -->",
                                 "<!--~ c ~-->",
                                 "<x\xC4y>.........",
                                 ("<\x80"
                                  "abcdef>"),
                                 "< b>.........",
                                 "<p/>........",
                                 "<1%2>........",
                                 "<TD\tx=1>....",
                                 "<",
                                 "x>",
                                 "</P",
                                 "<a b",
                                 "<h1 ",
                                 "<Td>",
                                 "<TBODY>",
                                 "",
                                 "<abcdefghijklmnopqrstuvwxyz0123456789>"};
    KeyBuffer buffer;
    for (const char* text : texts) {
        // For every text, KeyOf must give TagKey's result, and Hash must give KeyHash of it.
        EXPECT_EQ(buffer.KeyOf(text), TagKey(text)) << text;
        EXPECT_EQ(buffer.Hash(), KeyHash(TagKey(text))) << text;
        const std::string_view key = buffer.Key();
        // The word, when there is one, is the key's characters from the lowest byte up.
        std::uint64_t word = 0;
        // Keys longer than eight characters leave the expected word 0, and the word is only
        // checked when the buffer reports a nonzero one.
        if (key.size() <= 8) std::memcpy(&word, key.data(), key.size());
        if (buffer.Word() != 0) {
            EXPECT_EQ(buffer.Word(), word) << text;
        }
        // Read from its first sixteen characters at once, the key is the same.
        const std::string padded = std::string(text) + std::string(16, '.');
        // The 16 dots let a 16-byte load stay inside the string. The key is compared with TagKey
        // of the padded text, since the padding can lengthen a key the text had cut short.
        const std::string_view blockKey = buffer.KeyOfBlock(Bytes16::Load(padded.data()), padded);
        EXPECT_EQ(blockKey, TagKey(padded)) << text;
        EXPECT_EQ(buffer.Hash(), KeyHash(TagKey(padded))) << text;
        word = 0;
        if (blockKey.size() <= 8) std::memcpy(&word, blockKey.data(), blockKey.size());
        if (buffer.Word() != 0) {
            EXPECT_EQ(buffer.Word(), word) << text;
        }
    }
}

// A key cut off by the end of the text, "<TA", matches the rule whose TagOpen begins with it. An
// unmatched closing tag gets DefaultTag with direction -1.
TEST_F(EngineTest, CutOffKeyMatchesAnyRuleStartingWithIt) {
    AddRule("<TABLE>", "</TABLE>");
    TagRecord r;
    EXPECT_EQ(FindRuleOfLine(r, "<TA"), 1);
    EXPECT_EQ(r.Index, 1);
    EXPECT_EQ(FindRuleOfLine(r, "</H1>"), -1);
    EXPECT_EQ(r.Index, 0);
}

// NextStartCounter pushes and returns the next number, and PopEndCounter returns the last one
// pushed, or empty when none is open. Numbering goes on (3) after pops until ResetTagCounters.
TEST_F(EngineTest, CommentCountersCloseLastOpenedFirst) {
    AddRule("<TABLE>", "</TABLE>").EnableCounter = true;
    TagRecord r;
    FindRuleOfLine(r, "<TABLE>");
    EXPECT_EQ(PopEndCounter(r), "");  // nothing open yet
    EXPECT_EQ(NextStartCounter(r), "1");
    EXPECT_EQ(NextStartCounter(r), "2");
    EXPECT_EQ(PopEndCounter(r), "2");
    EXPECT_EQ(PopEndCounter(r), "1");
    EXPECT_EQ(PopEndCounter(r), "");
    EXPECT_EQ(NextStartCounter(r), "3");
    ResetTagCounters();
    EXPECT_EQ(NextStartCounter(r), "1");

    TagRecord unlisted;
    FindRuleOfLine(unlisted, "<DIV>");
    unlisted.EnableCounter = true;
    EXPECT_EQ(NextStartCounter(unlisted), "");  // Index 0 is never numbered
}

// The part after the last ";" is returned and removed along with that ";". A stack with no ";"
// gives its first ten characters and is left unchanged.
TEST(CounterStackTest, PopLastCounter) {
    std::string stack = ";1;22";
    EXPECT_EQ(PopLastCounter(stack), "22");
    EXPECT_EQ(stack, ";1");
    stack = "12345678901234";
    EXPECT_EQ(PopLastCounter(stack), "1234567890");
    EXPECT_EQ(stack, "12345678901234");
}

// Keys in the no-format pair table give their pair's number, and other keys give 0.
TEST_F(EngineTest, NoFormatPairs) {
    EXPECT_EQ(FindNoFormatPair("<!--"), 1);
    EXPECT_EQ(FindNoFormatPair("<!--~"), 2);
    EXPECT_EQ(FindNoFormatPair("<TD>"), 5);
    EXPECT_EQ(FindNoFormatPair("<TEXTAREA>"), 8);
    EXPECT_EQ(FindNoFormatPair("<TR>"), 0);
}

}  // namespace
}  // namespace engine
