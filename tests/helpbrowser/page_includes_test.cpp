/*
 * Checks IncludeText, which expands a page's include directives. Date and Time give the given
 * moment in the default locale's short formats. include gives the bytes of the file named by a
 * first FILE parameter, found in the page folder unless the path is absolute. Every other form
 * gives empty text.
 */
#include "helpbrowser/page_includes.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "tests/engine/temp_dir.h"

namespace helpbrowser {
namespace {

TEST(PageIncludesTest, DateTimeAndFiles) {
    engine::testing::TempDir dir;
    dir.Write("footer.inc", "<HR><I>footer</I>\r\n");
    const QDateTime now(QDate(2026, 12, 1), QTime(9, 5, 30));
    // German short formats give dd.MM.yy and HH:mm. The default is reset to C right after, so
    // later tests are not affected.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Command names match regardless of case.
    EXPECT_EQ(IncludeText("Date", {}, dir.path().string(), now), "01.12.26");
    EXPECT_EQ(IncludeText("TIME", {}, dir.path().string(), now), "09:05");
    QLocale::setDefault(QLocale::c());

    struct Case {
        const char* command;
        std::vector<std::string> params;
        std::string text;
    };
    // FILE counts only as the first parameter; later parameters are ignored. VIRTUAL, exec, an
    // empty name and a missing file all give empty text.
    const Case cases[] = {
        {"include", {"FILE=\"footer.inc\""}, "<HR><I>footer</I>\r\n"},
        {"Include",
         {"FILE=\"" + dir.Dir() + "footer.inc" + "\"", "X=\"1\""},
         "<HR><I>footer</I>\r\n"},
        {"include", {"FILE=\"missing.inc\""}, ""},
        {"include", {"FILE=\"\""}, ""},
        {"include", {"VIRTUAL=\"footer.inc\""}, ""},
        {"include", {"X=\"1\"", "FILE=\"footer.inc\""}, ""},
        {"include", {}, ""},
        {"exec", {"FILE=\"footer.inc\""}, ""},
        // Files of the system's live state: 256 GB of zeros, a read that waits for ever.
        {"include", {"FILE=\"/proc/self/pagemap\""}, ""},
        {"include", {"FILE=\"/proc/kmsg\""}, ""},
        {"include", {"FILE=\"/dev/zero\""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + (c.params.empty() ? "" : " " + c.params.front()));
        EXPECT_EQ(IncludeText(c.command, c.params, dir.path().string(), now), c.text);
    }
    // A folder is no file to include.
    EXPECT_EQ(IncludeText("include", {"FILE=\".\""}, dir.path().string(), now), "");
}

}  // namespace
}  // namespace helpbrowser
