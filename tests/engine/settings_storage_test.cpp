/*
 * Checks how the settings code reads and writes its files: program settings in prg.ini, style
 * options in options.ini, tag rules in tag.ini and the trim list in trim.ini, plus loading a style
 * and building the style popup. WindowHost stands in for the user interface and records each call
 * the settings code makes. StorageTest points ProgramDir and StylesDir into a fresh temporary
 * folder, so every file a test writes there is what the code under test reads. Most tests write an
 * ini file, call a read or write function, then compare Data() fields, the host's records or the
 * file's bytes.
 */
#include "engine/settings_storage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/file_collection.h"
#include "engine/formatter.h"
#include "engine/line_files.h"
#include "engine/tag_rule_index.h"
#include "engine/tokenizer.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "temp_dir.h"
#include "test_helpers.h"

namespace engine::testing {
namespace {

// A host with a window and a screen, recording what the settings code tells it.
class WindowHost : public EngineHost {
  public:
    // caption, trimHint and popup hold the last value set. messages, schemes and endStatus collect
    // every call in order, so a test can check both what was sent and how often.
    std::string caption, trimHint;
    std::vector<std::string> popup, messages;
    std::vector<int> schemes, endStatus;
    // Receives the last SetWindowGeometry call as top, left, width, height, and stays all zero if
    // it is never called.
    int geometry[4] = {0, 0, 0, 0};
    // Returned by GetWindowGeometry; false lets a test act as if the window size were unknown.
    bool hasWindow = true;
    // The reported window is 1900 by 1200, larger than the 1000 by 800 screen, so tests can see a
    // size bounded to the screen.
    int window[4] = {10, 20, 1900, 1200};

    void SetCaption(const std::string& text) override { caption = text; }
    void SetTrimHint(const std::string& text) override { trimHint = text; }
    void SetStylePopup(const std::vector<std::string>& c) override { popup = c; }
    void ApplyColorScheme(int scheme) override { schemes.push_back(scheme); }
    void ShowMessage(const std::string& text, int) override { messages.push_back(text); }
    void EndProgram(int status) override { endStatus.push_back(status); }
    void SetWindowGeometry(int top, int left, int width, int height) override {
        geometry[0] = top;
        geometry[1] = left;
        geometry[2] = width;
        geometry[3] = height;
    }
    bool GetWindowGeometry(int& top, int& left, int& width, int& height) override {
        top = window[0];
        left = window[1];
        width = window[2];
        height = window[3];
        return hasWindow;
    }
    // The screen size is fixed, so expected placements can be worked out: for example 1000 - 30 =
    // 970 and 800 - 30 = 770.
    bool GetScreenSize(int& width, int& height) override {
        width = 1000;
        height = 800;
        return true;
    }
};

// The result of the read is not checked. Tests compare the returned bytes exactly, CR LF line ends
// included.
std::string ReadText(const std::string& path) {
    std::string bytes;
    platform::ReadFileBytes(path, bytes);
    return bytes;
}

class StorageTest : public EngineTest {
  protected:
    // The host is set before any settings call, so captions, messages and geometry reach it. Both
    // folders point into the temporary folder, so prg.ini, trim.ini and styles/ are read and
    // written there.
    void SetUp() override {
        EngineTest::SetUp();
        SetHost(&host);
        Data().ProgramDir = temp.Dir();
        Data().StylesDir = temp.Dir() + "styles/";
    }
    void TearDown() override {
        ResetEngineData();  // drops the prg.ini object before the folder goes
        EngineTest::TearDown();
    }
    WindowHost host;
    TempDir temp;
};

// With no prg.ini, every setting takes its default and the window is placed at 50, 50 with 8/10 of
// the 1000 by 800 screen, which is 800 by 640.
TEST_F(StorageTest, MissingPrgIniGivesDefaultsAndPlacesWindow) {
    ReadProgramSettings();
    const ProgramSettings& s = Data().Settings;
    EXPECT_EQ(s.StyleName, "_default");
    EXPECT_EQ(s.BackupExt, ".pbak");
    EXPECT_TRUE(s.DoCreateBackUps);
    EXPECT_FALSE(s.DoValidate);
    EXPECT_TRUE(s.DoAllowTabs);
    EXPECT_EQ(s.TagCol, 0xFF0000);
    EXPECT_EQ(s.QuotedCol, 255);
    EXPECT_EQ(s.CommentCol, 0x808000);
    const int expected[4] = {50, 50, 800, 640};  // 8/10 of the screen
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(host.geometry[i], expected[i]) << i;
}

// Per the cases: blanks are trimmed and a dot is added when missing. After the leading dot, "/",
// "\", "." and blanks become "_", and the part after the dot is cut to four characters. For
// example, " my bak " becomes "my bak", then "my_bak", then ".my_b". An empty value gives ".pbak".
TEST_F(StorageTest, BackupExtIsNormalised) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {".backup", ".back"}, {"", ".pbak"},    {"bak", ".bak"},      {"../x", ".__x"},
        {"a/b", ".a_b"},      {".\\\\", ".__"}, {" my bak ", ".my_b"}};
    for (const auto& [stored, expected] : cases) {
        // Each case rewrites the whole prg.ini before rereading, so no value carries over from the
        // case before.
        temp.Write("prg.ini", "[OPTIONS]\r\nBackupExt=" + stored + "\r\n");
        ReadProgramSettings();
        EXPECT_EQ(Data().Settings.BackupExt, expected) << stored;
    }
}

// prg.ini starts with a comment and a PATHS key. A colour and the last search are changed in
// memory, and a dialog adds another PATHS key through ProgramIni(). The write must keep all of
// these.
TEST_F(StorageTest, WriteProgramSettingsUsesSchemeOneAndKeepsOtherKeys) {
    temp.Write("prg.ini", "; my settings\r\n[PATHS]\r\nTree=/home/web\r\n");
    ReadProgramSettings();
    Data().Settings.TagCol = 0x123456;  // a view scheme chosen while the program ran
    Data().Settings.LastSearch = " <td ";
    ProgramIni().WriteString("PATHS", "Multi", "/home/in");  // written by a dialog meanwhile
    ASSERT_TRUE(WriteProgramSettings());
    // The scheme is applied exactly once, and TagCol is written as 0xFF0000 rather than the
    // 0x123456 set in memory, so the colours stored are those of scheme 1.
    EXPECT_EQ(host.schemes, std::vector<int>{1});

    const platform::IniFile ini(temp.Dir() + "prg.ini");
    EXPECT_EQ(ini.ReadInteger("COLORS", "TagCol", -1), 0xFF0000);
    // Top comes from the host's window. Width and height are bounded to the screen minus 30,
    // because the host reports 1900 by 1200.
    EXPECT_EQ(ini.ReadInteger("POSITION_MAIN", "Top", -1), 10);
    EXPECT_EQ(ini.ReadInteger("POSITION_MAIN", "Width", -1), 970);  // screen width - 30
    EXPECT_EQ(ini.ReadInteger("POSITION_MAIN", "Height", -1), 770);
    EXPECT_EQ(ini.ReadString("PATHS", "Tree", ""), "/home/web");
    EXPECT_EQ(ini.ReadString("PATHS", "Multi", ""), "/home/in");
    // rfind with position 0 tests a prefix: the file must still begin with the comment line and
    // the PATHS section, with CR LF line ends.
    EXPECT_EQ(ReadText(temp.Dir() + "prg.ini").rfind("; my settings\r\n[PATHS]\r\n", 0), 0u);

    // The reread shows that LastSearch keeps its leading and trailing blanks through a write and a
    // read.
    ReadProgramSettings();
    EXPECT_EQ(Data().Settings.LastSearch, " <td ");
}

// A key written into the in-memory ProgramIni() but not yet saved must survive a second
// ReadProgramSettings.
TEST_F(StorageTest, RereadingSettingsKeepsUnsavedDialogPaths) {
    ReadProgramSettings();
    ProgramIni().WriteString("PATHS", "Save", "/home/out");
    ReadProgramSettings();
    EXPECT_EQ(ProgramIni().ReadString("PATHS", "Save", ""), "/home/out");
}

// With no window and a zero size in settings, no Width key is written. Left is still written, as
// 50.
TEST_F(StorageTest, UnknownWindowSizeIsNotWritten) {
    host.hasWindow = false;
    Data().Settings.Width = 0;
    Data().Settings.Height = 0;
    ASSERT_TRUE(WriteProgramSettings());
    const platform::IniFile ini(temp.Dir() + "prg.ini");
    EXPECT_FALSE(ini.Find("POSITION_MAIN", "Width"));
    EXPECT_EQ(ini.ReadInteger("POSITION_MAIN", "Left", -1), 50);
}

// UseWhileFormat is set first. options.ini lacks that key, so the value stays, while the other
// missing keys take defaults: Spacing 4, DoPurgeComments true, UseWhileCompress false.
TEST_F(StorageTest, StyleOptionsRoundTripAndKeepHeaderChoice) {
    Data().Style.UseWhileFormat = true;
    temp.Write("s/options.ini", "[OPTIONS]\r\nLineSize=60\r\nBreakExcluder=\"\r\nTagCase=2\r\n");
    ReadStyleOptions(temp.Dir() + "s");
    const StyleOptions& o = Data().Style;
    EXPECT_EQ(o.LineSize, 60);
    EXPECT_EQ(o.BreakExcluder, "\"");
    EXPECT_EQ(o.TagCase, 2);
    EXPECT_EQ(o.Spacing, 4);
    EXPECT_TRUE(o.DoPurgeComments);
    EXPECT_TRUE(o.UseWhileFormat);  // missing key: the previous style's choice stays
    EXPECT_FALSE(o.UseWhileCompress);

    Data().Style.UserInfo = "Jo";
    Data().Style.DoIncludeTime = false;
    // The folder is given once without a trailing slash and here with one, and both are accepted.
    // After the write, the options are reset to StyleOptions{} and reread, so every checked value
    // must come from the file.
    ASSERT_TRUE(WriteStyleOptions(temp.Dir() + "s/"));
    const StyleOptions written = Data().Style;
    Data().Style = StyleOptions{};
    ReadStyleOptions(temp.Dir() + "s/");
    EXPECT_EQ(Data().Style.UserInfo, "Jo");
    EXPECT_FALSE(Data().Style.DoIncludeTime);
    EXPECT_TRUE(Data().Style.UseWhileFormat);
    EXPECT_EQ(Data().Style.BreakExcluder, written.BreakExcluder);
}

// A section with only TagOpen becomes a stand-alone rule: one line break before and after,
// CommentLength 40, an empty CommentSymbol and Cindent on. A TreatAsText section keeps CRLFLeading
// 0, and the slot after the last rule still equals DefaultTag.
TEST_F(StorageTest, TagSectionWithOnlyTagOpenIsAStandAloneRule) {
    temp.Write("s/tag.ini", "[<P>]\r\nTagOpen=<P>\r\n[<B>]\r\nTagOpen=<B>\r\nTreatAsText=1\r\n");
    ReadTagTable(temp.Dir() + "s/");
    const TagTableData& t = Data().TagTable;
    ASSERT_EQ(t.TagCount, 2);
    const TagRecord& p = t[1];
    EXPECT_EQ(p.SectionName, "<P>");
    EXPECT_FALSE(p.TreatAsText);
    EXPECT_EQ(p.CRLFLeading, 1);
    EXPECT_EQ(p.CRLFFollowed, 1);
    EXPECT_EQ(p.CommentLength, 40);
    EXPECT_EQ(p.CommentSymbol, "");
    EXPECT_TRUE(p.Cindent);
    EXPECT_EQ(p.Index, 1);
    EXPECT_EQ(t[2].CRLFLeading, 0);  // an inline rule keeps its 0
    EXPECT_EQ(t[3], Data().DefaultTag);
}

// The expected values show the limits. Section names and TagOpen are cut to 20 characters
// ("A_VERY_LONG_SECTION_"), CommentSymbol to one character and StartComment to kMaxCommentText.
// CRLFLeading is bounded to 99 and CommentLength to 1000, while isSelfIndent -5 is kept as read.
TEST_F(StorageTest, TagValuesAreCutAndDamagedNumbersBounded) {
    temp.Write("s/tag.ini",
               "[A_VERY_LONG_SECTION_NAME_X]\r\nTagOpen=<ABCDEFGHIJKLMNOPQRSTUVWXYZ>\r\n"
               "CommentSymbol=#+\r\nStartComment=0123456789012345678901234567890123\r\n"
               "CRLFLeading=2000000000\r\nCommentLength=99999999\r\nisSelfIndent=-5\r\n");
    ReadTagTable(temp.Dir() + "s/");
    const TagRecord& r = Data().TagTable[1];
    EXPECT_EQ(r.SectionName, "A_VERY_LONG_SECTION_");
    EXPECT_EQ(r.TagOpen, "<ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(r.CommentSymbol, "#");
    EXPECT_EQ(r.StartComment.size(), kMaxCommentText);
    EXPECT_EQ(r.CRLFLeading, 99);
    EXPECT_EQ(r.CommentLength, 1000);
    EXPECT_EQ(r.isSelfIndent, -5);
}

// The file holds 105 sections, but only the first 100 are loaded, in file order.
TEST_F(StorageTest, AtMostHundredRulesAndWritingBackKeepsTheRest) {
    std::string file = "; rules\r\n";
    for (int i = 1; i <= 105; ++i)
        file += "[T" + std::to_string(i) + "]\r\nTagOpen=<T" + std::to_string(i) + ">\r\n";
    temp.Write("s/tag.ini", file);
    ReadTagTable(temp.Dir() + "s/");
    ASSERT_EQ(Data().TagTable.TagCount, 100);
    EXPECT_EQ(Data().TagTable[100].TagOpen, "<T100>");

    Data().TagTable[1].isContentIndent = 3;
    Data().TagTable[1].CRLFLeading = 0;  // a stand-alone rule is written with at least 1
    ASSERT_TRUE(WriteTagTable(temp.Dir() + "s/"));
    // The raised CRLFLeading is stored back into the table in memory, not only into the file.
    EXPECT_EQ(Data().TagTable[1].CRLFLeading, 1);
    const platform::IniFile ini(temp.Dir() + "s/tag.ini");
    // Sections 101 to 105, which were never loaded, are still in the file after the write, and
    // changed keys such as isContentIndent and CIndent are written into section T1.
    EXPECT_EQ(ini.SectionNames().size(), 105u);
    EXPECT_EQ(ini.ReadString("T105", "TagOpen", ""), "<T105>");
    EXPECT_EQ(ini.ReadInteger("T1", "isContentIndent", 0), 3);
    EXPECT_TRUE(ini.Find("T1", "CIndent"));

    // Reading the written file back gives records equal to those written, slot by slot.
    const TagTableData before = Data().TagTable;
    ReadTagTable(temp.Dir() + "s/");
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(Data().TagTable[i], before[i]) << i;

    Data().TagTable.TagCount = kTagSlots + 50;  // a count beyond the table is never followed
    // The write still succeeds and adds no sections: the file keeps its 105.
    EXPECT_TRUE(WriteTagTable(temp.Dir() + "s/"));
    EXPECT_EQ(platform::IniFile(temp.Dir() + "s/tag.ini").SectionNames().size(), 105u);
}

// Erasing matches the section name without case ("<a>" removes "[<A>]") and leaves the other
// section's bytes exactly as they were.
TEST_F(StorageTest, EraseTagSectionRemovesTheRule) {
    temp.Write("s/tag.ini", "[<A>]\r\nTagOpen=<A>\r\n[<B>]\r\nTagOpen=<B>\r\n");
    ASSERT_TRUE(EraseTagSection(temp.Dir() + "s/", "<a>"));
    EXPECT_EQ(ReadText(temp.Dir() + "s/tag.ini"), "[<B>]\r\nTagOpen=<B>\r\n");
}

// A flag of 1 or any other number except 0 (10, -1) becomes 1, while 0 and a non-number become 0.
// Each list entry is that digit followed by the tag. The hint is a fixed first line followed by
// the tags that are on.
TEST_F(StorageTest, TrimListFlagsAreOneDigitAndHintListsTagsOn) {
    temp.Write("trim.ini", "[TRIMTAGS]\r\n<FONT>=1\r\n<CENTER>=0\r\n<B>=10\r\n<I>=-1\r\n<U>=x\r\n");
    ReadTrimTags(temp.Dir());
    EXPECT_EQ(Data().TrimTagList, (Lines{"1<FONT>", "0<CENTER>", "1<B>", "1<I>", "0<U>"}));
    EXPECT_EQ(host.trimHint, "<F7>: Trim specified tags and save file(s)\r\n<FONT><B><I>");

    // Writing merges with the file. Listed tags are updated (FONT turns 0) or added (TD), unlisted
    // tags already in the file stay, and a tag longer than 100 characters comes back as its first
    // 100.
    const std::string longTag = "<" + std::string(120, 'X') + ">";
    Data().TrimTagList = {"0<FONT>", "1<TD>", "1" + longTag};
    ASSERT_TRUE(WriteTrimTags(temp.Dir()));
    ReadTrimTags(temp.Dir());
    EXPECT_EQ(Data().TrimTagList, (Lines{"0<FONT>", "0<CENTER>", "1<B>", "1<I>", "0<U>", "1<TD>",
                                         "1" + longTag.substr(0, 100)}));
}

// The shipped list turns table cells on and leaves at least one tag off.
TEST_F(StorageTest, ShippedTrimListHasCellsOn) {
    ASSERT_TRUE(temp.CopyShippedData());
    ReadTrimTags(temp.Dir());
    for (const char* on : {"1<TD>", "1</TD>", "1<TH>", "1</TH>"})
        EXPECT_NE(std::find(Data().TrimTagList.begin(), Data().TrimTagList.end(), on),
                  Data().TrimTagList.end())
            << on;
    EXPECT_GT(std::count_if(Data().TrimTagList.begin(), Data().TrimTagList.end(),
                            [](const std::string& l) { return l[0] == '0'; }),
              0);
}

// Folder names match without case. An unknown name, or one holding a path, falls back to
// "_default". Each load sets the style name in Style and Settings, CurrentStyleDir and the caption
// to the style actually loaded, without any message.
TEST_F(StorageTest, LoadStyleMatchesNameWithoutCaseAndFallsBack) {
    ASSERT_TRUE(temp.CopyShippedData());
    struct Case {
        const char* asked;
        const char* loaded;
    };
    for (const Case& c : {Case{"COMPACT", "compact"}, Case{"_default", "_default"},
                          Case{"nope", "_default"}, Case{"../styles/compact", "_default"}}) {
        ASSERT_EQ(LoadStyle(c.asked), 1) << c.asked;
        EXPECT_EQ(Data().Style.StyleName, c.loaded) << c.asked;
        EXPECT_EQ(Data().Settings.StyleName, c.loaded);
        EXPECT_EQ(Data().CurrentStyleDir, Data().StylesDir + c.loaded + "/");
        EXPECT_EQ(host.caption, std::string("Vornic HTML v3.7  - Style: ") + c.loaded);
    }
    EXPECT_EQ(Data().StyleList, (Lines{"_default", "compact"}));
    EXPECT_TRUE(host.messages.empty());
}

// The styles folder holds only a folder with options.ini and no tag.ini. LoadStyle then returns 0,
// shows one message and ends the program with status 1.
TEST_F(StorageTest, NoStyleAtAllEndsTheProgram) {
    temp.Write("styles/broken/options.ini", "[OPTIONS]\r\n");
    EXPECT_EQ(LoadStyle("_default"), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0],
              "No valid Formatting-Style found!\r\nPlease reinstall VORNIC HTML.\r\n"
              "Program terminated...");
    EXPECT_EQ(host.endStatus, std::vector<int>{1});
}

// Each shipped style has more than 50 rules, each TagOpen distinct and starting with "<", a double
// quote as BreakExcluder and headers off.
TEST_F(StorageTest, ShippedStylesAreSoundAndDiffer) {
    ASSERT_TRUE(temp.CopyShippedData());
    for (const char* name : {"_default", "compact"}) {
        ASSERT_EQ(LoadStyle(name), 1);
        const TagTableData& t = Data().TagTable;
        ASSERT_GT(t.TagCount, 50) << name;
        std::set<std::string> opens;
        for (int i = 1; i <= t.TagCount; ++i) {
            EXPECT_TRUE(opens.insert(t[i].TagOpen).second) << name << " " << t[i].TagOpen;
            EXPECT_EQ(t[i].TagOpen.front(), '<');
        }
        EXPECT_EQ(Data().Style.BreakExcluder, "\"");
        EXPECT_FALSE(Data().Style.UseWhileFormat) << "header off by default";
        EXPECT_FALSE(Data().Style.UseWhileCompress);
    }
    // Copied before the reload, because each LoadStyle overwrites Data().Style.
    const StyleOptions compact = Data().Style;
    ASSERT_EQ(LoadStyle("_default"), 1);
    EXPECT_EQ(Data().Style.TagCase, 1);
    EXPECT_EQ(compact.TagCase, 2);
    EXPECT_TRUE(compact.DoDisableComments);
    EXPECT_FALSE(Data().Style.DoDisableComments);

    // ruleOf looks a tag up as the formatter does and falls back to DefaultTag when no slot
    // matches.
    const TagRuleIndex rules(Data().TagTable);
    const auto ruleOf = [&rules](std::string_view tag) -> const TagRecord& {
        const int slot = rules.Find(tag).slot;
        return slot > 0 ? Data().TagTable[slot] : Data().DefaultTag;
    };
    // In the "_default" style, tables get counted start and end comments and indented content.
    // Often-unclosed tags have their own rule but do not indent, and inline tags are treated as
    // text with no line break before.
    EXPECT_EQ(rules.Find("<table border=1>").direction, 1);
    const TagRecord& table = ruleOf("<table border=1>");
    EXPECT_TRUE(table.EnableCounter && table.DoGenerateSComment && table.DoGenerateEComment);
    EXPECT_EQ(table.isContentIndent, 1);
    for (const char* unclosed : {"<P>", "<LI>", "<TD>", "<DT>", "<DD>", "<OPTION>"}) {
        const TagRecord& r = ruleOf(unclosed);
        EXPECT_EQ(r.isContentIndent, 0) << unclosed;
        EXPECT_NE(r.Index, 0) << unclosed;
    }
    for (const char* inlineTag :
         {"<A>", "<B>", "<I>", "<EM>", "<FONT>", "<SPAN>", "<IMG>", "<BR>", "<EMBED>", "<BDO>"}) {
        const TagRecord& r = ruleOf(inlineTag);
        EXPECT_TRUE(r.TreatAsText) << inlineTag;
        EXPECT_EQ(r.CRLFLeading, 0) << inlineTag;
    }
}

// Formats the text with the loaded style; the result as one text with LF line ends.
std::string FormatText(const std::string& text) {
    // Parses and formats SourceText directly, without the file processing, and always joins lines
    // with LF.
    Data().SourceText = text;
    ParseSource(SourceRules());
    FormatParsedLines(SourceRules());
    std::string out;
    for (const std::string_view line : Data().OutputLines) {
        out += line;
        out += '\n';
    }
    return out;
}

TEST_F(StorageTest, ShippedStylesFormatARealPageStably) {
    ASSERT_TRUE(temp.CopyShippedData());
    const std::string page =
        "<html><body><h1>Tools</h1><p>Our <b>best</b> tools, <embed src=a.swf> shown\n"
        "<bdo dir=rtl>here</bdo>.<table><tr><td><img src=a.gif></td><td>Saw<br>cheap</td></tr>"
        "</table><ul><li>one<li>two<ul><li>two.a</ul><li>three</ul><p>End</body></html>\n";
    for (const char* name : {"_default", "compact"}) {
        ASSERT_EQ(LoadStyle(name), 1);
        // Formatting the output a second time must give the same text.
        const std::string once = FormatText(page);
        EXPECT_EQ(FormatText(once), once) << name;
        Lines lines = SplitLines(once);
        const auto text = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Our ") != std::string::npos;
        });
        ASSERT_NE(text, lines.end()) << name << "\n" << once;
        // Inline tags flow with their text; unclosed list items do not indent what follows.
        EXPECT_NE(text->find("a.swf> shown"), std::string::npos) << name << "\n" << once;
        EXPECT_NE(text->find("here</"), std::string::npos) << name << "\n" << once;
        const std::string last = lines[lines.size() - 1];
        // Either case is accepted, since the two styles use different TagCase values.
        EXPECT_TRUE(last == "</HTML>" || last == "</html>") << name;
        const auto body = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("</BODY>") != std::string::npos || l.find("</body>") != std::string::npos;
        });
        const auto bodyOpen = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("<BODY>") != std::string::npos || l.find("<body>") != std::string::npos;
        });
        ASSERT_NE(body, lines.end());
        ASSERT_NE(bodyOpen, lines.end());
        // An equal column for the first "<" of the BODY opening and closing lines means
        // indentation came back to its starting depth.
        EXPECT_EQ(body->find('<'), bodyOpen->find('<')) << name << "\n" << once;
    }
}

// Twenty style folders, s10 to s29, each with options.ini and tag.ini. The popup has five fixed
// entries and then 15 style entries, s10 to s24, for 20 in all; the popup style s12 appears among
// them too.
TEST_F(StorageTest, PopupListsPopupStyleThenAtMostFifteenStyles) {
    for (int i = 0; i < 20; ++i) {
        const std::string dir = "styles/s" + std::to_string(10 + i) + "/";
        temp.Write(dir + "options.ini", "[OPTIONS]\r\n");
        temp.Write(dir + "tag.ini", "");
    }
    ASSERT_EQ(ListStyleDirs(Data().StylesDir, Data().StyleList), 20);
    Data().Settings.PopUpStyleName = "s12";
    BuildStylePopup();
    ASSERT_EQ(host.popup.size(), 20u);
    EXPECT_EQ(host.popup[0], "Format selection with: \"s12\"");
    EXPECT_EQ(host.popup[1], "-");
    EXPECT_EQ(host.popup[2], "Compress Selection");
    EXPECT_EQ(host.popup[3], "Trim Selection");
    EXPECT_EQ(host.popup[4], "-");
    EXPECT_EQ(host.popup[5], "Format selection with: \"s10\"");
    EXPECT_EQ(host.popup[19], "Format selection with: \"s24\"");
}

}  // namespace
}  // namespace engine::testing
