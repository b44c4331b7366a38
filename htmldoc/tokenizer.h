#pragma once
// The HTML tokenizer: turns the bytes of one source into symbols for the document and frameset
// builders. It normalises line ends (CR, LF, CR LF and LF CR each become one CR), reads TABs as
// blanks outside preformatted text (inside, the builder lines them up), removes comments,
// declarations and processing instructions, hands server-side include directives
// (<!--#command name="value"-->) to OnInclude and reads on in the text it returns, decodes
// character entities, recognises tags (symbols.h) and collects the attributes of the tags that
// take them into AttributeList. One tokenizer serves one parse at a time.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/attributes.h"
#include "htmldoc/symbols.h"
#include "htmldoc/windows1252.h"
#include "platform/file_system.h"

namespace htmldoc {

// The one parse error: end of input inside a comment, declaration or processing instruction.
// It is raised by the ReadSymbol after the last symbol before the open construct.
class EParseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr char kOpenCommentMessage[] = "Open Comment at End of HTML File";
inline constexpr unsigned char kEndOfInputChar = 26;
inline constexpr unsigned char kLineEndChar = 13;

// The include handler: gets the directive's command (as written) and its parameters (lines
// NAME="value"), answers the text to read in place of the directive (empty for none). The
// tokenizer keeps its own copy of the answer.
using TIncludeType =
    std::function<std::string(const std::string& command, std::vector<std::string> params)>;
// The script handler: the LANGUAGE of the SCRIPT tag and the script's text (lines joined with
// CR LF).
using TScriptEvent = std::function<void(const std::string& language, std::string script)>;

// Where the TEXTAREA reader puts the lines of the text area's content.
class TextAreaSink {
  public:
    virtual ~TextAreaSink() = default;
    virtual void AddLine(std::string line) = 0;
    virtual void ResetValue() = 0;
};

enum SourceKinds : int {
    skTextFile = 0,
    skMemoryBlock = 1,
    skStringList = 2,
    skStream = 3,
    skIncludeBuffer = 4,
};

class HtmlTokenizer {
  public:
    HtmlTokenizer();
    ~HtmlTokenizer();
    HtmlTokenizer(const HtmlTokenizer&) = delete;
    HtmlTokenizer& operator=(const HtmlTokenizer&) = delete;

    // Sources. Each resets the scanner; the data (block, list, stream) must outlive the parse.
    // A file is read only when it is a regular file of stored data (platform::RegularFile),
    // at most platform::kMaxDocumentBytes of it; one that cannot be opened or is refused
    // answers false and leaves an empty source.
    bool SetSourceFile(const std::string& path);
    // SetSourceFile, raising std::runtime_error "Can't open file: NAME (why)" when it fails.
    void OpenSourceFile(const std::string& path);
    void SetSourceBuffer(std::string_view block);
    void SetSourceStrings(const std::vector<std::string>& lines);
    void SetSourceStream(std::istream& in);

    // Reads the first character and the first symbol (may raise EParseError).
    void Start();

    void NextRawChar() {
        // Fast path: a plain byte (no pushback, line end, TAB or end of input).
        if (pushback_ < 0 && pos_ < end_) {
            const unsigned char c = *pos_;
            if (c >= 32 || (c != 9 && c != 10 && c != 13 && c != kEndOfInputChar)) {
                ++pos_;
                CurrentChar = c;
                UpperChar = UpperCase1252(c);
                return;
            }
        }
        SlowNextRawChar();
    }
    void NextChar() {
        NextRawChar();
        if (CurrentChar == '<' && !InScript) AfterAngleBracket();
    }
    void ReadSymbol();
    void SkipBlanks() {
        while (CurrentChar == ' ' || CurrentChar == kLineEndChar || CurrentChar == '\t')
            Advance();
    }

    // The content readers, called right after the TEXTAREA or SCRIPT tag; they leave
    // CurrentSymbol at the end tag (or end of input).
    void ReadTextAreaContents(TextAreaSink& control);
    void ReadScriptContents(const TScriptEvent& onScript);

    // State, read by the builders.
    int SourceKind = skMemoryBlock;
    int SavedSourceKind = skMemoryBlock;
    unsigned char CurrentChar = kEndOfInputChar;
    unsigned char UpperChar = kEndOfInputChar;
    int CurrentSymbol = syEndOfInput;
    std::string TokenText;  // text of a text symbol (at most 100 characters of a run, or the
                            // literal of an entity) or the character of an other-char symbol
    int HeadingLevel = 0;   // 0..6, set by H and /H
    bool InPreformatted = false;
    bool InScript = false;
    bool ParagraphSpaceGuard = false;
    TIncludeType OnInclude;
    TAttributeList AttributeList;

    static constexpr std::size_t kMaxNameLength = 150;
    static constexpr std::size_t kMaxTextRun = 100;

  private:
    void ResetSource(int kind);
    void SlowNextRawChar();
    void AfterAngleBracket();
    int ReadByte() { return pos_ < end_ ? *pos_++ : Refill(); }
    int Refill();
    // NextChar, or NextRawChar inside an include directive.
    void Advance() {
        if (rawMode_)
            NextRawChar();
        else
            NextChar();
    }
    void SkipConstruct();
    void SkipToClosingBracket();
    void SkipComment();
    void ReadInclude();
    void ReadTag();
    bool TakeTagName(int& symbol);
    bool ReadTagName(int& symbol);
    bool AttributeFollows();
    void ReadAttribute(TAttribute& a);
    bool TakeQuotedValue(std::string& value, unsigned char quote);
    void ReadQuotedValue(std::string& value, unsigned char quote);
    void ReadEntity(std::string& out);
    bool ReadTextRun();
    void TakeTextBytes(std::size_t room, bool afterBlank);
    void TakeQuotedBytes(std::string& value, unsigned char quote);
    void TakeNameBytes(std::string& name, bool hyphens);
    bool ReadBodyEnd(std::string& text, int& symbol);
    int ReadBodyRun(std::string& text, bool stopAtAmpersand);
    int ReadTextAreaSymbol(std::string& text);
    int ReadScriptSymbol(std::string& text);

    const unsigned char* pos_ = nullptr;
    const unsigned char* end_ = nullptr;
    int pushback_ = -1;  // -1: none
    bool constructOpen_ = false;
    bool openAtEnd_ = false;  // the input ended inside a construct: the next symbol raises
    bool rawMode_ = false;

    platform::RegularFile file_;
    std::size_t includedBytes_ = 0;     // include answers read from this source
    std::vector<unsigned char> chunk_;  // file and stream chunks
    const std::vector<std::string>* lines_ = nullptr;
    std::size_t nextLine_ = 0;
    std::string line_;
    std::istream* stream_ = nullptr;
    std::string include_;
    const unsigned char* savedPos_ = nullptr;
    const unsigned char* savedEnd_ = nullptr;
    // Kept between tags, so that reading a name or a value needs no new memory.
    std::string tagName_;
    std::string attributeName_;  // the name of the attribute ReadAttribute read last
    TAttribute ignored_;         // the attribute of a tag that keeps none
};

}  // namespace htmldoc
