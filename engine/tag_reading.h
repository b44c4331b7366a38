#pragma once
// How HTML reads the inside of a tag, character by character, to tell which quote opens an
// attribute value: one right after the "=" that follows an attribute's name (blanks between).
// A quote in the tag's name ("<p=">"), one that begins a name ("<p ="x">") or one inside a value
// without quotes ("<p a=b"c">") is an ordinary character, and the first ">" outside a value ends
// the tag. A declaration or a "</" without a name ("<!DOCTYPE ...>", "</ x>") holds no values:
// its first ">" ends it. Server code and processing instructions ("<%...", "<?...") keep the
// older, looser rule: any quote after an "=" opens a value.

#include <array>
#include <cstdint>

namespace engine {

class TagReading {
  public:
    // Reading starts with the character after the "<".
    TagReading() = default;

    // Whether the quote c opens a value here.
    bool OpensValue(char c) const {
        return (c == '"' || c == '\'') && (state_ == kBeforeValue || state_ == kLooseValue);
    }
    // Whether the reading is in the tag's name (or has not got to it yet).
    bool InName() const { return state_ <= kName; }

    // Reads c: any character outside a quoted value but the ">" that ends the tag.
    void Read(char c) { state_ = kNext[state_][kClassOf[static_cast<unsigned char>(c)]]; }
    // Reads a run of characters that are none of blank, control character, "/", "=" or quote.
    void ReadOthers() { state_ = kNext[state_][kOther]; }
    // The value that OpensValue told of is closed by its quote.
    void CloseValue() { state_ = state_ == kLooseValue ? kLoose : kBeforeName; }

  private:
    enum State : std::uint8_t {
        kOpen,         // right after "<"
        kEndOpen,      // right after "</"
        kName,         // in the tag's name
        kBogus,        // a declaration: no values
        kBeforeName,   // before an attribute's name
        kAttrName,     // in it
        kAfterName,    // blanks after it
        kBeforeValue,  // after its "="
        kUnquoted,     // in a value without quotes
        kLoose,        // server code or a processing instruction
        kLooseValue,   // the same after an "="
        kStates
    };
    enum Class : std::uint8_t { kOther, kBlank, kSlash, kEquals, kQuote, kLetter, kLooseMark };

    static constexpr std::array<std::uint8_t, 256> kClassOf = [] {
        std::array<std::uint8_t, 256> t{};
        for (int c = 'a'; c <= 'z'; ++c) {
            t[static_cast<std::size_t>(c)] = kLetter;
            t[static_cast<std::size_t>(c - 32)] = kLetter;
        }
        for (const char c : {' ', '\t', '\n', '\r', '\f'})
            t[static_cast<unsigned char>(c)] = kBlank;
        t['/'] = kSlash;
        t['='] = kEquals;
        t['"'] = t['\''] = kQuote;
        t['?'] = t['%'] = kLooseMark;
        return t;
    }();

    // kNext[state][class]; columns: other, blank, "/", "=", quote, letter, "?" or "%".
    static constexpr std::uint8_t kNext[kStates][7] = {
        /* kOpen */ {kBogus, kBogus, kEndOpen, kBogus, kBogus, kName, kLoose},
        /* kEndOpen */ {kBogus, kBogus, kBogus, kBogus, kBogus, kName, kBogus},
        /* kName */ {kName, kBeforeName, kBeforeName, kName, kName, kName, kName},
        /* kBogus */ {kBogus, kBogus, kBogus, kBogus, kBogus, kBogus, kBogus},
        /* kBeforeName */
        {kAttrName, kBeforeName, kBeforeName, kAttrName, kAttrName, kAttrName, kAttrName},
        /* kAttrName */
        {kAttrName, kAfterName, kBeforeName, kBeforeValue, kAttrName, kAttrName, kAttrName},
        /* kAfterName */
        {kAttrName, kAfterName, kBeforeName, kBeforeValue, kAttrName, kAttrName, kAttrName},
        /* kBeforeValue */
        {kUnquoted, kBeforeValue, kUnquoted, kUnquoted, kUnquoted, kUnquoted, kUnquoted},
        /* kUnquoted */
        {kUnquoted, kBeforeName, kUnquoted, kUnquoted, kUnquoted, kUnquoted, kUnquoted},
        /* kLoose */ {kLoose, kLoose, kLoose, kLooseValue, kLoose, kLoose, kLoose},
        /* kLooseValue */
        {kLoose, kLooseValue, kLoose, kLooseValue, kLoose, kLoose, kLoose},
    };

    std::uint8_t state_ = kOpen;
};

}  // namespace engine
