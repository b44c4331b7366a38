/*
 * Keeps the style's tag table in Data() and numbers generated comments. Each counting slot holds a
 * Counter and a ";"-separated CounterStack. NextStartCounter raises the counter and pushes it,
 * PopEndCounter takes the last number back off, and ResetTagCounters returns both to DefaultTag's
 * values.
 */
#include "engine/tag_rules.h"

#include <algorithm>

#include "engine/text_routines.h"

namespace engine {

namespace {

constexpr std::size_t kCounterWidth = 10;

bool IsKeyChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '<' ||
           c == '/' || c == '%';
}

// Only records whose Index names a slot 1..kTagSlots can count; any other Index, such as
// DefaultTag's, gives empty numbers.
bool Counts(const TagRecord& record) {
    if (record.Index <= 0 || record.Index > kTagSlots) return false;
    return Data().TagTable[record.Index].EnableCounter;
}

}  // namespace

std::string CutText(std::string_view text, std::size_t maxLength) {
    return std::string(text.substr(0, maxLength));
}

void ClearTagTable() {
    EngineData& d = Data();
    d.DefaultTag = TagRecord{};
    for (int i = 1; i <= kTagSlots; ++i)
        d.TagTable[i] = d.DefaultTag;
    d.NoFormatPairs = kNoFormatPairs;
}

int UsedTagCount(const TagTableData& table) {
    return std::clamp(table.TagCount, 0, kTagSlots);
}

std::string TagKey(std::string_view text) {
    if (text.starts_with("<!--~")) return "<!--~";
    if (text.starts_with("<!--")) return "<!--";
    if (text.starts_with("<%")) return "<%";
    std::size_t n = 0;
    while (n < text.size() && IsKeyChar(static_cast<unsigned char>(text[n])))
        ++n;
    std::string key;
    key.reserve(n + 1);
    key.assign(text.substr(0, n));
    for (char& ch : key)
        ch = AsciiUpper(ch);
    // A trailing ">" is added only when a non-key character follows. "<table border=1>" reads
    // "<table" (n = 6) and gives "<TABLE>", but "<br" alone gives "<BR".
    if (n < text.size()) key += '>';
    return key;
}

void ResetTagCounters() {
    EngineData& d = Data();
    for (int i = 1, n = UsedTagCount(d.TagTable); i <= n; ++i) {
        d.TagTable[i].Counter = d.DefaultTag.Counter;
        d.TagTable[i].CounterStack = d.DefaultTag.CounterStack;
    }
}

void PushCounter(int number, std::string& stack) {
    stack += ';';
    stack += std::to_string(number);
}

std::string PopLastCounter(std::string& stack, bool pop) {
    if (stack.empty()) return {};
    const std::size_t semi = stack.rfind(';');
    // A stack without ";" is returned whole and left as it is, even when pop is true.
    if (semi == std::string::npos) return stack.substr(0, kCounterWidth);
    std::string result = stack.substr(semi + 1, kCounterWidth);
    if (pop) stack.erase(semi, kCounterWidth);  // the ";" and the 9 characters after it
    return result;
}

std::string NextStartCounter(TagRecord& record) {
    if (!Counts(record)) return {};
    TagRecord& slot = Data().TagTable[record.Index];
    ++slot.Counter;
    // The caller's record keeps the number it was given; the slot's counter may rise further
    // before the end comment.
    record.Counter = slot.Counter;
    PushCounter(slot.Counter, slot.CounterStack);
    return std::to_string(slot.Counter);
}

std::string PopEndCounter(const TagRecord& record) {
    if (!Counts(record)) return {};
    return PopLastCounter(Data().TagTable[record.Index].CounterStack, true);
}

int FindNoFormatPair(std::string_view key) {
    const EngineData& d = Data();
    // Pair 0 is never compared, so an answer of 0 can only mean that no pair matched.
    for (int i = 1; i < kPairCount; ++i) {
        if (d.NoFormatPairs[static_cast<std::size_t>(i)].open == key) return i;
    }
    return 0;
}

}  // namespace engine
