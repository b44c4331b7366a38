#pragma once
// The quoted attribute values of a page, read without the engine: what formatting,
// compressing and trimming must hand on byte for byte. Used by the tests and the fuzz target.

#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

// The text with every line end as LF, without those at its very end (a page gets one after its
// last line).
inline std::string WithLfLineEnds(std::string_view text) {
    std::string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lf += text[i];
        } else if (i + 1 == text.size() || text[i + 1] != '\n') {
            lf += '\n';
        }
    }
    while (!lf.empty() && lf.back() == '\n')
        lf.pop_back();
    return lf;
}

// Whether the character after a "<" makes it the start of a tag.
inline bool StartsTagWithChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?' ||
           c == '%';
}

// The quoted values of every tag of the text, in order, read as the tokenizer reads them: a
// tag runs from a "<" that starts one through the next ">" outside its values, and in it a quote
// whose last character before (blanks, TABs and line ends aside, the characters of a value too)
// is an "=" opens a value, which runs through the same quote (to the end of the text when none
// closes it). Every line
// end in them reads as LF; the line ends at the end of the text are left out (a page gets one
// after its last line, even inside a value left open there).
inline std::vector<std::string> QuotedValues(std::string_view text) {
    const std::string lf = WithLfLineEnds(text);
    std::vector<std::string> values;
    for (std::size_t i = lf.find('<'); i != std::string::npos; i = lf.find('<', i + 1)) {
        if (i + 1 >= lf.size() || !StartsTagWithChar(lf[i + 1])) continue;
        char lastSeen = '<';
        for (++i; i < lf.size() && lf[i] != '>'; ++i) {
            const char c = lf[i];
            if ((c == '"' || c == '\'') && lastSeen == '=') {
                const std::size_t end = lf.find(c, i + 1);
                values.push_back(lf.substr(i, end == std::string::npos ? end : end + 1 - i));
                if (end == std::string::npos) {
                    i = lf.size();
                    break;
                }
                i = end;
            }
            if (c != ' ' && c != '\t' && c != '\n') lastSeen = c;
        }
        if (i >= lf.size()) break;
    }
    return values;
}

// The first value that differs, for a failure message.
inline std::string FirstDifference(const std::vector<std::string>& before,
                                   const std::vector<std::string>& after) {
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i])
            return "value " + std::to_string(i) + ": [" + before[i] + "] became [" + after[i] + "]";
    }
    return std::to_string(before.size()) + " values became " + std::to_string(after.size());
}

}  // namespace engine::testing
