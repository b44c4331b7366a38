#pragma once
// Tab stops of a text box every 8 columns of its font, the stops the formatter writes TABs for.

class QPlainTextEdit;

namespace formatter {

inline constexpr int kTabColumns = 8;

// Sets the box's tab stops to 8 columns of its font now and again whenever its font changes.
void KeepEightColumnTabStops(QPlainTextEdit* box);

}  // namespace formatter
