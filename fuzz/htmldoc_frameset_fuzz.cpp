// Feeds arbitrary bytes to the frameset parser: the frameset test and the reading of nested
// FRAMESET and FRAME tags into a tree that only counts what it is given. Nothing may escape.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "htmldoc/frameset_parser.h"

namespace {

struct CountingSet : htmldoc::FramesetBuilder {
    int items = 0;
    int completed = 0;
    void ApplyAttributes(const htmldoc::TAttributeList& attributes) override {
        items += static_cast<int>(attributes.size());
    }
    FramesetBuilder& NewChildSet() override {
        ++items;
        return *this;
    }
    void NewFrame(const htmldoc::TAttributeList*, const std::string&,
                  const htmldoc::DocumentInfo&) override {
        ++items;
    }
    void CompleteFrameset(const htmldoc::DocumentInfo&) override { ++completed; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    htmldoc::FrameSource source;
    source.Kind = htmldoc::skMemoryBlock;
    source.Buffer = std::string_view(reinterpret_cast<const char*>(data), size);
    if (!htmldoc::HoldsFrameset(source, nullptr)) return 0;
    CountingSet set;
    htmldoc::DocumentInfo info;
    htmldoc::ReadFrameset(set, source, "page.htm", htmldoc::FramesetHandlers(), info);
    return 0;
}
