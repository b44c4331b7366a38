#pragma once
// The message a click on a page object asks for through its onclick text
// (FrameViewerObjectClick): onclick="display" on a check box or radio button tells its value
// and state; any other onclick text is shown as it stands.

#include <string>

namespace helpbrowser {

enum class ClickedObject { CheckBox, RadioButton, OtherFormControl, NotAFormControl };

// The text to show; "" when there is nothing to show.
std::string ObjectClickMessage(const std::string& on_click, ClickedObject object,
                               const std::string& value, bool checked);

}  // namespace helpbrowser
