// The options and style editor, its tag configuration page, and the new-style and add-tag
// dialogs; pictures of every page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <filesystem>
#include <map>
#include "formatter/progress_bar.h"

#include "components/fly_over_button.h"
#include "components/picture_panel.h"
#include "engine/compressor.h"
#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "engine/settings_storage.h"
#include "engine/tokenizer.h"
#include "formatter/add_tag_dialog.h"
#include "formatter/message_box.h"
#include "formatter/new_style_dialog.h"
#include "formatter/options_dialog.h"
#include "platform/file_system.h"
#include "tests/engine/temp_dir.h"
#include "tests/formatter/batch_fakes.h"
#include "tests/formatter/keyboard_walk.h"
#include "tests/formatter/tab_columns.h"
#include "tests/formatter/window_fixture.h"

namespace formatter {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

// Unpacks a packed platform colour: red from the low byte, green from the next, blue from the
// third. For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor Colour(int platform) {
    return QColor(platform & 0xFF, (platform >> 8) & 0xFF, (platform >> 16) & 0xFF);
}

// Every file below a folder with its contents.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // The map is keyed by full path, so comparing two snapshots shows whether any file was added,
    // removed or changed in between.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[entry.path().string()] = ReadBytes(entry.path().string());
    return files;
}

// Runs work on the next modal dialog of type D once it is up.
template <typename D>
void WithNextDialog(QObject* context, std::function<void(D&)> work) {
    // The timer is tied to context, so it is dropped if the context dies first. If the dialog is
    // still visible after the work, it is rejected so the modal call returns and the test cannot
    // hang.
    QTimer::singleShot(0, context, [work] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        work(*dialog);
        if (dialog->isVisible()) dialog->reject();  // the work did not end it
    });
}

void CopyPreviewPages(const engine::testing::TempDir& dir) {
    // TEST_DATA_DIR must be set in the environment. Because ASSERT_NE can only end this function,
    // a missing value stops the copy but not the test that called it.
    const char* dataDir = std::getenv("TEST_DATA_DIR");
    ASSERT_NE(dataDir, nullptr);
    fs::copy(fs::path(dataDir) / "preview", dir.path() / "preview");
}

class OptionsTest : public ::testing::Test {
  protected:
    // Order matters here. The shipped data is copied first, then the program and style folders are
    // pointed at the copy so that LoadStyle (1 on success) and ReadTrimTags read it. The empty
    // script keeps any message from opening a box.
    void SetUp() override {
        engine::ResetEngineData();
        ASSERT_TRUE(dir.CopyShippedData());
        CopyPreviewPages(dir);
        engine::EngineData& d = engine::Data();
        d.ProgramDir = dir.Dir();
        d.StylesDir = dir.Dir() + "styles/";
        // A fixed clock, so every read of the time during a test gives the same value.
        d.Clock = [] { return engine::ClockTime{2024, 5, 6, 7, 8}; };
        ASSERT_EQ(engine::LoadStyle("_default"), 1);
        engine::ReadTrimTags(d.ProgramDir);
        messages.ScriptAnswers({});
    }
    void TearDown() override {
        // The dialog is destroyed before the engine data is reset, while the data it was built on
        // still exists.
        options.reset();
        engine::ResetEngineData();
    }

    // The dialog as the main window opens it; placed over mainGeometry when that is given.
    TFormOptions& Open(const QString& previewDir = {}, const QRect& mainGeometry = {}) {
        // Calling Open again replaces the previous dialog, which is destroyed. A reference
        // returned earlier is therefore only good until the next Open or until TearDown.
        OptionsEnvironment env;
        env.messages = &messages;
        const char* dataDir = std::getenv("TEST_DATA_DIR");
        env.mainSkin.load(QString::fromLocal8Bit(dataDir) + "/skin/main.bmp");
        env.optionSkin.load(QString::fromLocal8Bit(dataDir) + "/skin/option.bmp");
        env.programDir = QString::fromStdString(dir.Dir());
        // By default the preview reads the sample pages that SetUp copied into the program folder.
        env.previewDir = previewDir.isEmpty() ? env.programDir + "preview/" : previewDir;
        env.mainGeometry = mainGeometry;
        options = std::make_unique<TFormOptions>(env);
        options->show();
        return *options;
    }

    engine::testing::TempDir dir;
    Messages messages;
    std::unique_ptr<TFormOptions> options;
};

TEST_F(OptionsTest, ShowsTheStoredStyleAndTheFirstSample) {
    // This value is only in memory. Opening the dialog reads the style again from its files, so
    // the stored 80 replaces it.
    engine::Data().Style.LineSize = 333;  // an edit never saved
    TFormOptions& o = Open();
    EXPECT_EQ(o.windowTitle(), "Format & Compress Options");
    EXPECT_EQ(engine::Data().Style.LineSize, 80);  // read again from the style's files
    EXPECT_EQ(o.UpDown2->value(), 80);
    EXPECT_EQ(o.UpDown1->value(), 2);
    EXPECT_EQ(o.ComboStyle->currentText(), "_default");
    // Two styles are shipped: _default and compact, which later tests switch to.
    EXPECT_EQ(o.ComboStyle->count(), 2);
    EXPECT_EQ(o.ComboPreview->itemText(0), "club.htm");
    EXPECT_TRUE(o.MemoPreview->toPlainText().contains("Riverside Chess Club"));
    EXPECT_EQ(o.Notebook1->currentIndex(), 0);
    EXPECT_EQ(o.CLTrim->count(), static_cast<int>(engine::Data().TrimTagList.size()));
    EXPECT_EQ(o.CLTrim->item(0)->text(), "<TD>");
    EXPECT_EQ(o.CLTrim->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(o.StyleModified());
}

TEST_F(OptionsTest, GeneralAndDocumentationEditsReachTheSettings) {
    TFormOptions& o = Open();
    engine::EngineData& d = engine::Data();
    // Only the final setText matters. The stored value has the angle brackets turned to spaces and
    // is trimmed: "  <b>Jo</b>  " becomes "b Jo /b".
    QTest::keyClicks(o.EditUserInfo, "x");
    o.EditUserInfo->setText("  <b>Jo</b>  ");
    EXPECT_EQ(d.Style.UserInfo, "b Jo /b");
    EXPECT_EQ(o.EditUserInfo->text(), "  <b>Jo</b>  ");  // the field keeps what was typed
    EXPECT_TRUE(o.EditDokuPrev->text().contains("b Jo /b"));

    struct Ext {
        const char* typed;
        const char* field;
        const char* stored;
    };
    // Each case runs the change handler and then the leave handler, as typing and then leaving the
    // field would. The field gets a leading dot and at most five characters ("abcdef" becomes
    // ".abcde"). The stored extension keeps five characters with the dot (".abcd"). An empty entry
    // falls back to ".pbak".
    for (const Ext& e : {Ext{"bak", ".bak", ".bak"}, Ext{"abcdef", ".abcde", ".abcd"},
                         Ext{"", ".pbak", ".pbak"}}) {
        o.EditBack->setText(QString::fromLatin1(e.typed));
        o.OnGeneralChange();
        o.EditBackExit();
        EXPECT_EQ(o.EditBack->text(), e.field) << e.typed;
        EXPECT_EQ(d.Settings.BackupExt, e.stored) << e.typed;
    }

    // A spacing of 0 marks the indent panels, and disabling comments marks the comment panels.
    // Setting both back turns the panels normal again.
    const QColor normal = Colour(kPanelColorNormal);
    const QColor marked = Colour(kPanelColorMarked);
    EXPECT_EQ(TFormOptions::PanelColour(o.PanelDisIndent), normal);
    o.UpDown1->setValue(0);
    EXPECT_EQ(d.Style.Spacing, 0);
    for (QWidget* panel : {o.PanelDisIndent, o.PanelSi, o.PanelCi})
        EXPECT_EQ(TFormOptions::PanelColour(panel), marked) << panel->objectName().toStdString();
    o.CBDisableComm->setChecked(true);
    for (QWidget* panel : {o.PanelDisComm, o.PanelAutoComm1, o.PanelAutoComm2, o.PanelAutoComm3})
        EXPECT_EQ(TFormOptions::PanelColour(panel), marked) << panel->objectName().toStdString();
    o.UpDown1->setValue(3);
    o.CBDisableComm->setChecked(false);
    for (QWidget* panel : {o.PanelDisIndent, o.PanelDisComm, o.PanelAutoComm1})
        EXPECT_EQ(TFormOptions::PanelColour(panel), normal);

    // Lower-case tags are stored as TagCase 2. The break-excluder box stores "<>".
    o.RBLower->setChecked(true);
    o.CBBreakExcluder->setChecked(true);
    EXPECT_EQ(d.Style.TagCase, 2);
    EXPECT_EQ(d.Style.BreakExcluder, "<>");
    o.EditDescr->setText("my layout");
    EXPECT_EQ(d.Style.StyleDescription, "my layout");
    EXPECT_TRUE(o.StyleModified());
}

TEST_F(OptionsTest, OkWritesStyleAndTrimListCancelDropsTheEdits) {
    TFormOptions& o = Open();
    const std::string style = dir.Dir() + "styles/_default/";
    o.UpDown2->setValue(150);
    o.CLTrim->item(0)->setCheckState(Qt::Unchecked);
    // trim.ini is removed first, so finding it after OK proves that OK wrote it. The unchecked
    // <TD> is written as "=0".
    fs::remove(dir.path() / "trim.ini");
    EXPECT_TRUE(o.BOKClick());
    EXPECT_NE(ReadBytes(style + "options.ini").find("LineSize=150"), std::string::npos);
    EXPECT_TRUE(fs::exists(style + "tag.ini"));
    EXPECT_NE(ReadBytes(dir.Dir() + "trim.ini").find("<TD>=0"), std::string::npos);

    // Cancel: the style as stored comes back, so no later run sees the discarded edits.
    TFormOptions& second = Open();
    second.UpDown2->setValue(200);
    second.CLTrim->item(1)->setCheckState(Qt::Unchecked);
    second.BCancelClick();
    EXPECT_EQ(engine::Data().Style.LineSize, 150);
    EXPECT_EQ(engine::Data().TrimTagList[1], "1</TD>");
    EXPECT_NE(ReadBytes(style + "options.ini").find("LineSize=150"), std::string::npos);
}

TEST_F(OptionsTest, AFailedWriteKeepsTheDialogOpen) {
    TFormOptions& o = Open();
    const std::string style = dir.Dir() + "styles/_default/";
    fs::remove(style + "tag.ini");
    // A folder named tag.ini cannot be written as a file. OK reports that, returns false, and
    // leaves the dialog open with exactly one error.
    fs::create_directory(style + "tag.ini");  // tag.ini cannot be written now
    EXPECT_FALSE(o.BOKClick());
    EXPECT_TRUE(o.isVisible());
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_TRUE(messages.History()[0].text.startsWith("The style could not be saved to:"));
}

TEST_F(OptionsTest, PreviewWritesNothingAndLeavesTheOutputAlone) {
    TFormOptions& o = Open();
    engine::EngineData& d = engine::Data();
    // OutputLines and the snapshot are taken before the previews. Mode 1 formats and mode 2
    // compresses; neither may write a file, touch the output lines, or leave PreviewRun set.
    d.OutputLines = {"kept"};
    d.Style.UseWhileFormat = true;
    const auto before = Snapshot(dir.path());
    o.ManipulatePreviewFile(1);
    const QStringList formatted = o.MemoPreview->toPlainText().split('\n');
    EXPECT_TRUE(formatted.front().startsWith("<!--~")) << formatted.front().toStdString();
    EXPECT_GT(formatted.size(), 20);
    o.ManipulatePreviewFile(2);
    EXPECT_LT(o.MemoPreview->toPlainText().split('\n').size(), formatted.size());
    EXPECT_EQ(Snapshot(dir.path()), before);
    EXPECT_EQ(d.OutputLines, engine::Lines{"kept"});
    EXPECT_FALSE(d.PreviewRun);

    // A sample that vanished: the error text, and the flag is down again.
    fs::remove(dir.path() / "preview" / "club.htm");
    o.ManipulatePreviewFile(1);
    EXPECT_EQ(o.MemoPreview->toPlainText(), "ERROR: No preview file found");
    EXPECT_FALSE(d.PreviewRun);
}

// The preview reads the stylesheets its sample links beside the sample, not beside the page
// the main window ran on last.
TEST_F(OptionsTest, ThePreviewReadsTheSheetsOfTheSampleItShows) {
    // Each folder's sheet preserves spaces in a different class. Reading the sample's own s.css
    // keeps "a   b". Reading the one beside CurrentFile would instead keep "c   d".
    dir.Write("preview/s.css", ".k { white-space: pre }");
    dir.Write("preview/club.htm",
              "<html><head><link rel=stylesheet href=s.css></head><body>"
              "<div class=k>a   b</div><div class=j>c   d</div></body></html>");
    dir.Write("site/s.css", ".j { white-space: pre }");
    engine::EngineData& d = engine::Data();
    d.CurrentFile = dir.Dir() + "site/page.htm";
    TFormOptions& o = Open();
    o.ManipulatePreviewFile(1);
    const QString shown = o.MemoPreview->toPlainText();
    EXPECT_TRUE(shown.contains("a   b")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("c   d")) << shown.toStdString();
    EXPECT_EQ(d.CurrentFile, dir.Dir() + "site/page.htm");
}

// The compress preview reads the sample as a compressing run does: a comment that compressing
// purges decides nothing about the blocks beside it.
TEST_F(OptionsTest, ThePreviewCompressesAsARunDoes) {
    // The compress preview must match, line for line, a run made by hand with the same engine
    // steps in the same order: set the mode, load, derive the page rules, parse, compress.
    TFormOptions& o = Open();
    const std::string sample = (dir.path() / "preview" / "club.htm").string();
    ASSERT_TRUE(platform::WriteFileAtomic(
        sample, "<html><body>\n<style>p{}</style><!-- c -->\n</body></html>\n", false));
    o.ManipulatePreviewFile(2);
    const QString preview = o.MemoPreview->toPlainText();
    engine::EngineData& d = engine::Data();
    d.RunMode = engine::kCompress;
    ASSERT_NE(engine::LoadSourceFile(sample), 0);
    const engine::WhiteSpaceRules rules = engine::PageRules(d.SourceText, sample);
    engine::ParseSource(rules);
    engine::CompressParsedLines(rules);
    QStringList run;
    for (const std::string_view line : d.OutputLines)
        run << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    EXPECT_EQ(preview, run.join('\n'));
    // The purged comment does not pull the style block up; it stays on its own line.
    EXPECT_TRUE(preview.contains("\n<style>p{}</style>")) << preview.toStdString();
    EXPECT_EQ(d.RunMode, engine::kCompress);
}

// With TAB indents allowed, the formatted sample's indents line up as the formatter counts them.
TEST_F(OptionsTest, PreviewDrawsTheFormattersTabsAtEightColumns) {
    // TAB indents with a spacing of 4. Each tab-indented line that is not blank must have its
    // first visible character drawn at the column the formatter counts. At least four such lines
    // must be found.
    TFormOptions& o = Open();
    o.CBAllowTabs->setChecked(true);
    o.UpDown1->setValue(4);
    o.ManipulatePreviewFile(1);
    int tabbed = 0;
    for (QTextBlock b = o.MemoPreview->document()->begin(); b.isValid(); b = b.next()) {
        const QString line = b.text();
        if (!line.startsWith('\t') || line.trimmed().isEmpty()) continue;
        ++tabbed;
        // The line is known to be non-blank, so the match is always found.
        const int first = static_cast<int>(line.indexOf(QRegularExpression("[^\t ]")));
        EXPECT_TRUE(testing::DrawnAtColumn(*o.MemoPreview, b.position() + first,
                                           testing::ExpectedIndentColumn(line)))
            << line.toStdString();
    }
    EXPECT_GT(tabbed, 3);
}

TEST_F(OptionsTest, NoSampleFilesDisableThePreview) {
    // With no sample folder the combo shows the error, and it and the three preview buttons are
    // disabled. A preview request still writes the error text and leaves PreviewRun down.
    TFormOptions& o = Open(QString::fromStdString(dir.Dir() + "missing/"));
    EXPECT_EQ(o.ComboPreview->currentText(), "ERROR: No preview file found");
    EXPECT_FALSE(o.ComboPreview->isEnabled());
    for (components::TrsFlyOverButton* b : {o.BReload, o.BpreviewF, o.BPreviewC})
        EXPECT_FALSE(b->isEnabled());
    o.ManipulatePreviewFile(1);
    EXPECT_EQ(o.MemoPreview->toPlainText(), "ERROR: No preview file found");
    EXPECT_FALSE(engine::Data().PreviewRun);
}

TEST_F(OptionsTest, SwitchingStylesAsksOnlyAfterEdits) {
    TFormOptions& o = Open();
    // Choosing the style that is already loaded asks nothing and records nothing.
    o.ComboStyleChange(o.ComboStyle->findText("_default"));  // already current: nothing
    EXPECT_TRUE(messages.History().empty());

    o.UpDown2->setValue(120);
    // Answering No switches to compact without saving, so the edit of 120 never reaches _default's
    // file. The fresh load leaves the dialog unmodified.
    messages.ScriptAnswers({kAnswerNo});
    o.ComboStyleChange(o.ComboStyle->findText("compact"));
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_EQ(messages.History()[0].text,
              "Save changes in style:\n\n\"_default\"\n\nbefore loading another one?");
    EXPECT_EQ(engine::Data().Style.StyleName, "compact");
    EXPECT_EQ(ReadBytes(dir.Dir() + "styles/_default/options.ini").find("LineSize=120"),
              std::string::npos);
    EXPECT_FALSE(o.StyleModified());

    o.UpDown2->setValue(130);
    // Answering Yes saves the edit (130) into compact before _default is loaded.
    messages.ScriptAnswers({kAnswerYes});
    o.ComboStyleChange(o.ComboStyle->findText("_default"));
    EXPECT_NE(ReadBytes(dir.Dir() + "styles/compact/options.ini").find("LineSize=130"),
              std::string::npos);
    EXPECT_EQ(o.ComboStyle->currentText(), "_default");
}

// CheckNewStyle trims the name and turns '.', ' ', '/' and '\' into '_', so ".." becomes "__". A
// blank name, or one matching an existing name in any case ("Default"), gives an empty result.
TEST(NewStyleName, IsCleanedAndMustBeNew) {
    const QStringList existing = {"_default", "DEFAULT"};
    EXPECT_EQ(CheckNewStyle(" my.style 2 ", existing), "my_style_2");
    EXPECT_EQ(CheckNewStyle("a/b\\c", existing), "a_b_c");
    EXPECT_EQ(CheckNewStyle("..", existing), "__");
    EXPECT_EQ(CheckNewStyle("Default", existing), "");
    EXPECT_EQ(CheckNewStyle("   ", existing), "");
}

TEST_F(OptionsTest, NewStyleStartsAsACopyOfTheEditedSettings) {
    TFormOptions& o = Open();
    o.UpDown2->setValue(170);
    // An empty name: OK is disabled and Enter does nothing.
    WithNextDialog<TFormNewStyle>(&o, [](TFormNewStyle& d) {
        EXPECT_FALSE(d.BOK->isEnabled());
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    o.BSaveNewStyleClick();
    EXPECT_EQ(engine::Data().Style.StyleName, "_default");
    // An options.ini at the styles root is what saving under an empty name would produce.
    EXPECT_FALSE(fs::exists(dir.path() / "styles" / "options.ini"));

    // Second round: both existing styles are listed, and "Compact" counts as taken despite its
    // case. The messy name is cleaned to my_style_2, and Enter accepts. The new style gets the
    // pending LineSize 170 and becomes current, and the combo grows to three.
    WithNextDialog<TFormNewStyle>(&o, [](TFormNewStyle& d) {
        EXPECT_EQ(d.LBExist->count(), 2);
        QTest::keyClicks(d.EditStyle, "Compact");  // taken
        EXPECT_FALSE(d.BOK->isEnabled());
        d.EditStyle->setText(" my.style 2 ");
        EXPECT_TRUE(d.BOK->isEnabled());
        QTest::keyClick(&d, Qt::Key_Return);
    });
    o.BSaveNewStyleClick();
    const std::string made = dir.Dir() + "styles/my_style_2/";
    EXPECT_NE(ReadBytes(made + "options.ini").find("StyleName=my_style_2"), std::string::npos);
    EXPECT_NE(ReadBytes(made + "options.ini").find("LineSize=170"), std::string::npos);
    EXPECT_TRUE(fs::exists(made + "tag.ini"));
    EXPECT_EQ(engine::Data().Style.StyleName, "my_style_2");
    EXPECT_EQ(o.ComboStyle->currentText(), "my_style_2");
    EXPECT_EQ(o.ComboStyle->count(), 3);
}

TEST(AddTag, NormalisingAndRefusals) {
    engine::ResetEngineData();
    engine::EngineData& d = engine::Data();
    // One existing rule, <cite>, so that typing "<CITE>" hits the duplicate refusal.
    d.TagTable.TagCount = 1;
    d.TagTable[1].TagOpen = "<cite>";
    struct Case {
        const char* typed;
        const char* tag;
        const char* refusal;  // start of the message; empty: accepted
    };
    // Normalising upper-cases the text, drops spaces and slashes, and wraps it in angle brackets.
    // A 17-letter name (19 characters with brackets) is accepted, but 18 letters are refused.
    const Case cases[] = {
        {"a href", "<AHREF>", ""},
        {"</table>", "<TABLE>", ""},
        {"<pre>", "<PRE>", "Tag: <PRE> is not allowed to add."},
        {"!--", "<!-->", "Tag: <!--> is not allowed to add."},
        {"<td>", "<TD>", "Tag: <TD> is not allowed to add."},
        {"%x", "<%X>", "Tag: <%X> is not allowed to add."},
        {"<>", "<>", "Tag: <> is invalid"},
        {" / ", "<>", "Tag: <> is invalid"},
        {"<CITE>", "<CITE>", "Tag: <CITE> already exists"},
        {"ABCDEFGHIJKLMNOPQR", "<ABCDEFGHIJKLMNOPQR>", "Tag: <ABCDEFGHIJKLMNOPQR> is invalid"},
        {"ABCDEFGHIJKLMNOPQ", "<ABCDEFGHIJKLMNOPQ>", ""},
        // A rule is stored under its tag as a section name, which cannot hold a "]".
        {"a]b", "<A]B>", "Tag: <A]B> is invalid"},
    };
    for (const Case& c : cases) {
        const QString tag = NormalizeNewTag(c.typed);
        EXPECT_EQ(tag, c.tag) << c.typed;
        const QString refusal = NewTagRefusal(tag);
        // An empty expected refusal means the tag must be accepted.
        if (*c.refusal == '\0')
            EXPECT_TRUE(refusal.isEmpty()) << c.typed;
        else
            EXPECT_TRUE(refusal.startsWith(c.refusal)) << c.typed;
    }
    // A count of 100 refuses any new tag. A count of 99 lets one more in as rule 100.
    d.TagTable.TagCount = 100;
    EXPECT_EQ(NewTagRefusal("<NEW>"), "Tag cannot be added. Maximum of 100 tags reached.");

    // With 99 rules a tag is accepted as rule 100, closing made from its opening.
    d.TagTable.TagCount = 99;
    Messages messages;
    messages.ScriptAnswers({});
    // " new " is normalised to <NEW>, its closing is made as </NEW>, it is not treated as text,
    // and the dialog ends with mrOk.
    TFormAddTag dialog(messages, QImage());
    dialog.ETag->setText(" new ");
    dialog.BOKClick();
    EXPECT_EQ(dialog.result(), components::mrOk);
    EXPECT_EQ(d.TagTable.TagCount, 100);
    EXPECT_EQ(d.TagTable[100].SectionName, "<NEW>");
    EXPECT_EQ(d.TagTable[100].TagOpen, "<NEW>");
    EXPECT_EQ(d.TagTable[100].TagClose, "</NEW>");
    EXPECT_FALSE(d.TagTable[100].TreatAsText);

    // With the table now full, the refusal leaves the dialog unfinished. The field shows the
    // normalised tag, and the single error is the only history entry.
    TFormAddTag full(messages, QImage());
    full.ETag->setText("more");
    full.BOKClick();
    EXPECT_EQ(full.ETag->text(), "<MORE>");
    EXPECT_NE(full.result(), components::mrOk);
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_EQ(messages.History()[0].kind, MessageKind::kError);
    // This is a plain test with no fixture, so it resets the engine data itself.
    engine::ResetEngineData();
}

// The memo of the add-tag dialog as it is shown, at its first size and at the smallest the
// dialog can be given: every line centred, and no tag ("</TABLE>") broken across lines.
TEST(AddTag, MemoIsCentredAndKeepsEveryTagOnOneLine) {
    engine::ResetEngineData();
    Messages messages;
    const char* dataDir = std::getenv("TEST_DATA_DIR");
    TFormAddTag dialog(messages, QImage(QString::fromLocal8Bit(dataDir) + "/skin/main.bmp"));
    dialog.show();
    for (const bool smallest : {false, true}) {
        SCOPED_TRACE(smallest ? "smallest" : "first size");
        // Qt clamps the resize to the dialog's minimum size, so 1×1 gives the smallest size the
        // dialog allows.
        if (smallest) dialog.resize(1, 1);
        QCoreApplication::processEvents();
        if (!smallest) {
            const fs::path out = fs::path(SCREENSHOT_DIR) / "add_tag_dialog.png";
            fs::create_directories(out.parent_path());
            EXPECT_TRUE(dialog.grab().toImage().save(QString::fromStdString(out.string())));
        }
        EXPECT_FALSE(dialog.Memo1->horizontalScrollBar()->isVisible());
        QTextDocument* doc = dialog.Memo1->document();
        EXPECT_TRUE(doc->toPlainText().contains("</TABLE>"));
        // A line holding no bracket passes, since both searches then give -1. An empty line has
        // nothing to centre and is skipped. Otherwise the text must start halfway into the spare
        // width, within one pixel.
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            const QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int end = line.textStart() + line.textLength();
                // A line ending inside "<...>" splits a tag.
                EXPECT_GE(text.lastIndexOf('>', end - 1), text.lastIndexOf('<', end - 1))
                    << text.toStdString();
                if (line.naturalTextWidth() == 0) continue;
                const qreal left = line.cursorToX(line.textStart());
                EXPECT_NEAR(left, (line.width() - line.naturalTextWidth()) / 2, 1.0)
                    << text.toStdString();
            }
        }
    }
}

TEST(TagGrid, CellTexts) {
    // Column 2 gives the breaks before and after ("21"). Column 3 puts the comment symbol in the
    // first or second place for each of the two flags, and a space otherwise. Column 4 gives self
    // and content indent ("10"). Column 0 is blank.
    engine::TagRecord rule;
    rule.CRLFLeading = 2;
    rule.CRLFFollowed = 1;
    rule.CommentSymbol = "#";
    rule.isSelfIndent = 1;
    rule.isContentIndent = 0;
    EXPECT_EQ(TagGridCellText(rule, 2, false, false), "21");
    EXPECT_EQ(TagGridCellText(rule, 3, true, false), "# ");
    EXPECT_EQ(TagGridCellText(rule, 3, false, true), " #");
    EXPECT_EQ(TagGridCellText(rule, 3, true, true), "##");
    EXPECT_EQ(TagGridCellText(rule, 3, false, false), " ");
    EXPECT_EQ(TagGridCellText(rule, 4, false, false), "10");
    EXPECT_EQ(TagGridCellText(rule, 0, true, true), " ");
}

TEST_F(OptionsTest, TagPageEditsTheSelectedRule) {
    engine::EngineData& d = engine::Data();
    // Rule 1 as in the grid example; rule 2 an inline tag with a start comment but no breaks;
    // rule 3 a stand-alone tag stored without line breaks.
    d.TagTable[1].TreatAsText = false;
    d.TagTable[1].CRLFLeading = 2;
    d.TagTable[1].CRLFFollowed = 1;
    d.TagTable[1].DoGenerateSComment = true;
    d.TagTable[1].DoGenerateEComment = false;
    d.TagTable[1].CommentSymbol = "#";
    d.TagTable[1].isSelfIndent = 1;
    d.TagTable[1].isContentIndent = 0;
    d.TagTable[2].TreatAsText = true;
    d.TagTable[2].CRLFLeading = 0;
    d.TagTable[2].DoGenerateSComment = true;
    d.TagTable[3].TreatAsText = false;
    d.TagTable[3].CRLFLeading = 0;
    d.TagTable[3].CRLFFollowed = 0;
    ASSERT_TRUE(engine::WriteTagTable(d.CurrentStyleDir));
    TFormOptions& o = Open();
    // Page 1 is the tag page. The cells helper reads columns 1 to 4 of the given rule's row: type,
    // breaks, comments, indents.
    o.TabSet1Click(1);
    auto cells = [&o](int row) {
        QStringList texts;
        for (int c = 1; c < 5; ++c)
            texts << o.TagGrid->item(row - 1, c)->text();
        return texts;
    };
    EXPECT_EQ(cells(1), (QStringList{"S", "21", "# ", "10"}));
    EXPECT_EQ(cells(2)[0], "A");
    // Rule 2 has a start comment set, yet its comment cell is blank.
    EXPECT_EQ(cells(2)[2], " ");  // an inline tag gets no comment without a line break

    // SelectGridRow and then TagGridClick, as a click on the grid would do, loads the rule into
    // the controls.
    o.SelectGridRow(2);
    o.TagGridClick();
    EXPECT_TRUE(o.PanelAutoComm1->font().italic());
    EXPECT_EQ(o.UpDownBefore->minimum(), 0);
    // Making the rule stand-alone raises the minimum for breaks before to 1, pulls the stored 0 up
    // to 1, and drops the italics.
    o.RBAlone->setChecked(true);  // stand-alone now: at least one break on each side
    EXPECT_EQ(o.UpDownBefore->minimum(), 1);
    EXPECT_EQ(d.TagTable[2].CRLFLeading, 1);
    EXPECT_EQ(cells(2)[0], "S");
    EXPECT_FALSE(o.PanelAutoComm1->font().italic());

    // Loading a stand-alone rule stored with no breaks raises both counts to 1 in the table
    // itself.
    o.SelectGridRow(3);
    o.TagGridClick();
    EXPECT_EQ(o.UpDownBefore->value(), 1);
    EXPECT_EQ(d.TagTable[3].CRLFLeading, 1);
    EXPECT_EQ(d.TagTable[3].CRLFFollowed, 1);

    // Comment text is stored as it is typed; choosing another row keeps it.
    o.EditScomment->clear();
    QTest::keyClicks(o.EditScomment, "start here");
    EXPECT_EQ(d.TagTable[3].StartComment, "start here");
    o.SelectGridRow(1);
    o.TagGridClick();
    EXPECT_EQ(d.TagTable[3].StartComment, "start here");
    EXPECT_EQ(o.EditScomment->text(), QString::fromStdString(d.TagTable[1].StartComment));
    EXPECT_TRUE(o.StyleModified());
}

TEST_F(OptionsTest, AStyleWithoutRulesShowsAnEmptyGrid) {
    // An empty tag.ini leaves no rules. The grid is empty, the row is 0, deleting is disabled, and
    // both handlers do nothing and ask nothing. OK still succeeds.
    dir.Write("styles/_default/tag.ini", "");
    ASSERT_EQ(engine::LoadStyle("_default"), 1);
    TFormOptions& o = Open();
    o.TabSet1Click(1);
    EXPECT_EQ(o.TagGrid->rowCount(), 0);
    EXPECT_EQ(o.GridRow(), 0);
    EXPECT_FALSE(o.BDelTag->isEnabled());
    EXPECT_FALSE(o.PanelText->isEnabled());
    o.TagTypeClick();
    o.BDelTagClick();
    EXPECT_TRUE(messages.History().empty());
    EXPECT_TRUE(o.BOKClick());
}

TEST_F(OptionsTest, AddingATagSavesRemovingOneDropsUnsavedEdits) {
    TFormOptions& o = Open();
    engine::EngineData& d = engine::Data();
    const int before = d.TagTable.TagCount;
    // The pending LineSize 90 is written together with the new tag. The add-tag dialog is driven
    // by the timer because BAddTagClick blocks on it.
    o.UpDown2->setValue(90);  // pending edit: saved with the new tag
    messages.ScriptAnswers({});
    WithNextDialog<TFormAddTag>(&o, [](TFormAddTag& a) {
        a.ETag->setText("marquee");
        a.BOKClick();
    });
    o.BAddTagClick();
    EXPECT_EQ(d.TagTable.TagCount, before + 1);
    EXPECT_EQ(d.TagTable[before + 1].TagOpen, "<MARQUEE>");
    EXPECT_EQ(o.TagGrid->rowCount(), before + 1);
    EXPECT_NE(ReadBytes(d.CurrentStyleDir + "options.ini").find("LineSize=90"), std::string::npos);
    ASSERT_FALSE(messages.History().empty());
    EXPECT_TRUE(messages.History().back().text.startsWith(
        "Tag <MARQUEE> successfully added to the current style!"));

    // The removal saves nothing. Its reload brings back the stored 90, dropping the edit to 100.
    o.UpDown2->setValue(100);  // not saved by the removal
    o.SelectGridRow(before + 1);
    messages.ScriptAnswers({kAnswerYes});
    o.BDelTagClick();
    EXPECT_EQ(messages.History().back().text, "Remove tag <MARQUEE> from current style?");
    EXPECT_EQ(d.TagTable.TagCount, before);
    EXPECT_EQ(d.Style.LineSize, 90);
}

// Placed over a main window of a common size, the dialog takes that window's width less 8
// pixels; the trim tags stand in six columns, filled row by row.
TEST_F(OptionsTest, FitsOverTheMainWindowWithTheTrimTagsInSixColumns) {
    // For a main window of 800×520 at (50,50), the dialog is placed 4 pixels in and 25 down, 8
    // narrower and 30 lower. Page 3 holds the trim list: items 0–5 share a row at equal steps, and
    // item 6 wraps to the first column.
    TFormOptions& o = Open({}, QRect(50, 50, 800, 520));
    EXPECT_EQ(o.geometry(), QRect(54, 75, 792, 490));
    o.TabSet1Click(3);
    QCoreApplication::processEvents();
    ASSERT_GE(o.CLTrim->count(), 7);
    const QRect first = o.CLTrim->visualItemRect(o.CLTrim->item(0));
    const int columnWidth = o.CLTrim->visualItemRect(o.CLTrim->item(1)).left() - first.left();
    EXPECT_GT(columnWidth * 6, o.CLTrim->viewport()->width() * 9 / 10);  // across the width
    for (int i = 1; i < 6; ++i) {
        const QRect r = o.CLTrim->visualItemRect(o.CLTrim->item(i));
        EXPECT_EQ(r.top(), first.top()) << i;
        EXPECT_EQ(r.left() - first.left(), i * columnWidth) << i;
    }
    const QRect seventh = o.CLTrim->visualItemRect(o.CLTrim->item(6));
    EXPECT_EQ(seventh.left(), first.left());
    EXPECT_GT(seventh.top(), first.top());
    // A picture of each of the four pages at this narrow size.
    for (int page = 0; page < 4; ++page) {
        o.TabSet1Click(page);
        QCoreApplication::processEvents();
        const fs::path out =
            fs::path(SCREENSHOT_DIR) / ("options_narrow_" + std::to_string(page) + ".png");
        fs::create_directories(out.parent_path());
        EXPECT_TRUE(o.grab().toImage().save(QString::fromStdString(out.string())));
    }
}

// Over a main window of the default 1024 pixels every page fits whole: no page scrolls
// sideways and no caption is cut. The picture of the tag page is the README's.
TEST_F(OptionsTest, EveryPageFitsOverADefaultWindow) {
    // 1024 less 8 gives 1016. On each page's scroll area, every visible label and button must be
    // at least its size hint wide and end inside the viewport.
    TFormOptions& o = Open({}, QRect(0, 0, 1024, 768));
    ASSERT_EQ(o.width(), 1016);
    o.ManipulatePreviewFile(1);
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        o.TabSet1Click(page);
        QCoreApplication::processEvents();
        auto* scroller = qobject_cast<QScrollArea*>(o.Notebook1->currentWidget());
        ASSERT_NE(scroller, nullptr);
        EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
        for (QWidget* w : scroller->widget()->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(scroller) ||
                (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
                continue;
            const auto* label = qobject_cast<QLabel*>(w);
            const QString caption =
                label != nullptr ? label->text() : qobject_cast<QAbstractButton*>(w)->text();
            EXPECT_LE(w->sizeHint().width(), w->width()) << caption.toStdString();
            const QRect inPage(w->mapTo(scroller->widget(), QPoint(0, 0)), w->size());
            EXPECT_LT(inPage.right(), scroller->viewport()->width()) << caption.toStdString();
        }
    }
    o.TabSet1Click(1);
    QCoreApplication::processEvents();
    const fs::path out = fs::path(SCREENSHOT_DIR) / "options_window.png";
    fs::create_directories(out.parent_path());
    EXPECT_TRUE(o.grab().toImage().save(QString::fromStdString(out.string())));
}

TEST_F(OptionsTest, RendersEveryPage) {
    TFormOptions& o = Open();
    // A fixed size, so every picture is taken at the same dimensions.
    o.resize(900, 620);
    const fs::path out = SCREENSHOT_DIR;
    fs::create_directories(out);
    const char* names[] = {"options_general.png", "options_tags.png", "options_documentation.png",
                           "options_trim.png"};
    o.ManipulatePreviewFile(1);
    for (int page = 0; page < 4; ++page) {
        o.TabSet1Click(page);
        QCoreApplication::processEvents();
        const QImage picture = o.grab().toImage();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(QString::fromStdString((out / names[page]).string())));
    }
}

// Every button of the options window answers Alt and its underlined letter: the previews and
// Reload show what their clicks show, Save as new style and Add tag open their dialogs (whose
// Enter is their OK), Remove tag asks. Enter and Alt+O are OK (the style is saved), Esc and
// Alt+C are Cancel (the edits are dropped), wherever the focus is.
TEST_F(OptionsTest, EveryButtonAnswersItsAcceleratorEnterAndEsc) {
    // The formatted, compressed and reloaded texts are recorded first. They must differ, so each
    // accelerator can be told apart by what it shows.
    TFormOptions& o = Open();
    o.ManipulatePreviewFile(1);
    const QString formatted = o.MemoPreview->toPlainText();
    o.ManipulatePreviewFile(2);
    const QString compressed = o.MemoPreview->toPlainText();
    o.BReloadClick();
    const QString sample = o.MemoPreview->toPlainText();
    ASSERT_NE(formatted, sample);
    ASSERT_NE(compressed, formatted);
    // The window is made active again before each key: the offscreen platform leaves no
    // window active once a modal dialog has closed.
    const auto alt = [&o](Qt::Key key) {
        o.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&o));
        QTest::keyClick(&o, key, Qt::AltModifier);
    };
    alt(Qt::Key_F);
    EXPECT_EQ(o.MemoPreview->toPlainText(), formatted);
    alt(Qt::Key_M);
    EXPECT_EQ(o.MemoPreview->toPlainText(), compressed);
    alt(Qt::Key_R);
    EXPECT_EQ(o.MemoPreview->toPlainText(), sample);

    engine::EngineData& d = engine::Data();
    o.TabSet1Click(1);
    const int before = d.TagTable.TagCount;
    // Enter in the add-tag field acts as its OK.
    WithNextDialog<TFormAddTag>(&o, [](TFormAddTag& a) {
        QTest::keyClicks(a.ETag, "marquee");
        QTest::keyClick(a.ETag, Qt::Key_Return);
    });
    alt(Qt::Key_A);
    ASSERT_EQ(d.TagTable.TagCount, before + 1);
    EXPECT_EQ(d.TagTable[before + 1].TagOpen, "<MARQUEE>");
    o.SelectGridRow(before + 1);
    messages.ScriptAnswers({kAnswerYes});
    alt(Qt::Key_E);
    EXPECT_EQ(messages.History().back().text, "Remove tag <MARQUEE> from current style?");
    EXPECT_EQ(d.TagTable.TagCount, before);

    // The style made here, "keys", is the one the close cases below write to.
    WithNextDialog<TFormNewStyle>(&o, [](TFormNewStyle& n) {
        QTest::keyClicks(n.EditStyle, "keys");
        QTest::keyClick(n.EditStyle, Qt::Key_Return);
    });
    alt(Qt::Key_S);
    EXPECT_EQ(d.Style.StyleName, "keys");
    EXPECT_TRUE(fs::exists(dir.Dir() + "styles/keys/options.ini"));

    struct Close {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool saved;
    };
    const Close closes[] = {{"Enter", Qt::Key_Return, Qt::NoModifier, true},
                            {"Alt+O", Qt::Key_O, Qt::AltModifier, true},
                            {"Esc", Qt::Key_Escape, Qt::NoModifier, false},
                            {"Alt+C", Qt::Key_C, Qt::AltModifier, false}};
    // Each case adds 10 (110, 120, 130, 140), so a value found in the file can only have come from
    // that case. The Esc case's 130 must be absent. The keys go to the description field to show
    // they work wherever the focus is.
    int lineSize = 100;
    for (const Close& c : closes) {
        SCOPED_TRACE(c.name);
        TFormOptions& shown = Open();
        shown.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        lineSize += 10;
        shown.UpDown2->setValue(lineSize);
        shown.EditDescr->setFocus();
        QTest::keyClick(shown.EditDescr, c.key, c.modifiers);
        EXPECT_FALSE(shown.isVisible());
        EXPECT_EQ(shown.result(), c.saved ? QDialog::Accepted : QDialog::Rejected);
        const bool written = ReadBytes(dir.Dir() + "styles/keys/options.ini")
                                 .find("LineSize=" + std::to_string(lineSize)) != std::string::npos;
        EXPECT_EQ(written, c.saved);
    }
}

// On the tag page Tab and Shift+Tab leave the tag list for the rule's controls and never
// choose another tag (the arrow keys do); on every page a walk with Tab reaches every control,
// each showing its focus, and changes nothing.
TEST_F(OptionsTest, EveryPageIsUsedByKeyboardAlone) {
    TFormOptions& o = Open();
    o.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o));
    o.TabSet1Click(1);
    o.SelectGridRow(3);
    o.TagGridClick();
    // Up to six presses are allowed for the focus to leave the list. The chosen row must stay at 3
    // in both directions.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        o.TagGrid->setFocus();
        for (int press = 0; press < 6 && QApplication::focusWidget() == o.TagGrid; ++press)
            QTest::keyClick(o.TagGrid, key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_NE(QApplication::focusWidget(), o.TagGrid) << "Tab stays in the tag list";
        EXPECT_EQ(o.GridRow(), 3);
    }
    // Ctrl+Tab never takes the focus to where it cannot be seen, nor chooses a tag.
    o.TagGrid->setFocus();
    QTest::keyClick(o.TagGrid, Qt::Key_Tab, Qt::ControlModifier);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(qobject_cast<QScrollArea*>(next), nullptr) << testing::Describe(next);
    EXPECT_EQ(o.GridRow(), 3);
    o.TagGrid->setFocus();
    // Only the arrow keys choose another tag. Row 4 is loaded into the controls, as the
    // breaks-before value shows.
    QTest::keyClick(o.TagGrid, Qt::Key_Down);
    EXPECT_EQ(o.GridRow(), 4);
    EXPECT_EQ(o.UpDownBefore->value(), engine::Data().TagTable[4].CRLFLeading);
    QTest::keyClick(o.TagGrid, Qt::Key_Tab);
    EXPECT_TRUE(o.PanelTagOpt->isAncestorOf(QApplication::focusWidget()));

    // The starting widget for the walk on each page, in page order. The walk must not change the
    // page, the row, or the style.
    QWidget* starts[] = {o.CBValidate, o.TagGrid, o.CBUser, o.CLTrim};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        o.TabSet1Click(page);
        QCoreApplication::processEvents();
        testing::ExpectAKeyboardWalkReachesEveryControl(&o, starts[page]);
        EXPECT_EQ(o.Notebook1->currentIndex(), page);
    }
    EXPECT_EQ(o.GridRow(), 4);
    EXPECT_FALSE(o.StyleModified());

    // The tag page as a keyboard user sees it: from the list, Tab to the rule's type.
    o.resize(1016, o.height());  // as over a main window of 1024 pixels
    o.TabSet1Click(1);
    o.TagGrid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(o.TagGrid, Qt::Key_Tab);
    EXPECT_TRUE(o.RBAlone->hasFocus() || o.RBAsText->hasFocus());
    QCoreApplication::processEvents();
    const fs::path out = fs::path(SCREENSHOT_DIR) / "options_tag_page_keyboard.png";
    fs::create_directories(out.parent_path());
    EXPECT_TRUE(o.grab().toImage().save(QString::fromStdString(out.string())));
}

// The window fixture supplies the shown main window, its folder and its messages.
class OptionsFromTheWindowTest : public testing::ShownWindowTest {};

TEST_F(OptionsFromTheWindowTest, F9OpensTheEditorOverTheWindowAndEscDropsTheEdits) {
    CopyPreviewPages(dir);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const int lineSize = engine::Data().Style.LineSize;
    bool seen = false;
    // F9 opens the editor modally, so the checks run from the timer. The editor sits 25 pixels
    // below the window's top. The format preview must leave the status line and progress bar as
    // they were set, and Esc then drops the LineSize edit without any message.
    WithNextDialog<TFormOptions>(form.get(), [&](TFormOptions& o) {
        seen = true;
        EXPECT_EQ(o.geometry().top(), form->geometry().top() + 25);
        EXPECT_EQ(o.ComboStyle->currentText(), "_default");
        o.UpDown2->setValue(lineSize + 50);
        // The preview leaves the window's status line and progress bars alone.
        form->ShowStatusLine("before");
        form->InitProgressBar(0, 10);
        form->SetProgressPos(0, 3);
        o.BpreviewF->click();
        EXPECT_FALSE(o.MemoPreview->toPlainText().isEmpty());
        EXPECT_EQ(form->StatusText(), "before");
        EXPECT_EQ(form->ProgressBar(0)->value(), 3);
        EXPECT_EQ(form->ProgressBar(0)->maximum(), 10);
        QTest::keyClick(&o, Qt::Key_Escape);
    });
    QTest::keyClick(form->Editor(), Qt::Key_F9);
    EXPECT_TRUE(seen);
    EXPECT_EQ(engine::Data().Style.LineSize, lineSize);
    EXPECT_TRUE(messages.History().empty());
}

}  // namespace
}  // namespace formatter
