// Cutting a long path to a width: the file's name stays whole while it has room; the one-line
// field cuts its text at the end while it has no focus.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include "components/elided_label.h"

namespace components {
namespace {

constexpr QChar kEllipsis(0x2026);

// A file name whose width lies between half and two thirds of the width: a plain cut in the
// middle would take a part of it, yet it is kept whole and the folders are cut instead. A name
// wider than two thirds is cut in the middle with the rest.
TEST(ElideKeepingName, KeepsTheFileNameUpToTwoThirdsOfTheWidth) {
    const QFont font;
    const QFontMetrics metrics(font);
    const QString folders = QStringLiteral("/home/user/projects/website/pages/archive/2019");
    const QString name = QStringLiteral("/the-annual-report-of-the-club.htm");
    const int nameWidth = metrics.horizontalAdvance(name);
    struct Case {
        const char* what;
        int width;
        bool nameKept;
    };
    const Case cases[] = {
        {"name a little over half", nameWidth * 100 / 55, true},
        {"name nearly two thirds", nameWidth * 100 / 66 + 1, true},
        {"name over two thirds", nameWidth * 100 / 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = ElideKeepingName(metrics, folders + name, c.width);
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
        EXPECT_TRUE(shown.contains(kEllipsis)) << shown.toStdString();
        EXPECT_EQ(shown.endsWith(name), c.nameKept) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();
    }
    EXPECT_EQ(ElideKeepingName(metrics, folders + name, 10000), folders + name);
}

// Without the focus the field shows the start of its text and an ellipsis; with it, the whole
// text, and text() is whole either way.
TEST(ElidedLineEdit, CutsAtTheEndOnlyWithoutTheFocus) {
    QWidget window;
    ElidedLineEdit field(&window);
    QLineEdit other(&window);
    const QString text =
        QStringLiteral("Note: the program formats a part of the page from the editor's menu");
    field.setText(text);
    field.setGeometry(0, 0, field.fontMetrics().horizontalAdvance(text) / 2, 22);
    other.setGeometry(0, 30, 50, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    other.setFocus();
    const QString shown = field.ShownText();
    EXPECT_TRUE(shown.endsWith(kEllipsis)) << shown.toStdString();
    EXPECT_TRUE(text.startsWith(shown.chopped(1)));
    EXPECT_LE(field.fontMetrics().horizontalAdvance(shown), field.width());
    EXPECT_EQ(field.text(), text);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field.setFocus();
    EXPECT_EQ(field.ShownText(), text);
}

}  // namespace
}  // namespace components
