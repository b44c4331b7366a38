#pragma once
// Texts the help browser shows in its message boxes.

#include <string>

namespace helpbrowser {

// Find found nothing more (FindDialogFind): No further occurrences of "text".
std::string NoFurtherOccurrencesMessage(const std::string& search_text);

// The message a click on a page object asks for through its onclick text
// (FrameViewerObjectClick): onclick="display" on a check box or radio button tells its value
// and state; any other onclick text is shown as it stands.
enum class ClickedObject { CheckBox, RadioButton, OtherFormControl, NotAFormControl };

// The text to show; "" when there is nothing to show.
std::string ObjectClickMessage(const std::string& on_click, ClickedObject object,
                               const std::string& value, bool checked);

}  // namespace helpbrowser
