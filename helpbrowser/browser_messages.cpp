/*
 * Builds two message-box texts: the notice that a search found nothing more, and what an object's
 * onclick text asks for.
 */
#include "helpbrowser/browser_messages.h"

namespace helpbrowser {

std::string NoFurtherOccurrencesMessage(const std::string& search_text) {
    return "No further occurrences of \"" + search_text + "\"";
}

std::string ObjectClickMessage(const std::string& on_click, ClickedObject object,
                               const std::string& value, bool checked) {
    if (on_click == "display") {
        if (object == ClickedObject::CheckBox)
            return value + " is " + (checked ? "checked" : "unchecked");
        if (object == ClickedObject::RadioButton) return value + " is checked";
        // display on any other form control yields empty, so no box is shown.
        if (object != ClickedObject::NotAFormControl) return {};
    }
    return on_click;
}

}  // namespace helpbrowser
