// Files in UTF-8 and Windows-1252 come into the editor and go back byte for byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include "formatter/text_codec.h"

namespace formatter {
namespace {

// Encodes text in the given encoding and returns only the bytes. It drops EncodeFileText's result,
// which reports whether every character had a byte of its own.
std::string Bytes(const QString& text, const FileEncoding& encoding) {
    std::string out;
    EncodeFileText(text, encoding, out);
    return out;
}

// One case holds the bytes of a file, the editor text they must decode to and the encoding that
// must be detected, so that encoding the text again gives back the same bytes.
struct RoundTrip {
    std::string bytes;
    QString text;
    FileEncoding encoding;
};

TEST(TextCodec, FilesComeBackByteForByte) {
    // The fields are the character set, whether the file starts with a byte-order mark, and
    // whether its lines end in CR LF; the empty file is expected to count as LF.
    const FileEncoding utf8{TextEncoding::kUtf8, false, true};
    const FileEncoding bom{TextEncoding::kUtf8, true, true};
    const FileEncoding ansi{TextEncoding::kWindows1252, false, true};
    const FileEncoding utf8Lf{TextEncoding::kUtf8, false, false};
    const FileEncoding ansiLf{TextEncoding::kWindows1252, false, false};
    const RoundTrip cases[] = {
        {"", "", utf8Lf},
        {"<p>a\r\nb</p>\r\n", "<p>a\nb</p>\n", utf8},
        {"<p>a\nb</p>\n", "<p>a\nb</p>\n", utf8Lf},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\n", QString::fromUtf8("café € 😀\n"), utf8},
        {"\xEF\xBB\xBFx\r\n", "x\n", bom},
        {"caf\xE9 \x80\x81\x8D\r\n\xA0", QString::fromUtf8("café €\u0081\u008D\n\u00A0"), ansi},
        {"caf\xE9\n\x80\n", QString::fromUtf8("café\n€\n"), ansiLf},
    };
    // Each case is checked three ways: the decoded text, the detected encoding, and re-encoded
    // bytes equal to the input.
    for (const RoundTrip& c : cases) {
        const DecodedText decoded = DecodeFileBytes(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.bytes;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes;
        EXPECT_EQ(Bytes(decoded.text, decoded.encoding), c.bytes);
    }
}

// All 256 byte values go through Windows-1252 and back unchanged, including bytes such as 0x81
// that the cases above show decoded as the code point of the same number.
TEST(TextCodec, EveryWindows1252ByteSurvives) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    bool lossless = false;
    EXPECT_EQ(ToWindows1252(FromWindows1252(all), &lossless), all);
    EXPECT_TRUE(lossless);
}

// A single invalid sequence anywhere makes the whole file read as Windows-1252 instead of UTF-8.
TEST(TextCodec, InvalidUtf8IsReadAsWindows1252) {
    // Overlong form, surrogate, cut-off sequence, stray continuation byte, beyond Unicode.
    for (const std::string bytes :
         {"\xC0\xAF", "\xED\xA0\x80", "ab\xE2\x82", "\x80", "\xF4\x90\x80\x80"}) {
        EXPECT_FALSE(IsValidUtf8(bytes)) << bytes;
        EXPECT_EQ(DecodeFileBytes(bytes).encoding.encoding, TextEncoding::kWindows1252);
    }
    // The four-byte form just below the beyond-Unicode case is still accepted, so the upper bound
    // is checked from both sides.
    EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));
    // Plain text is passed in steps of eight bytes: a sequence at any offset of a long line is
    // seen.
    for (std::size_t at = 0; at <= 20; ++at) {
        std::string line(24, 'a');
        EXPECT_FALSE(IsValidUtf8(line.replace(at, 2, "\xC0\xAF"))) << at;
        line.assign(24, 'a');
        EXPECT_TRUE(IsValidUtf8(line.replace(at, 2, "\xC3\xA9"))) << at;
        line.assign(24, 'a');
        // A cut-off three-byte sequence followed by a plain letter must be refused, though the
        // line length stays 24.
        EXPECT_FALSE(IsValidUtf8(line.replace(at, 3,
                                              "\xE2\x82"
                                              "a")))
            << at;
    }
}

// The first line end decides: "a\nb…" is written back all LF, while "a\r\nb…" turns every LF and
// lone CR into CR LF; in the editor every kind becomes one LF.
TEST(TextCodec, MixedLineEndsFollowTheFirstOne) {
    DecodedText decoded = DecodeFileBytes("a\nb\rc\r\n\r\nd");
    EXPECT_EQ(decoded.text, "a\nb\nc\n\nd");
    EXPECT_EQ(Bytes(decoded.text, decoded.encoding), "a\nb\nc\n\nd");
    decoded = DecodeFileBytes("a\r\nb\rc\n\nd");
    EXPECT_EQ(Bytes(decoded.text, decoded.encoding), "a\r\nb\r\nc\r\n\r\nd");
    // A new page, and a page without any line end, get LF.
    EXPECT_EQ(Bytes("x\ny", FileEncoding{}), "x\ny");
    decoded = DecodeFileBytes("no end");
    EXPECT_EQ(Bytes(decoded.text + "\n", decoded.encoding), "no end\n");
}

TEST(TextCodec, LineEndsOfALargeTextAreConvertedInOnePass) {
    // Millions of line ends: a conversion that moved the rest of the text at each one would
    // not end in any reasonable time.
    std::string bytes;
    // Each line "<p>x</p>\r\n" has 10 bytes, so 10,000,000 bytes decode to 9,000,000 characters
    // once each CR is dropped.
    for (int i = 0; i < 1'000'000; ++i)
        bytes += "<p>x</p>\r\n";
    const DecodedText decoded = DecodeFileBytes(bytes);
    EXPECT_EQ(decoded.text.size(), static_cast<qsizetype>(bytes.size() - 1'000'000));
    EXPECT_EQ(Bytes(decoded.text, decoded.encoding), bytes);
    // Turning every LF into a lone CR checks that NormalizeLineEnds brings lone CRs back to LF
    // over the same size.
    QString lone = decoded.text;
    lone.replace(u'\n', u'\r');
    EXPECT_EQ(NormalizeLineEnds(lone), decoded.text);
}

TEST(TextCodec, CharactersWithoutAWindows1252ByteBecomeReferences) {
    std::string bytes;
    // Without a Windows-1252 byte, a character is written as a decimal reference of its code
    // point, 😀 as one reference, and the call returns false; é and € keep their single bytes.
    EXPECT_FALSE(EncodeFileText(QString::fromUtf8("a→😀b é€\n"),
                                {TextEncoding::kWindows1252, false, true}, bytes));
    EXPECT_EQ(bytes,
              "a&#8594;&#128512;b \xE9"
              "\x80\r\n");
    // The default encoding writes the arrow as UTF-8 bytes, so nothing is replaced and the call
    // returns true.
    EXPECT_TRUE(EncodeFileText(QString::fromUtf8("a→b"), {}, bytes));
    EXPECT_EQ(bytes,
              "a\xE2\x86\x92"
              "b");
}

TEST(TextCodec, EditorTextKeepsNonBreakingSpaces) {
    QTextDocument document;
    // A non-breaking space in the editor must come out as U+00A0, not as a plain space.
    document.setPlainText(QString::fromUtf8("a\u00A0b\nc"));
    EXPECT_EQ(DocumentText(document), QString::fromUtf8("a\u00A0b\nc"));
}

TEST(TextCodec, FilesAreSavedAndLoadedInTheirEncoding) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("page.htm");
    const FileEncoding ansi{TextEncoding::kWindows1252, false};
    // Given two fields, the encoding saves with LF, and loading detects that same encoding again.
    ASSERT_TRUE(SaveTextFile(path, QString::fromUtf8("<p>é</p>\n"), ansi));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<p>\xE9</p>\n"));
    const auto loaded = LoadTextFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->text, QString::fromUtf8("<p>é</p>\n"));
    EXPECT_EQ(loaded->encoding, ansi);

    // A missing file gives an empty result, and a save into a folder that does not exist reports
    // failure.
    EXPECT_FALSE(LoadTextFile(dir.filePath("missing.htm")));
    EXPECT_FALSE(SaveTextFile(dir.filePath("no/such/dir/x.htm"), "x", ansi));
}

}  // namespace
}  // namespace formatter

namespace formatter {
namespace {

TEST(TextCodec, FileNamesKeepEveryByte) {
    for (const std::string& name :
         {std::string("plain.htm"), std::string("caf\xC3\xA9.htm"),
          std::string("a\rb\n\xE9\xFF.htm"), std::string("\xED\xA0\x80")}) {
        // Names go from bytes to QString and back unchanged, even with CR, LF, bytes not valid as
        // UTF-8 and an encoded surrogate.
        EXPECT_EQ(ToFileName(FromFileName(name)), name);
    }
    EXPECT_EQ(FromFileName("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
}

TEST(TextCodec, EditorRefusesWhatItsLayoutCannotHold) {
    const QString longLine(kEditorMaxLine + 1, u'x');
    struct Case {
        QString text;
        bool refused;
    };
    // A line of exactly kEditorMaxLine characters passes and one more is refused wherever it
    // stands; kEditorMaxChars + 1 line ends are refused though every line is empty; empty text
    // passes.
    const Case cases[] = {
        {QString(kEditorMaxLine, u'x'), false},
        {longLine, true},
        {QStringLiteral("a\n") + longLine + QStringLiteral("\nb"), true},
        {QString(kEditorMaxChars + 1, u'\n'), true},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!TooLargeForEditor(c.text).isEmpty(), c.refused) << c.text.size();
    // Both sizes are rounded to one decimal, so a line one character over the limit shows the same
    // figure as the limit.
    EXPECT_EQ(
        TooLargeForEditor(longLine),
        QStringLiteral("a line of the page has 1.0 MB (the editor holds lines of up to 1.0 MB)"));
}

}  // namespace
}  // namespace formatter
