#pragma once
// The style's tag rules: the table, tag keys and the numbering of generated comments (a tag's
// rule is found by TagRuleIndex, tag_rule_index.h).

#include <string>
#include <string_view>

#include "engine/engine_data.h"

namespace engine {

// Cuts a short text of a tag rule to its stored maximum length.
std::string CutText(std::string_view text, std::size_t maxLength);

// DefaultTag to its defaults, all 100 slots to DefaultTag, the eight no-format pairs written.
// TagCount is left to the caller.
void ClearTagTable();

// Number of rules in use: TagCount kept within 0..kTagSlots.
int UsedTagCount(const TagTableData& table);

// Counter and CounterStack of slots 1..TagCount back to DefaultTag's.
void ResetTagCounters();

// Number of a start comment (empty when the rule does not count).
std::string NextStartCounter(TagRecord& record);
// Number of an end comment (empty when the rule does not count or none is open).
std::string PopEndCounter(const TagRecord& record);

void PushCounter(int number, std::string& stack);
std::string PopLastCounter(std::string& stack, bool pop = true);

// Normalised key of the tag that begins the text ("<table border=1>" gives "<TABLE>").
std::string TagKey(std::string_view text);

// Number 1..8 of the no-format pair whose opening equals the key, 0 when none.
int FindNoFormatPair(std::string_view key);

}  // namespace engine
