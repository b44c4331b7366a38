/*
 * Converts between file bytes and editor text. DecodeFileBytes picks UTF-8 when the whole body
 * validates, otherwise one character per Windows-1252 byte, and records the byte order mark and
 * whether the first line end is CR LF in a FileEncoding; EncodeFileText takes that FileEncoding to
 * write the text back the same way. Both directions of Windows-1252 use one 32-entry table for the
 * bytes 0x80..0x9F, all other bytes being their own code point. File names take a separate path
 * that carries non-UTF-8 bytes as lone surrogates so they come back unchanged.
 */
#include "formatter/text_codec.h"

#include <QFile>
#include <QTextDocument>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "engine/line_files.h"
#include "platform/file_system.h"

namespace formatter {

namespace {

// Removed after decoding and prepended after encoding, so it never passes through line end
// conversion.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Characters of the bytes 0x80..0x9F; the rest of the table equals Latin-1. The undefined
// bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their own number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

char16_t CharOf1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

// Built once on first use by inverting kHighControls; the undefined bytes map to their own
// numbers, so U+0081 turns back into byte 0x81.
const std::unordered_map<char16_t, char>& ReverseHighTable() {
    static const auto table = [] {
        std::unordered_map<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t[kHighControls[i]] = static_cast<char>(0x80 + i);
        return t;
    }();
    return table;
}

// Whether the eight bytes from bytes[i] are all plain ASCII (false when fewer remain).
bool EightAsciiBytesAt(std::string_view bytes, std::size_t i) {
    // memcpy reads the eight bytes without needing an aligned load, and the mask tests the top bit
    // of all of them at once; the only caller keeps i below the size, so the subtraction does not
    // wrap.
    std::uint64_t word = 0;
    if (bytes.size() - i < sizeof word) return false;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

// Length of the UTF-8 sequence starting at bytes[i], 0 when it is not a valid one.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    char32_t min = 0;
    char32_t cp = 0;
    // The lead byte fixes the length and the smallest code point that length may carry. Example:
    // C3 A9 gives cp 0x03<<6 | 0x29 = 0xE9, at least 0x80, so length 2; C0 80 gives 0, below 0x80,
    // and is rejected as overlong.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, min = 0x80, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, min = 0x800, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + len > bytes.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::string_view LineEndOf(const FileEncoding& encoding) {
    return encoding.crLf ? engine::kCrLf : std::string_view("\n");
}

// The Windows-1252 byte of a character; 0 for a character that has none (NUL is its own).
char Windows1252Byte(char16_t c) {
    // Below 0x80 and from 0xA0 to 0xFF the code point is the byte itself; only 0x80..0x9F and
    // characters above 0xFF go to the reverse table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    const auto& reverse = ReverseHighTable();
    const auto it = reverse.find(c);
    return it != reverse.end() ? it->second : '\0';
}

void AppendReference(std::string& out, char32_t codePoint) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, codePoint).ptr;
    out += "&#";
    out.append(digits, end);
    out += ';';
}

std::string EncodeWindows1252(const QString& text, std::string_view lineEnd, bool& lossless) {
    std::string out;
    // The extra thirty-second leaves room for a few references, each several bytes long for one
    // character.
    out.reserve(static_cast<std::size_t>(text.size()) + static_cast<std::size_t>(text.size()) / 32);
    lossless = true;
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'\r' || c == u'\n') {
            // A CR LF pair is consumed as one line end, so it is not written twice.
            if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
            out += lineEnd;
            continue;
        }
        const char byte = Windows1252Byte(c);
        // NUL maps to byte 0 as well, so byte 0 alone cannot mean "no byte"; c tells the two cases
        // apart.
        if (byte != '\0' || c == 0) {
            out += byte;
            continue;
        }
        lossless = false;
        char32_t codePoint = c;
        // A surrogate pair becomes one reference with the full code point: U+1F600 is written as
        // "&#128512;", not as two references.
        if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        AppendReference(out, codePoint);
    }
    return out;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // Pages are mostly ASCII: eight plain bytes are passed at once.
        if (EightAsciiBytesAt(bytes, i)) {
            i += 8;
            continue;
        }
        const std::size_t len = Utf8SequenceLength(bytes, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

QString FromWindows1252(std::string_view bytes) {
    // One character per byte, so the output has exactly the input's length and is filled in place.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* to = out.data();
    for (const char ch : bytes)
        *to++ = QChar(CharOf1252(static_cast<unsigned char>(ch)));
    return out;
}

std::string ToWindows1252(const QString& text, bool* lossless) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    bool complete = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (const char byte = Windows1252Byte(c); byte != '\0' || c == 0) {
            out.push_back(byte);
        } else {
            out.push_back('?');
            complete = false;
            // A character beyond the 16-bit range is one "?", not two.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
    }
    if (lossless) *lossless = complete;
    return out;
}

QString NormalizeLineEnds(const QString& text) {
    if (!text.contains(u'\r')) return text;
    // The output is never longer than the input, since CR LF shrinks to one "\n", and is cut to
    // the written length. Example: "a\r\nb" (4 characters) becomes "a\nb" (3).
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == u'\r') {
            *to++ = u'\n';
            if (i + 1 < n && s[i + 1] == u'\n') ++i;
        } else {
            *to++ = s[i];
        }
    }
    out.truncate(to - out.constData());
    return out;
}

DecodedText DecodeFileBytes(std::string_view bytes) {
    DecodedText result;
    // Only the first line end decides: a file with mixed line ends is written back with that first
    // kind throughout.
    result.encoding.crLf = engine::FirstLineEndOf(bytes) == engine::kCrLf;
    // Line ends are the same bytes in both encodings: they are made "\n" before decoding.
    const std::string text = engine::WithLineEnds(bytes, "\n");
    std::string_view body = text;
    if (IsValidUtf8(body)) {
        result.encoding.encoding = TextEncoding::kUtf8;
        // The byte order mark is only looked for once the bytes validate as UTF-8; in a
        // Windows-1252 file those bytes stay part of the text.
        if (body.substr(0, kBom.size()) == kBom) {
            result.encoding.byteOrderMark = true;
            body.remove_prefix(kBom.size());
        }
        result.text = QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));
    } else {
        result.encoding.encoding = TextEncoding::kWindows1252;
        result.text = FromWindows1252(body);
    }
    return result;
}

bool EncodeText(const QString& text, TextEncoding encoding, std::string_view lineEnd,
                std::string& bytes) {
    if (encoding == TextEncoding::kWindows1252) {
        bool lossless = true;
        bytes = EncodeWindows1252(text, lineEnd, lossless);
        return lossless;
    }
    // This branch answers true unconditionally; line ends are converted on the UTF-8 bytes after
    // encoding.
    const QByteArray utf8 = text.toUtf8();
    bytes = engine::WithLineEnds(std::string_view(utf8.constData(), utf8.size()), lineEnd);
    return true;
}

bool EncodeFileText(const QString& text, const FileEncoding& encoding, std::string& bytes) {
    const bool lossless = EncodeText(text, encoding.encoding, LineEndOf(encoding), bytes);
    if (encoding.encoding == TextEncoding::kUtf8 && encoding.byteOrderMark) bytes.insert(0, kBom);
    return lossless;
}

QString DocumentText(const QTextDocument& document) {
    // toRawText keeps characters such as non-breaking spaces; the paragraph and line separators it
    // gives for line breaks are turned into "\n".
    QString text = document.toRawText();
    for (QChar& ch : text) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) ch = u'\n';
    }
    return text;
}

QString FromEngineText(const std::string& bytes) {
    // Goes through file decoding, so line ends in engine text come back as "\n", as they do from a
    // file.
    return DecodeFileBytes(bytes).text;
}

std::string ToEngineText(const QString& text) {
    return text.toStdString();
}

QString FromFileName(std::string_view bytes) {
    QString out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t len = Utf8SequenceLength(bytes, i);
        if (len == 0) {
            // A byte below 0x80 is always a valid one-byte sequence, so only bytes 0x80..0xFF land
            // here, giving U+DC80..U+DCFF; a lone 0xE9 becomes U+DCE9.
            out.append(QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        out.append(QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(len)));
        i += len;
    }
    return out;
}

std::string ToFileName(const QString& name) {
    std::string out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool paired =
            c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        // This is exactly the range FromFileName produces, so U+DCE9 gives back byte 0xE9; a
        // proper pair is converted as two characters together.
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) {
            out.push_back(static_cast<char>(c.unicode() - 0xDC00));  // a lone one: a raw byte
            continue;
        }
        out += name.mid(i, paired ? 2 : 1).toStdString();
        if (paired) ++i;
    }
    return out;
}

QString TooLargeForEditor(const QString& text) {
    const auto megabytes = [](qsizetype n) {
        return QString::number(static_cast<double>(n) / (1024.0 * 1024.0), 'f', 1) +
               QStringLiteral(" MB");
    };
    // The total is checked before any line, so a page that is too large in both ways reports its
    // size; 17825792 characters give "the page has 17.0 MB".
    if (text.size() > kEditorMaxChars) {
        return QStringLiteral("the page has ") + megabytes(text.size()) +
               QStringLiteral(" (the editor holds up to ") + megabytes(kEditorMaxChars) + ')';
    }
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) end = text.size();
        if (end - start > kEditorMaxLine) {
            return QStringLiteral("a line of the page has ") + megabytes(end - start) +
                   QStringLiteral(" (the editor holds lines of up to ") +
                   megabytes(kEditorMaxLine) + ')';
        }
        // Steps past the "\n"; after the last line start exceeds the size and the loop ends.
        start = end + 1;
    }
    return {};
}

std::optional<DecodedText> LoadTextFile(const QString& path, std::string* savedBytes) {
    std::string bytes;
    if (!platform::ReadFileBytes(ToFileName(path), bytes)) return std::nullopt;
    DecodedText decoded = DecodeFileBytes(bytes);
    if (savedBytes != nullptr)
        *savedBytes = engine::WithLineEnds(bytes, LineEndOf(decoded.encoding));
    return decoded;
}

bool SaveFileBytes(const QString& path, const std::string& bytes, platform::WriteKind kind) {
    const bool page = kind == platform::WriteKind::kUserFile;
    return platform::WriteFileAtomic(ToFileName(path), bytes, page, kind);
}

bool SaveTextFile(const QString& path, const QString& text, const FileEncoding& encoding,
                  bool* lossless, platform::WriteKind kind) {
    std::string bytes;
    const bool complete = EncodeFileText(text, encoding, bytes);
    // *lossless comes from the encoding step, so it is set even when the write then fails.
    if (lossless) *lossless = complete;
    return SaveFileBytes(path, bytes, kind);
}

}  // namespace formatter
