#include "htmldoc/tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <stdexcept>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {
namespace {

constexpr std::size_t kFileChunk = 1 << 16;
constexpr std::size_t kStreamChunk = 250;
constexpr std::size_t kScriptReserve = 32500;
constexpr unsigned char kEnd = kEndOfInputChar;
constexpr unsigned char kCR = kLineEndChar;
constexpr unsigned char kLF = 10;

bool IsUpperLetter(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
constexpr unsigned char kTab = 9;

// A TAB is a blank everywhere but in the text of preformatted lines (see ReadTextRun).
bool IsBlankOrLineEnd(unsigned char c) {
    return c == ' ' || c == kCR || c == kTab;
}

// Ends a number or bare attribute value.
bool EndsBareValue(unsigned char c) {
    return c == kCR || c == kEnd || c == ' ' || c == kTab || c == '>';
}

// A decimal integer with an optional sign; 0 when the text is anything else or too large.
int ReadDecimal(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return 0;
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() ? value : 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerCase1252(a[i]) != LowerCase1252(b[i])) return false;
    return true;
}

// The bytes that end a stretch of a quoted attribute value: control characters, "&", "<" and
// the quote.
constexpr std::array<bool, 256> QuotedStops(unsigned char quote) {
    std::array<bool, 256> stops{};
    for (int b = 0; b < 32; ++b)
        stops[static_cast<std::size_t>(b)] = true;
    stops['&'] = stops['<'] = stops[quote] = true;
    return stops;
}
constexpr std::array<bool, 256> kDoubleQuotedStops = QuotedStops('"');
constexpr std::array<bool, 256> kSingleQuotedStops = QuotedStops('\'');

// Clears a flag when the scope ends, however it ends.
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
};

// Blanks and control characters around s go, as TrimBlanks takes them, without a copy.
void TrimBlanksInPlace(std::string& s) {
    std::size_t end = s.size();
    while (end > 0 && static_cast<unsigned char>(s[end - 1]) <= 32)
        --end;
    s.resize(end);
    std::size_t begin = 0;
    while (begin < end && static_cast<unsigned char>(s[begin]) < 33)
        ++begin;
    s.erase(0, begin);
}

}  // namespace

HtmlTokenizer::HtmlTokenizer() = default;
HtmlTokenizer::~HtmlTokenizer() = default;

void HtmlTokenizer::ResetSource(int kind) {
    SourceKind = SavedSourceKind = kind;
    pos_ = end_ = nullptr;
    pushback_ = -1;
    constructOpen_ = openAtEnd_ = rawMode_ = false;
    InScript = InPreformatted = ParagraphSpaceGuard = false;
    HeadingLevel = 0;
    CurrentChar = UpperChar = kEnd;
    CurrentSymbol = syEndOfInput;
    TokenText.clear();
    AttributeList.FreeAll();
    file_.Close();
    lines_ = nullptr;
    nextLine_ = 0;
    stream_ = nullptr;
    include_.clear();
    includedBytes_ = 0;
}

bool HtmlTokenizer::SetSourceFile(const std::string& path) {
    ResetSource(skTextFile);
    // Only a regular file: a folder gives no bytes, and a device or a FIFO would give bytes
    // (or wait for them) for ever.
    file_ = platform::RegularFile(path);
    const int error = errno;  // why it was refused, for OpenSourceFile
    chunk_.resize(kFileChunk);
    errno = error;
    return file_.IsOpen();
}

void HtmlTokenizer::OpenSourceFile(const std::string& path) {
    if (!SetSourceFile(path)) {
        const int error = errno;
        throw std::runtime_error("Can't open file: " + path + " (" +
                                 platform::ReadRefusalText(error) + ")");
    }
}

void HtmlTokenizer::SetSourceBuffer(std::string_view block) {
    ResetSource(skMemoryBlock);
    pos_ = reinterpret_cast<const unsigned char*>(block.data());
    end_ = pos_ + block.size();
}

void HtmlTokenizer::SetSourceStrings(const std::vector<std::string>& lines) {
    ResetSource(skStringList);
    lines_ = &lines;
}

void HtmlTokenizer::SetSourceStream(std::istream& in) {
    ResetSource(skStream);
    stream_ = &in;
    chunk_.resize(kStreamChunk + 1);
}

void HtmlTokenizer::Start() {
    NextChar();
    ReadSymbol();
}

// The buffer of the current source is used up: the next piece, or end of input for good.
int HtmlTokenizer::Refill() {
    auto setBuffer = [this](const unsigned char* data, std::size_t n) {
        pos_ = data;
        end_ = data + n;
        return static_cast<int>(*pos_++);
    };
    switch (SourceKind) {
        case skTextFile: {
            if (!file_.IsOpen()) return kEnd;
            const long got = file_.Read(chunk_.data(), kFileChunk);
            if (got <= 0) {
                file_.Close();
                return kEnd;
            }
            return setBuffer(chunk_.data(), static_cast<std::size_t>(got));
        }
        case skStringList:
            if (!lines_ || nextLine_ >= lines_->size()) return kEnd;
            line_ = (*lines_)[nextLine_++];
            line_ += static_cast<char>(kCR);
            return setBuffer(reinterpret_cast<const unsigned char*>(line_.data()), line_.size());
        case skStream: {
            if (!stream_ || !*stream_) return kEnd;
            stream_->read(reinterpret_cast<char*>(chunk_.data()), kStreamChunk);
            auto got = static_cast<std::size_t>(stream_->gcount());
            if (got < kStreamChunk) chunk_[got++] = kEnd;
            return setBuffer(chunk_.data(), got);
        }
        case skIncludeBuffer:
            SourceKind = SavedSourceKind;
            pos_ = savedPos_;
            end_ = savedEnd_;
            include_.clear();
            return ReadByte();
        default:
            return kEnd;  // a memory block ends where it ends
    }
}

void HtmlTokenizer::SlowNextRawChar() {
    int c;
    if (pushback_ >= 0) {
        c = pushback_;
        pushback_ = -1;
    } else {
        c = ReadByte();
    }
    if (c == kLF || c == kCR) {
        const int partner = c == kLF ? kCR : kLF;
        const int next = ReadByte();
        if (next != partner) pushback_ = next;
        c = kCR;
    }
    CurrentChar = static_cast<unsigned char>(c);
    UpperChar = UpperCase1252(CurrentChar);
    if (CurrentChar == kEnd && constructOpen_) {
        constructOpen_ = false;
        throw EParseError(kOpenCommentMessage);
    }
}

// At "<": a comment, declaration, processing instruction ("<?xml ...?>") or include directive
// goes, and the character after it is read (and tested) in its place. One left open at the end
// of input ends the input there: what was read before it is still delivered, and the next
// ReadSymbol raises the error.
void HtmlTokenizer::AfterAngleBracket() {
    for (;;) {
        // Mostly a tag: the byte after "<" is only looked at, and read by the next NextChar.
        if (pushback_ < 0 && pos_ < end_ && *pos_ != '!' && *pos_ != '?') return;
        const int next = ReadByte();
        if (next != '!' && next != '?') {
            pushback_ = next;
            return;
        }
        try {
            if (next == '!') {
                SkipConstruct();
            } else {
                constructOpen_ = true;
                SkipToClosingBracket();
                constructOpen_ = false;
            }
        } catch (const EParseError&) {
            openAtEnd_ = true;
            CurrentChar = UpperChar = kEnd;
            return;
        }
        NextRawChar();
        if (CurrentChar != '<' || InScript) return;
    }
}

void HtmlTokenizer::SkipToClosingBracket() {
    while (CurrentChar != '>')
        NextRawChar();
}

// After "<!": a comment, an include directive or a declaration, up to its ">".
void HtmlTokenizer::SkipConstruct() {
    constructOpen_ = true;
    NextRawChar();
    bool comment = false;
    if (CurrentChar == '-') {
        NextRawChar();
        comment = CurrentChar == '-';
    }
    if (comment) {
        NextRawChar();
        if (OnInclude && CurrentChar == '#' && SourceKind != skIncludeBuffer) {
            ReadInclude();
            return;
        }
        SkipComment();
    } else {
        SkipToClosingBracket();
    }
    constructOpen_ = false;
}

// A comment ends at two or more dashes followed, after optional white space, by ">".
void HtmlTokenizer::SkipComment() {
    for (;;) {
        while (CurrentChar != '-')
            NextRawChar();
        NextRawChar();
        if (CurrentChar != '-') continue;
        while (CurrentChar == '-')
            NextRawChar();
        while (IsBlankOrLineEnd(CurrentChar))
            NextRawChar();
        if (CurrentChar == '>') return;
    }
}

void HtmlTokenizer::ReadInclude() {
    rawMode_ = true;
    std::string command;
    std::vector<std::string> params;
    try {
        NextRawChar();
        while (IsUpperLetter(UpperChar)) {
            if (command.size() < kMaxNameLength) command += static_cast<char>(CurrentChar);
            NextRawChar();
        }
        while (AttributeFollows()) {
            ReadAttribute(ignored_);
            params.push_back(attributeName_ + "=\"" + ignored_.Text + "\"");
        }
        rawMode_ = false;
        SkipComment();
    } catch (...) {
        rawMode_ = false;
        throw;
    }
    constructOpen_ = false;
    // All included text of one source together is held to the size of a document, so a page
    // that includes a large file many times ends at that size.
    const std::size_t room = platform::kMaxDocumentBytes - includedBytes_;
    if (room == 0) return;
    std::string text = OnInclude(command, std::move(params));
    if (text.size() > room) text.resize(room);
    includedBytes_ += text.size();
    if (text.empty()) return;
    SavedSourceKind = SourceKind;
    savedPos_ = pos_;
    savedEnd_ = end_;
    include_ = std::move(text);
    SourceKind = skIncludeBuffer;
    pos_ = reinterpret_cast<const unsigned char*>(include_.data());
    end_ = pos_ + include_.size();
}

void HtmlTokenizer::ReadSymbol() {
    TokenText.clear();
    if (CurrentChar == kEnd && openAtEnd_) {
        openAtEnd_ = false;
        throw EParseError(kOpenCommentMessage);
    }
    if (CurrentChar == kEnd) {
        CurrentSymbol = syEndOfInput;
    } else if (CurrentChar == '<') {
        ReadTag();
    } else if (CurrentChar == '&') {
        ReadEntity(TokenText);
        CurrentSymbol = syText;
    } else if (ReadTextRun()) {
        CurrentSymbol = syText;
    } else {
        CurrentSymbol = syOtherChar;
        TokenText = static_cast<char>(CurrentChar);
        NextChar();
    }
    if (ParagraphSpaceGuard) {
        switch (CurrentSymbol) {
            case syBr:
            case syH:
            case syHr:
            case syImg:
            case syText:
            case syTable:
            case syInput:
            case syTextArea:
            case sySelect:
                ParagraphSpaceGuard = false;
                break;
            default:
                break;
        }
    }
}

void HtmlTokenizer::ReadTag() {
    int symbol = syUnknownTag;
    if (TakeTagName(symbol)) {
        if (pos_ < end_ && *pos_ == '>') {  // mostly the tag ends with its name
            ++pos_;
            if (symbol == syH || symbol == syHEnd) HeadingLevel = 0;
            if (TakesAttributes(symbol)) AttributeList.FreeAll();
            NextChar();
            CurrentSymbol = symbol;
            return;
        }
        NextChar();
    } else if (!ReadTagName(symbol)) {
        return;
    }
    SkipBlanks();
    if (symbol == syH || symbol == syHEnd) {
        HeadingLevel = 0;
        if (CurrentChar >= '1' && CurrentChar <= '6') {
            HeadingLevel = CurrentChar - '0';
            NextChar();
        }
    }
    const bool keep = TakesAttributes(symbol);
    if (keep) AttributeList.FreeAll();
    while (AttributeFollows())
        ReadAttribute(keep ? AttributeList.AddEmpty() : ignored_);
    while (CurrentChar != '>' && CurrentChar != kEnd)
        NextChar();
    if (CurrentChar == '>') NextChar();
    CurrentSymbol = symbol;
}

// At "<", with the name that follows ("/" first for an end tag) seen whole in the source buffer:
// its symbol, read up to its last letter. False, with nothing read, for anything else.
bool HtmlTokenizer::TakeTagName(int& symbol) {
    if (pushback_ >= 0) return false;
    const unsigned char* p = pos_;
    const bool endTag = p < end_ && *p == '/';
    if (endTag) ++p;
    const unsigned char* const name = p;
    while (p < end_ && IsUpperLetter(*p & 0xDF))
        ++p;
    if (p == name || p == end_) return false;
    const auto length = static_cast<std::size_t>(p - name);
    symbol =
        LookupTagLetters(std::string_view(reinterpret_cast<const char*>(name), length), endTag);
    pos_ = p;
    return true;
}

// At "<", reading char by char: the symbol of the tag name, read past; false when no tag
// starts here (then the symbol is the text "<").
bool HtmlTokenizer::ReadTagName(int& symbol) {
    NextChar();
    bool endTag = false;
    if (CurrentChar == '/') {
        endTag = true;
        NextChar();
    } else if (!IsUpperLetter(UpperChar)) {
        CurrentSymbol = syText;
        TokenText = "<";
        return false;
    }
    std::string& name = tagName_;
    name.clear();
    while (IsUpperLetter(UpperChar)) {
        if (name.size() < kMaxNameLength) name += static_cast<char>(UpperChar);
        TakeNameBytes(name, false);
        NextChar();
    }
    symbol = name.empty() ? syUnknownTag : LookupTag(name, endTag);
    return true;
}

// Blanks go; answers whether an attribute name starts here.
bool HtmlTokenizer::AttributeFollows() {
    SkipBlanks();
    return IsUpperLetter(UpperChar);
}

// At the first letter of an attribute name: the name (into attributeName_) and the value.
void HtmlTokenizer::ReadAttribute(TAttribute& a) {
    std::string& name = attributeName_;
    name.clear();
    a.Text.clear();
    while (IsUpperLetter(UpperChar) || CurrentChar == '-') {
        if (name.size() < kMaxNameLength) name += static_cast<char>(UpperChar);
        TakeNameBytes(name, true);
        Advance();
    }
    a.Code = LookupAttribute(name);
    a.Number = a.Code == saBorder ? 1 : 0;
    SkipBlanks();
    if (CurrentChar != '=') return;
    Advance();
    SkipBlanks();
    const unsigned char first = CurrentChar;
    if (first == '"' || first == '\'') {
        if (TakeQuotedValue(a.Text, first)) {
            Advance();
        } else {
            Advance();
            ReadQuotedValue(a.Text, first);
        }
        TrimBlanksInPlace(a.Text);
        std::string_view number = a.Text;
        if (!number.empty() && number.find('%') == number.size() - 1) number.remove_suffix(1);
        a.Number = ReadDecimal(number);
    } else if (first == '+' || first == '-' || IsDigit(first)) {
        while (!EndsBareValue(CurrentChar) && CurrentChar != '%') {
            a.Text += static_cast<char>(CurrentChar);
            Advance();
        }
        a.Number = ReadDecimal(a.Text);
        if (CurrentChar == '%') {
            a.Text += '%';
            Advance();
        }
    } else {
        while (!EndsBareValue(CurrentChar)) {
            a.Text += static_cast<char>(CurrentChar);
            Advance();
        }
    }
}

// At the opening quote, with the closing one in the source buffer and nothing between that
// NextChar must read (line ends, TABs, entities, comments): the value, read up to the closing
// quote. False, with nothing read, for anything else.
bool HtmlTokenizer::TakeQuotedValue(std::string& value, unsigned char quote) {
    if (pushback_ >= 0) return false;
    const std::array<bool, 256>& stops = quote == '"' ? kDoubleQuotedStops : kSingleQuotedStops;
    const unsigned char* p = pos_;
    while (p < end_ && !stops[*p])
        ++p;
    if (p == end_ || *p != quote) return false;
    value.assign(reinterpret_cast<const char*>(pos_), static_cast<std::size_t>(p - pos_));
    pos_ = p + 1;
    return true;
}

// After the opening quote, char by char: the value up to the closing quote (or the end of
// input), read past it.
void HtmlTokenizer::ReadQuotedValue(std::string& value, unsigned char quote) {
    while (CurrentChar != quote && CurrentChar != kEnd) {
        if (CurrentChar == kCR) {
            Advance();
        } else if (CurrentChar == '&') {
            ReadEntity(value);
        } else {
            value += CurrentChar == kTab ? ' ' : static_cast<char>(CurrentChar);
            TakeQuotedBytes(value, quote);
            Advance();
        }
    }
    if (CurrentChar == quote) Advance();
}

// At "&": appends the character of the entity, or its text when it is none.
void HtmlTokenizer::ReadEntity(std::string& out) {
    Advance();
    if (CurrentChar == '#') {
        Advance();
        std::string digits;
        while (IsDigit(CurrentChar) && digits.size() < 6) {
            digits += static_cast<char>(CurrentChar);
            Advance();
        }
        if (digits.size() == 6) {
            out += "&#" + digits;
            return;
        }
        const bool semicolon = CurrentChar == ';';
        if (semicolon) Advance();
        const int n = digits.empty() ? -1 : ReadDecimal(digits);
        if (n == 9)
            out += ' ';
        else if (n == 10 || (n >= 32 && n <= 255))
            out += static_cast<char>(n);
        else
            out += "&#" + digits + (semicolon ? ";" : "");
        return;
    }
    if (!IsUpperLetter(UpperChar) && !IsDigit(CurrentChar)) {
        out += '&';
        return;
    }
    std::string name;
    while ((IsUpperLetter(UpperChar) || IsDigit(CurrentChar)) && name.size() < 7) {
        name += static_cast<char>(CurrentChar);
        Advance();
    }
    if (name.size() == 7) {
        out += "&" + name;
        return;
    }
    const bool semicolon = CurrentChar == ';';
    if (semicolon) Advance();
    const int code = LookupEntity(name);
    if (code >= 0)
        out += static_cast<char>(code);
    else
        out += "&" + name + (semicolon ? ";" : "");
}

bool HtmlTokenizer::ReadTextRun() {
    const bool pre = InPreformatted;
    while (TokenText.size() < kMaxTextRun) {
        const unsigned char c = CurrentChar;
        // Outside preformatted text a TAB is a blank; inside, the builder lines it up.
        const bool blank = !pre && IsBlankOrLineEnd(c);
        if (!blank && (c <= 12 || (c >= 14 && c <= 31) || c == '&' || c == '<' || c == '>')) break;
        TokenText += blank ? ' ' : static_cast<char>(c);
        TakeTextBytes(kMaxTextRun - TokenText.size(), blank);
        NextChar();
        // Outside preformatted text a blank stands for all the blanks and line ends in a row.
        if (!pre && TokenText.back() == ' ')
            while (IsBlankOrLineEnd(CurrentChar))
                NextChar();
    }
    return !TokenText.empty();
}

namespace {

// The bytes NextChar reads as blanks outside preformatted text: blank, TAB and line ends.
bool IsBlankByte(unsigned char b) {
    return b == ' ' || b == kTab || b == kCR || b == kLF;
}

// Text bytes NextChar passes through unchanged: no control character, "&", "<" or ">", and
// outside preformatted text no blank.
bool IsPlainByte(unsigned char b, bool preformatted) {
    return b > 32 ? b != '&' && b != '<' && b != '>' : b == ' ' && preformatted;
}

#if defined(__SSE2__)
// The bytes of a block of 16 that TakeTextBytes must look at one by one: control characters,
// "&", "<", ">" and, outside preformatted text, a blank before another such byte or blank (a
// blank between words stays as it is). Outside preformatted text the byte past the block is
// read too.
unsigned BytesToLookAt(const unsigned char* p, bool preformatted) {
    const __m128i controlMax = _mm_set1_epi8(31);
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i blank = _mm_set1_epi8(' ');
    const auto stopsIn = [&](__m128i bytes) {
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, controlMax), bytes);
        const __m128i marks =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, amp),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, lt), _mm_cmpeq_epi8(bytes, gt)));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, marks)));
    };
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned look = stopsIn(here);
    if (!preformatted) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const unsigned blanks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, blank)));
        const unsigned nextBlanks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, blank)));
        look |= blanks & (stopsIn(next) | nextBlanks);
    }
    return look;
}
#endif

}  // namespace

// What ReadTextRun would append for the bytes that follow straight in the source buffer is
// appended at once, at most room bytes: plain bytes as they are, and outside preformatted text
// each row of blanks and line ends (seen whole in the buffer) as one blank; inside, each line
// end (CR, LF, CR LF or LF CR) as one CR. It stops before any other byte NextChar must read
// (control characters, "&", "<", ">"). After a blank the blanks that follow go first.
void HtmlTokenizer::TakeTextBytes(std::size_t room, bool afterBlank) {
    if (pushback_ >= 0) return;
    const bool pre = InPreformatted;
    const unsigned char* p = pos_;
    const unsigned char* const end = end_;
    if (afterBlank) {
        while (p < end && IsBlankByte(*p))
            ++p;
        pos_ = p;
    }
    if (p == end || *p == '<' || *p == '&') return;  // mostly a blank between two tags
    char out[kMaxTextRun + 16];
    std::size_t n = 0;
    while (n < room) {
#if defined(__SSE2__)
        // Whole blocks of plain bytes (and single blanks between them) at once.
        while (room - n >= 16 && end - p > 16) {
            const unsigned look = BytesToLookAt(p, pre);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            const auto taken = static_cast<std::size_t>(look ? std::countr_zero(look) : 16);
            p += taken;
            n += taken;
            if (look) break;
        }
        if (n >= room) break;
#endif
        if (p == end) break;
        const unsigned char b = *p;
        if (IsPlainByte(b, pre)) {
            out[n++] = static_cast<char>(b);
            ++p;
        } else if (!pre && IsBlankByte(b)) {
            const unsigned char* q = p + 1;
            while (q < end && IsBlankByte(*q))
                ++q;
            if (q == end) break;  // more blanks may follow in the next piece of the source
            out[n++] = ' ';
            p = q;
        } else if (pre && (b == kCR || b == kLF)) {
            if (p + 1 == end) break;  // its partner may be in the next piece of the source
            out[n++] = static_cast<char>(kCR);
            p += p[1] == (b == kCR ? kLF : kCR) ? 2 : 1;
        } else {
            break;
        }
    }
    if (n > 0) TokenText.append(out, n);
    pos_ = p;
}

// The letters (and with hyphens, "-") of a tag or attribute name that follow straight in the
// source buffer are appended to name in upper case at once, up to the longest name kept; the
// letters past it are passed over as NextChar would.
void HtmlTokenizer::TakeNameBytes(std::string& name, bool hyphens) {
    if (pushback_ >= 0) return;
    const unsigned char* p = pos_;
    while (p < end_ && (IsUpperLetter(*p & 0xDF) || (hyphens && *p == '-')))
        ++p;
    const std::size_t kept = name.size();
    const std::size_t taken = std::min(static_cast<std::size_t>(p - pos_),
                                       kMaxNameLength - std::min(kept, kMaxNameLength));
    name.resize(kept + taken);
    for (std::size_t i = 0; i < taken; ++i)
        name[kept + i] = static_cast<char>(pos_[i] == '-' ? '-' : pos_[i] & 0xDF);
    pos_ = p;
}

// The bytes of a quoted attribute value that follow straight in the source buffer and need
// nothing of NextChar (no line end, TAB, control character, "&", "<" or the closing quote) are
// appended to value at once.
void HtmlTokenizer::TakeQuotedBytes(std::string& value, unsigned char quote) {
    if (pushback_ >= 0) return;
    const std::array<bool, 256>& stops = quote == '"' ? kDoubleQuotedStops : kSingleQuotedStops;
    const unsigned char* p = pos_;
    while (p < end_ && !stops[*p])
        ++p;
    value.append(reinterpret_cast<const char*>(pos_), static_cast<std::size_t>(p - pos_));
    pos_ = p;
}

// The start of a TEXTAREA or SCRIPT body symbol: end of input or a line end (read past);
// anything else answers false with text cleared.
bool HtmlTokenizer::ReadBodyEnd(std::string& text, int& symbol) {
    text.clear();
    if (CurrentChar == kEnd) {
        symbol = syEndOfInput;
        return true;
    }
    if (CurrentChar == kCR) {
        NextChar();
        symbol = syLineEnd;
        return true;
    }
    return false;
}

// A run of up to 100 characters of a TEXTAREA or SCRIPT body, up to a line end, the end of
// input, "<" and (when stopAtAmpersand) "&".
int HtmlTokenizer::ReadBodyRun(std::string& text, bool stopAtAmpersand) {
    while (text.size() < kMaxTextRun && CurrentChar != kCR && CurrentChar != kEnd &&
           CurrentChar != '<' && !(stopAtAmpersand && CurrentChar == '&')) {
        text += CurrentChar == kTab ? ' ' : static_cast<char>(CurrentChar);
        NextChar();
    }
    return syText;
}

int HtmlTokenizer::ReadTextAreaSymbol(std::string& text) {
    if (int symbol; ReadBodyEnd(text, symbol)) return symbol;
    if (CurrentChar == '<') {
        text = "<";
        NextChar();
        while (!EndsBareValue(CurrentChar)) {
            text += static_cast<char>(CurrentChar);
            NextChar();
        }
        return EqualsNoCase(text, "</textarea") ? syTextAreaEnd : syUnknownTag;
    }
    if (CurrentChar == '&') {
        ReadEntity(text);
        return syText;
    }
    return ReadBodyRun(text, true);
}

void HtmlTokenizer::ReadTextAreaContents(TextAreaSink& control) {
    std::string line, piece;
    int symbol;
    while ((symbol = ReadTextAreaSymbol(piece)) != syEndOfInput && symbol != syTextAreaEnd) {
        if (symbol == syLineEnd) {
            control.AddLine(std::move(line));
            line.clear();
        } else {
            line += piece;
        }
    }
    CurrentSymbol = symbol;
    while (CurrentChar != '>' && CurrentChar != kEnd)
        NextChar();
    if (CurrentChar == '>') NextChar();
    if (!line.empty()) control.AddLine(std::move(line));
    control.ResetValue();
}

int HtmlTokenizer::ReadScriptSymbol(std::string& text) {
    if (int symbol; ReadBodyEnd(text, symbol)) return symbol;
    if (CurrentChar == '<') {
        text = "<";
        NextChar();
        if (CurrentChar == '/') {
            text += '/';
            NextChar();
        }
        while (IsUpperLetter(UpperChar) && text.size() < 8) {
            text += static_cast<char>(CurrentChar);
            NextChar();
        }
        if (CurrentChar == '>') {
            text += '>';
            NextChar();
        }
        return EqualsNoCase(text, "</script>") ? syScriptEnd : syText;
    }
    return ReadBodyRun(text, false);
}

void HtmlTokenizer::ReadScriptContents(const TScriptEvent& onScript) {
    std::string piece;
    int symbol;
    if (!onScript) {
        while ((symbol = ReadScriptSymbol(piece)) != syEndOfInput && symbol != syScriptEnd) {
        }
        CurrentSymbol = symbol;
        return;
    }
    FlagScope inScript(InScript);
    const TAttribute* language = AttributeList.Find(saLanguage);
    std::string script;
    script.reserve(kScriptReserve);
    while ((symbol = ReadScriptSymbol(piece)) != syEndOfInput && symbol != syScriptEnd)
        script += symbol == syLineEnd ? std::string_view("\r\n") : std::string_view(piece);
    CurrentSymbol = symbol;
    onScript(language ? language->Text : std::string(), std::move(script));
}

}  // namespace htmldoc
