#pragma once
// Bytes of a file <-> the editor's text. A file whose bytes are valid UTF-8 is shown as UTF-8,
// anything else as Windows-1252, and it is saved back in the encoding it came in. The editor
// separates lines with "\n"; a file is written with the line ends it came with (CR LF when its
// first line end is CR LF, LF otherwise; a new page gets LF). Every conversion is one pass.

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
    bool crLf = false;  // lines end in CR LF, else in LF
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
// The bytes of the text in the encoding, every line end ("\n", "\r\n" or a lone "\r") written as
// lineEnd. A character without a Windows-1252 byte becomes a numeric character reference
// ("&#8364;"-style, the code point in decimal); answers false when there was one.
bool EncodeText(const QString& text, TextEncoding encoding, std::string_view lineEnd,
                std::string& bytes);

// CR LF, a lone CR and a lone LF each become "\n".
QString NormalizeLineEnds(const QString& text);

DecodedText DecodeFileBytes(std::string_view bytes);
// The bytes of a file with the encoding, its byte order mark and its line ends. False when a
// character had no byte in the file's encoding and was written as a character reference.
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

// Reads a whole file; nullopt when it cannot be read. With savedBytes given, it also receives
// the bytes a save of the unchanged text writes (the file's bytes with its line ends made
// alike), so that a copy needs no second encoding.
std::optional<DecodedText> LoadTextFile(const QString& path, std::string* savedBytes = nullptr);
// Writes bytes through a temporary file, so that a failed write never leaves the old file half
// overwritten (platform::WriteFileAtomic): a page is a kUserFile, flushed to the disk; the
// snapshot and the browser copy are the program's own working copies. False when it could not
// be written (platform::LastErrorText() tells why).
bool SaveFileBytes(const QString& path, const std::string& bytes,
                   platform::WriteKind kind = platform::WriteKind::kOwnFile);
// Writes the text in the given encoding as SaveFileBytes does; *lossless (when given) tells
// whether every character had a byte of its own.
bool SaveTextFile(const QString& path, const QString& text, const FileEncoding& encoding,
                  bool* lossless = nullptr,
                  platform::WriteKind kind = platform::WriteKind::kOwnFile);

}  // namespace formatter
