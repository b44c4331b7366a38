/*
 * Exercises HotSpotTargetClick, which sends a clicked link to one of several places. Outside
 * addresses go to the launcher, sound and media files are played, a local executable is offered
 * for starting, and the rest is left to the viewer as a page. FakeLauncher records each hand-over
 * as a line of text and answers consent and success as the test sets them. ClassifyLink,
 * HotSpotStatusText and SplitParameters are also checked on their own.
 */
#include "helpbrowser/link_dispatch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/engine/temp_dir.h"
#include "tests/helpbrowser/fake_launcher.h"

namespace helpbrowser {
namespace {

class LinkDispatchTest : public ::testing::Test {
  protected:
    LinkDispatchTest() {
        // tool.exe is a shell script given execute permission. data.exe below exists but is not
        // executable.
        program_ = dir_.Write("tool.exe", "#!/bin/sh\n");
        ::chmod(program_.c_str(), 0755);
        dir_.Write("data.exe", "not a program");
        // Stands in for name expansion: empty and absolute names are kept, and others are joined
        // to the temporary folder.
        expand_ = [this](const std::string& name) {
            return name.empty() || name.front() == '/' ? name : dir_.Dir() + name;
        };
    }
    std::string In(const std::string& name) const { return dir_.Dir() + name; }

    engine::testing::TempDir dir_;
    std::string program_;
    ExpandNameFn expand_;
    FakeLauncher launcher_;
};

TEST_F(LinkDispatchTest, EachKindOfLinkGoesWhereItBelongs) {
    struct Case {
        std::string url;
        bool consent;
        bool handled;
        bool show_url;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"mailto:help@example.org", true, true, false, {"address mailto:help@example.org"}},
        {"http://example.org/a.wav", true, true, false, {"address http://example.org/a.wav"}},
        {"HTTPS://example.org/", true, true, false, {"address HTTPS://example.org/"}},
        {"ftp://example.org/pub/", true, false, true, {}},
        {"news:comp.lang.c", true, false, true, {}},
        {"ding.wav", true, true, true, {"sound " + In("ding.wav")}},
        {"DING.WAV", true, true, true, {"sound " + In("DING.WAV")}},
        {"song.mid", true, true, true, {"media " + In("song.mid")}},
        {"clip.avi", true, true, true, {"media " + In("clip.avi")}},
        {"tool.exe?-x",
         true,
         true,
         true,
         {"ask " + In("tool.exe") + " [-x]", "start " + In("tool.exe") + " [-x]"}},
        {"tool.exe -a \"b c\"",
         true,
         true,
         true,
         {"ask " + In("tool.exe") + " [-a] [b c]", "start " + In("tool.exe") + " [-a] [b c]"}},
        {"tool.exe", false, true, true, {"ask " + In("tool.exe")}},
        {"format.htm", true, false, true, {}},
        {"format.htm#keys", true, false, true, {}},
        {"ding.wave", true, false, true, {}},
        {"c:ding.wav", true, true, true, {"sound " + In("c:ding.wav")}},
        {"file:///x/ding.wav", true, true, true, {"sound " + In("file:///x/ding.wav")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Calls are cleared and consent set for each case, so no case sees the calls of the one
        // before.
        launcher_.calls.clear();
        launcher_.consent = c.consent;
        const LinkOutcome outcome = HotSpotTargetClick(c.url, expand_, launcher_);
        EXPECT_EQ(outcome.handled, c.handled);
        EXPECT_EQ(outcome.show_url, c.show_url);
        // The launcher succeeds here, so no case reports an error.
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(launcher_.calls, c.calls);
    }
}

TEST_F(LinkDispatchTest, OnlyAnExistingExecutableFileIsOfferedForStarting) {
    // data.exe lacks execute permission, missing.exe does not exist, and sub.exe is made a folder.
    // Each gives an error naming its full path, and the launcher is never called.
    for (const std::string& url :
         {std::string("data.exe"), std::string("missing.exe"), std::string("sub.exe")}) {
        SCOPED_TRACE(url);
        launcher_.calls.clear();
        if (url == "sub.exe") std::filesystem::create_directory(In(url));
        const LinkOutcome outcome = HotSpotTargetClick(url, expand_, launcher_);
        EXPECT_TRUE(outcome.handled);  // never loaded as a page either
        EXPECT_NE(outcome.error.find(In(url)), std::string::npos) << outcome.error;
        EXPECT_TRUE(launcher_.calls.empty());
    }
}

TEST_F(LinkDispatchTest, AFailedHandOverIsReported) {
    launcher_.succeed = false;
    // An outside link is named in the error as written. A local file is named by its expanded
    // path.
    EXPECT_EQ(HotSpotTargetClick("http://example.org/", expand_, launcher_).error,
              "Cannot open \"http://example.org/\".");
    EXPECT_EQ(HotSpotTargetClick("song.mid", expand_, launcher_).error,
              "Cannot open \"" + In("song.mid") + "\".");
}

TEST(LinkClassifyTest, ParametersAndLongNames) {
    // With no expander the file stays as written. The first blank splits off the parameters, so
    // the later '?' stays in them.
    const LinkAction blank = ClassifyLink("run.exe -q?x", nullptr);
    EXPECT_EQ(blank.file, "run.exe");
    EXPECT_EQ(blank.params, "-q?x");
    // Local names are cut to 255 characters before anything else.
    const LinkAction long_name = ClassifyLink(std::string(300, 'a') + ".wav", nullptr);
    EXPECT_EQ(long_name.file, std::string(255, 'a'));
    EXPECT_EQ(long_name.kind, LinkKind::Page);
    EXPECT_EQ(ClassifyLink("dir.wav/page", nullptr).kind, LinkKind::Page);
}

TEST(LinkStatusTest, StatusTextNamesTargetAndUrl) {
    // Target and URL are joined by two blanks. An empty target drops the Target part, and an empty
    // URL gives no text at all.
    EXPECT_EQ(HotSpotStatusText("main", "a.htm"), "Target: main  URL: a.htm");
    EXPECT_EQ(HotSpotStatusText("", "a.htm"), "URL: a.htm");
    EXPECT_EQ(HotSpotStatusText("main", ""), "");
}

TEST(SplitParametersTest, BlanksSplitAndQuotesGroup) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitParameters(""), V{});
    EXPECT_EQ(SplitParameters("  -a   b "), (V{"-a", "b"}));
    // Quotes group text and are removed. A quote in mid-word joins on, so c"d e" becomes "cd e".
    // An empty pair gives an empty parameter.
    EXPECT_EQ(SplitParameters("\"a b\" c\"d e\" \"\""), (V{"a b", "cd e", ""}));
}

}  // namespace
}  // namespace helpbrowser
