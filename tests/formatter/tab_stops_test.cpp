// The editor and the options preview draw a TAB up to the next stop of 8 columns, the stops the
// formatter writes its TABs for.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <cmath>

#include "tests/formatter/tab_columns.h"
#include "tests/formatter/window_fixture.h"

namespace formatter {
namespace {

using testing::DrawnAtColumn;

class EditorTabStopsTest : public testing::ShownWindowTest {};

TEST_F(EditorTabStopsTest, TabsStopEveryEightColumnsAtAnyFontSize) {
    // Each line's "X" stands at the column given beside it.
    const struct {
        const char* line;
        int column;
    } cases[] = {
        {"\tX", 8},          {"12345678X", 8}, {"abc\tX", 8},       {"1234567\tX", 8},
        {"12345678\tX", 16}, {"\t\tX", 16},    {"    \t\t\tX", 24},
    };
    const std::string path = dir.Write("tabs.htm", [&] {
        std::string text;
        for (const auto& c : cases)
            text += std::string(c.line) + "\r\n";
        return text;
    }());
    ASSERT_TRUE(form->LoadFileColoured(QString::fromStdString(path)));
    QPlainTextEdit& editor = *form->Editor();
    for (const int zoom : {0, 4}) {
        SCOPED_TRACE(zoom);
        editor.zoomIn(zoom);  // the font grows; the stops follow it
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
            SCOPED_TRACE(cases[i].line);
            const QTextBlock block = editor.document()->findBlockByNumber(i);
            const int x = block.position() + static_cast<int>(block.text().indexOf('X'));
            EXPECT_TRUE(DrawnAtColumn(editor, x, cases[i].column));
        }
    }
}

}  // namespace
}  // namespace formatter
