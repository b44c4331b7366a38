#include "engine/tag_rule_index.h"

#include "engine/tag_rules.h"  // UsedTagCount

namespace engine {

// The keys that find a rule are those that a rule's opening or closing begins with (a key cut
// off by the end of the text matches any rule text that starts with it): lower slots first and
// a slot's opening before its closing, the first to claim a key keeps it. Any other key finds
// no rule, so the table holds the style's keys alone, whatever tags the page holds.
TagRuleIndex::TagRuleIndex(const TagTableData& table) {
    for (int i = 1, n = UsedTagCount(table); i <= n; ++i) {
        AddKeys(table[i].TagOpen, i, 1);
        AddKeys(table[i].TagClose, i, -1);
    }
}

void TagRuleIndex::AddKeys(std::string_view text, int slot, int direction) {
    for (std::size_t k = 0; k <= text.size(); ++k) {
        TagRuleHit& hit = keys_[text.substr(0, k)];
        if (hit.slot == 0) hit = {slot, direction};
    }
}

TagRuleHit TagRuleIndex::Find(std::string_view line) const {
    KeyBuffer key;
    key.KeyOf(line);
    return Find(key, line);
}

}  // namespace engine
