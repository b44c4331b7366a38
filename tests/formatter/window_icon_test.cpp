// The formatter's window and its dialogs carry the program's icon.

#include <gtest/gtest.h>

#include <QWidget>

#include "formatter/find_replace_dialog.h"
#include "formatter/tree_dialog.h"
#include "tests/components/drawn_icon.h"
#include "tests/formatter/window_fixture.h"

namespace formatter {
namespace {

// The shown-window fixture makes the window shown and activated before the test runs.
class WindowIconTest : public testing::ShownWindowTest {};

TEST_F(WindowIconTest, TheWindowAndItsDialogsCarryTheProgramsIcon) {
    const QIcon icon = form->windowIcon();
    EXPECT_TRUE(components::testing::IsDrawnIcon(icon, ICONS_DIR, "vornichtml"));
    // Equal cache keys require each dialog to carry the window's own icon, not a separately loaded
    // image that only looks alike.
    for (QWidget* dialog :
         {static_cast<QWidget*>(form->FindDialog()), static_cast<QWidget*>(&form->FormTree())})
        EXPECT_EQ(dialog->windowIcon().cacheKey(), icon.cacheKey())
            << dialog->metaObject()->className();
}

}  // namespace
}  // namespace formatter
