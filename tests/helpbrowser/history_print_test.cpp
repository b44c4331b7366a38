// History menu captions, print header and footer texts, message texts.

#include <gtest/gtest.h>

#include <QLocale>

#include "helpbrowser/browser_messages.h"
#include "helpbrowser/history_menu.h"
#include "helpbrowser/print_decoration.h"

namespace helpbrowser {
namespace {

// The caption is name, "--" and title, and the whole is cut to 80 characters. A 70-character name
// plus "--" is 72, which leaves 8 characters of title. A 100-character name is cut to 80, so its
// title drops out entirely. An empty title adds no "--".
TEST(HistoryMenuTest, CaptionsAreNameDashDashTitleCutTo80) {
    EXPECT_EQ(HistoryCaption("/help/eng/index.htm", "Start"), "/help/eng/index.htm--Start");
    EXPECT_EQ(HistoryCaption("/help/eng/index.htm", ""), "/help/eng/index.htm");
    const std::string long_name(100, 'n');
    EXPECT_EQ(HistoryCaption(long_name, ""), std::string(80, 'n'));
    EXPECT_EQ(HistoryCaption(long_name, "Title"), std::string(80, 'n'));
    EXPECT_EQ(HistoryCaption(std::string(70, 'n'), std::string(30, 't')),
              std::string(70, 'n') + "--" + std::string(8, 't'));
}

TEST(HistoryMenuTest, ItemsFollowTheHistory) {
    // With no history, the menu and each of its items are hidden.
    EXPECT_FALSE(BuildHistoryMenu({}, {}, -1).visible);
    for (const HistoryMenuItem& item : BuildHistoryMenu({}, {}, -1).items)
        EXPECT_FALSE(item.visible);

    // Index 1 is the current entry, so only the second item is checked. Items past the three
    // entries are hidden and have empty captions.
    const HistoryMenu menu = BuildHistoryMenu({"c.htm", "b.htm", "a.htm"}, {"C", "", "A"}, 1);
    EXPECT_TRUE(menu.visible);
    const char* captions[] = {"c.htm--C", "b.htm", "a.htm--A"};
    for (int i = 0; i < kHistoryMenuItems; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu.items[i].visible, i < 3);
        EXPECT_EQ(menu.items[i].checked, i == 1);
        EXPECT_EQ(menu.items[i].caption, i < 3 ? captions[i] : "");
    }
    // More entries than items: the first six are shown.
    const std::vector<std::string> names(8, "p.htm");
    // The current index 7 lies beyond the items shown, so no item is checked.
    const HistoryMenu full = BuildHistoryMenu(names, std::vector<std::string>(8), 7);
    for (const HistoryMenuItem& item : full.items) {
        EXPECT_TRUE(item.visible);
        EXPECT_FALSE(item.checked);
    }
}

TEST(PrintDecorationTest, HeaderAndFooterTexts) {
    const PrintTexts header = PrintHeaderTexts(true, "Keys", "/help/eng/keys.htm");
    EXPECT_EQ(header.left, "Keys");
    EXPECT_EQ(header.right, "/help/eng/keys.htm");
    const PrintTexts none = PrintHeaderTexts(false, "Keys", "/help/eng/keys.htm");
    // A disabled header gives empty texts on both sides.
    EXPECT_EQ(none.left + none.right, "");

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const PrintTexts footer = PrintFooterTexts(QDate(2026, 3, 7), 12);
    // The default locale is reset before the expectations, so a failed check cannot leave German
    // formatting to later tests.
    QLocale::setDefault(QLocale::c());
    // The date follows the default locale's short format with a two-digit year. "Page" stays
    // English under the German locale.
    EXPECT_EQ(footer.left, "07.03.26");
    EXPECT_EQ(footer.right, "Page 12");
}

TEST(BrowserMessagesTest, FindSaysNoFurtherOccurrences) {
    EXPECT_EQ(NoFurtherOccurrencesMessage("Trim"), "No further occurrences of \"Trim\"");
}

TEST(BrowserMessagesTest, DisplayTellsTheStateOfCheckBoxesAndRadioButtons) {
    struct Case {
        const char* on_click;
        ClickedObject object;
        bool checked;
        const char* message;
    };
    // Only the exact word "display" reports state; "Display" is echoed like any other text. A
    // radio button reads as checked whatever the flag says. Other form controls and an empty
    // ONCLICK give no message.
    const Case cases[] = {
        {"display", ClickedObject::CheckBox, true, "Backup is checked"},
        {"display", ClickedObject::CheckBox, false, "Backup is unchecked"},
        {"display", ClickedObject::RadioButton, false, "Backup is checked"},
        {"display", ClickedObject::OtherFormControl, true, ""},
        {"Display", ClickedObject::CheckBox, true, "Display"},
        {"Hello", ClickedObject::RadioButton, true, "Hello"},
        {"", ClickedObject::CheckBox, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectClickMessage(c.on_click, c.object, "Backup", c.checked), c.message)
            << c.on_click;
}

}  // namespace
}  // namespace helpbrowser
