#include "helpbrowser/browser_text.h"

#include <array>
#include <unordered_map>

#include "htmldoc/windows1252.h"

namespace helpbrowser {

QString FromWindows1252(std::string_view bytes) {
    return QString::fromStdU16String(htmldoc::Windows1252ToUtf16(bytes));
}

std::string ToWindows1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text)
        out += htmldoc::UnicodeToWindows1252(c.unicode());
    return out;
}

QString FromLocal(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToLocal(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

QString Shortened(const QString& text) {
    if (text.size() <= kMaxShownText) return text;
    return text.left(kMaxShownText) + QStringLiteral("...");
}

QString ShortenedFromWindows1252(std::string_view bytes) {
    // One byte is one character: the bytes past the cut are never converted.
    return Shortened(FromWindows1252(bytes.substr(0, kMaxShownText + 1)));
}

QString ShortenedFromLocal(std::string_view bytes) {
    // A character takes at most four bytes; a character broken at the end of these lies past
    // the cut.
    const std::string_view head = bytes.substr(0, 4 * (kMaxShownText + 1));
    return Shortened(QString::fromLocal8Bit(head.data(), static_cast<qsizetype>(head.size())));
}

}  // namespace helpbrowser
