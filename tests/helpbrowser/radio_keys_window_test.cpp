// Keys among 20,000 radio buttons of one group: Page Down and End reach the page from a radio
// button whether it has the focus or not, the page keeps widgets only for what is in view, and
// the group still checks one button at a time.

#include <QRadioButton>

#include "htmldoc/form_controls.h"
#include "tests/helpbrowser/browser_fixture.h"
#include "viewer/paint_panel.h"

namespace helpbrowser {
namespace {

// The first radio button shown on the surface of v.
QRadioButton* ShownRadio(viewer::TDocViewer& v) {
    QApplication::processEvents();
    for (QRadioButton* radio : v.Surface().findChildren<QRadioButton*>())
        if (radio->isVisible() && radio->y() >= 0) return radio;
    return nullptr;
}

TEST_F(BrowserTest, PageDownAndEndFromARadioButtonAmongTwentyThousand) {
    WriteHelpFolder();
    std::string page = "<form action=r.cgi>";
    for (int i = 0; i < 20000; ++i)
        page += "<input type=radio name=r value=v" + std::to_string(i) + "> r" + std::to_string(i) +
                "<br>";
    const std::string radios = Page("radios.htm", page + "</form>");
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        Open();
        form->FrameViewer->LoadDocument(radios);
        viewer::TDocViewer* v = form->FrameViewer->CurrentViewer();
        ASSERT_NE(v, nullptr);
        QRadioButton* first = ShownRadio(*v);
        ASSERT_NE(first, nullptr);
        if (focused) QTest::mouseClick(first, Qt::LeftButton);
        ASSERT_EQ(first->hasFocus(), focused);
        // Each key goes to a radio button shown when it is sent: the one before may have gone
        // with its line.
        int position = v->VScrollPos();
        for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_End}) {
            QRadioButton* radio =
                focused ? qobject_cast<QRadioButton*>(QApplication::focusWidget()) : ShownRadio(*v);
            ASSERT_NE(radio, nullptr);
            QTest::keyClick(radio, key);
            QApplication::processEvents();
            EXPECT_GT(v->VScrollPos(), position);
            position = v->VScrollPos();
        }
        EXPECT_EQ(v->VScrollPos() + v->SurfaceHeight(), v->DocumentHeight());
        EXPECT_LT(v->Surface().findChildren<QRadioButton*>().size(), 100u);
        QRadioButton* last = ShownRadio(*v);
        ASSERT_NE(last, nullptr);
        QTest::mouseClick(last, Qt::LeftButton);
        int checked = 0;
        for (const htmldoc::TFormControlObj* control : *v->Root().AllControls)
            checked += static_cast<const htmldoc::TCheckBoxFormControlObj*>(control)->Checked();
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(messages.shown.empty());
    }
}

}  // namespace
}  // namespace helpbrowser
