#pragma once
// Bytes of a file <-> the editor's text. A file whose bytes are valid UTF-8 is shown as UTF-8,
// anything else as Windows-1252, and it is saved back in the encoding it came in. The editor
// separates lines with "\n"; files get CR LF between lines, as the engine writes them.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

class QTextDocument;

namespace formatter {

enum class TextEncoding { kUtf8, kWindows1252 };

// How a file's text was stored: its encoding and whether it began with a UTF-8 byte order mark.
struct FileEncoding {
    TextEncoding encoding = TextEncoding::kUtf8;
    bool byteOrderMark = false;
    bool operator==(const FileEncoding&) const = default;
};

struct DecodedText {
    QString text;  // lines separated by "\n"
    FileEncoding encoding;
};

bool IsValidUtf8(std::string_view bytes);

// Every byte maps to one character; the five bytes Windows-1252 leaves undefined map to the
// control characters of the same number, so that any file comes back byte for byte.
QString FromWindows1252(std::string_view bytes);
// Characters without a Windows-1252 byte become "?"; lossless is false then.
std::string ToWindows1252(const QString& text, bool* lossless = nullptr);

// CR LF, a lone CR and a lone LF each become "\n".
QString NormalizeLineEnds(const QString& text);

DecodedText DecodeFileBytes(std::string_view bytes);
// "\n" becomes CR LF. False (and "?" in place of the character) when a character cannot be
// written in the file's encoding.
bool EncodeFileText(const QString& text, const FileEncoding& encoding, std::string& bytes);

// The editor's text with "\n" between lines, exactly as typed: unlike toPlainText() it keeps
// non-breaking spaces.
QString DocumentText(const QTextDocument& document);

// Texts the engine holds as bytes (settings such as the last search text, paths, messages) are
// UTF-8; bytes that are not valid UTF-8 are read as Windows-1252.
QString FromEngineText(const std::string& bytes);
std::string ToEngineText(const QString& text);

// File names are bytes on Linux. A name is shown as UTF-8; a byte that is not part of valid
// UTF-8 becomes the lone surrogate U+DC00 + byte, so that ToFileName gives every byte back.
// Line ends in a name stay as they are.
QString FromFileName(std::string_view bytes);
std::string ToFileName(const QString& name);

// The editor holds a page of at most this many characters, with no line longer than the
// second: beyond them its text layout takes seconds, and far beyond them it fails.
inline constexpr qsizetype kEditorMaxChars = 16 * 1024 * 1024;
inline constexpr qsizetype kEditorMaxLine = 1024 * 1024;
// Why the editor cannot hold the text ("the page has 20.0 MB"); empty when it can.
QString TooLargeForEditor(const QString& text);

// Reads a whole file; nullopt when it cannot be read.
std::optional<DecodedText> LoadTextFile(const QString& path);
// Writes the text in the given encoding through a temporary file, so that a failed write never
// leaves the old file half overwritten (platform::WriteFileAtomic; a page is a kUserFile, the
// snapshot and the browser copy are the program's own files). False when it could not be
// written (platform::LastErrorText() tells why); *lossless (when given) tells whether every
// character could be stored.
bool SaveTextFile(const QString& path, const QString& text, const FileEncoding& encoding,
                  bool* lossless = nullptr,
                  platform::WriteKind kind = platform::WriteKind::kOwnFile);

}  // namespace formatter
