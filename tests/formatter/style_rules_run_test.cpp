// A style of the user's own holds for the tags it names, the same in the built vornichtml run
// from a shell and in the options dialog's preview: a TITLE rule places and cases the TITLE
// (its text folded, the tags in it kept as characters), a stand-alone rule on an inline tag puts
// that tag on lines of its own where it touches the text, the DOCTYPE keyword takes the tag case,
// and a compressed one-line page stays one line.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <filesystem>

#include "engine/engine_data.h"
#include "engine/settings_storage.h"
#include "formatter/command_line.h"
#include "formatter/message_box.h"
#include "formatter/options_dialog.h"
#include "tests/formatter/batch_fakes.h"
#include "tests/formatter/program_folder.h"

namespace formatter {
namespace {

using testing::ReadBytes;

const char kPage[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD\"><html><head><title>Case   one <b>x</b></title>"
    "</head><body><p>Next: <a href=\"#i\">Intro</a>, then <span>s</span>.</p></body></html>\n";

struct Case {
    int tagCase;
    const char* switches;
    const char* expected;
};

const Case kCases[] = {
    {1, "-fa",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD\">\n<HTML>\n<HEAD>\n\n  <TITLE>\n    Case one <b>x</b>\n"
     "  </TITLE>\n\n</HEAD>\n<BODY>\n<P>\nNext:\n<A href=\"#i\">\nIntro\n</A>\n, then\n"
     "<SPAN>s</SPAN>\n.\n</P>\n</BODY>\n</HTML>\n"},
    {2, "-fa",
     "<!doctype html PUBLIC \"-//W3C//DTD\">\n<html>\n<head>\n\n  <title>\n    Case one <b>x</b>\n"
     "  </title>\n\n</head>\n<body>\n<p>\nNext:\n<a href=\"#i\">\nIntro\n</a>\n, then\n"
     "<span>s</span>\n.\n</p>\n</body>\n</html>\n"},
    {1, "-ca",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD\"><HTML><HEAD><TITLE>Case one <b>x</b></TITLE></HEAD>"
     "<BODY><P>Next: <A href=\"#i\">Intro</A>, then <SPAN>s</SPAN>.</P></BODY></HTML>\n"},
    {2, "-cta",
     "<!doctype html PUBLIC \"-//W3C//DTD\"><html><head><title>Case one <b>x</b></title></head>"
     "<body><p>Next: <a href=\"#i\">Intro</a>, then <span>s</span>.</p></body></html>\n"},
};

class StyleRulesRunTest : public testing::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (IsSkipped()) return;
        tmp_.Write("program/prg.ini", "[OPTIONS]\r\nStyleName=hand\r\nPopUpStyleName=hand\r\n");
        tmp_.Write("program/styles/hand/tag.ini", testing::TagRule("TITLE", false, 2, 2, 1) +
                                                      testing::TagRule("A", false, 0, 0, 0) +
                                                      testing::TagRule("SPAN", true, 1, 1, 0) +
                                                      testing::TagRule("HEAD", false, 1, 1, 1));
    }
    void TearDown() override {
        options_.reset();
        engine::ResetEngineData();
    }

    void WriteOptions(int tagCase) {
        tmp_.Write(
            "program/styles/hand/options.ini",
            "[OPTIONS]\r\nStyleName=hand\r\nSpacing=2\r\nTagCase=" + std::to_string(tagCase) +
                "\r\nDoIncludeUser=0\r\nDoIncludeVersion=0\r\nDoIncludeDate=0\r\n"
                "DoIncludeTime=0\r\nDoIncludeStyle=0\r\n");
    }

    // The program run from a shell on the page; answers the page afterwards.
    std::string Run(const char* switches, const std::string& page) {
        const std::string path = tmp_.Write("site/page.htm", page);
        testing::RunProgramOn(program_, switches, path);
        return ReadBytes(path);
    }

    // The options dialog's preview of the page with the hand-made style, one line per line
    // with its line end (the preview shows trailing blanks as built; a saved run drops them).
    std::string Preview(const char* switches) {
        engine::ResetEngineData();
        engine::EngineData& d = engine::Data();
        d.ProgramDir = program_;
        d.StylesDir = program_ + "styles/";
        d.Style.StyleName = "hand";
        tmp_.Write("preview/page.htm", kPage);
        OptionsEnvironment env;
        env.messages = &messages_;
        env.programDir = QString::fromStdString(program_);
        env.previewDir = QString::fromStdString(tmp_.Dir() + "preview/");
        options_ = std::make_unique<TFormOptions>(env);
        options_->show();
        options_->ManipulatePreviewFile(switches[1] == 'c' ? 2 : 1);
        std::string shown;
        for (const QString& line : options_->MemoPreview->toPlainText().split('\n')) {
            std::string text = line.toStdString();
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            shown += text + "\n";
        }
        return shown;
    }

    Messages messages_;
    std::unique_ptr<TFormOptions> options_;
};

TEST_F(StyleRulesRunTest, CommandLineAndPreviewFollowTheStyle) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.switches) + " tag case " + std::to_string(c.tagCase));
        WriteOptions(c.tagCase);
        const std::string once = Run(c.switches, kPage);
        EXPECT_EQ(once, c.expected);
        EXPECT_EQ(Run(c.switches, once), once) << "a second run changes nothing";
        // A trim pass does not show in the preview.
        if (std::string(c.switches) != "-cta") EXPECT_EQ(Preview(c.switches), once);
    }
}

}  // namespace
}  // namespace formatter
