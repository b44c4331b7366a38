// Feeds arbitrary bytes to the HTML tokenizer: every symbol, the include directive path, and the
// TEXTAREA and SCRIPT content readers. The only error allowed is the parse error of an open
// comment at the end of the input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "htmldoc/tokenizer.h"

namespace {

struct NullTextArea : htmldoc::TextAreaSink {
    std::size_t bytes = 0;
    void AddLine(std::string line) override { bytes += line.size(); }
    void ResetValue() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    htmldoc::HtmlTokenizer t;
    // An include answers a little HTML of its own, so the include buffer path runs too.
    t.OnInclude = [](const std::string& command, std::vector<std::string> params) {
        return command.size() % 2 ? std::string() : "<B>" + std::to_string(params.size()) + "</B>";
    };
    t.SetSourceBuffer(input);
    try {
        t.Start();
        NullTextArea area;
        std::size_t guard = 0;
        while (t.CurrentSymbol != htmldoc::syEndOfInput && guard++ < 4 * size + 16) {
            switch (t.CurrentSymbol) {
                case htmldoc::syPre:
                    t.InPreformatted = true;
                    break;
                case htmldoc::syPreEnd:
                    t.InPreformatted = false;
                    break;
                case htmldoc::syTextArea:
                    t.ReadTextAreaContents(area);
                    break;
                case htmldoc::syScript:
                    t.ReadScriptContents([](const std::string&, std::string) {});
                    break;
                default:
                    break;
            }
            t.ReadSymbol();
        }
        if (t.CurrentSymbol != htmldoc::syEndOfInput) __builtin_trap();  // must make progress
    } catch (const htmldoc::EParseError&) {
    }
    return 0;
}
