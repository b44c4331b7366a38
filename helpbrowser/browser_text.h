#pragma once
// Text between the document engine and the window: pages, titles and search text are
// Windows-1252 bytes; file names are the system's own (UTF-8) bytes.

#include <QString>
#include <string>
#include <string_view>

namespace helpbrowser {

QString FromWindows1252(std::string_view bytes);
// Characters Windows-1252 cannot hold become '?'.
std::string ToWindows1252(const QString& text);

QString FromLocal(const std::string& bytes);
std::string ToLocal(const QString& text);

// Page text that goes into a message box, a dialog or a list is cut to this many characters,
// "..." marking the cut: a page cannot stretch or stall a widget with its text.
inline constexpr qsizetype kMaxShownText = 300;
QString Shortened(const QString& text);
QString ShortenedFromWindows1252(std::string_view bytes);
QString ShortenedFromLocal(std::string_view bytes);

}  // namespace helpbrowser
