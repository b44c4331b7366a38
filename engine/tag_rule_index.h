#pragma once
// Finding a tag's rule by its key: every key that finds a rule is stored with the rule's slot
// and direction, so a lookup takes constant time however many rules the style or tags the page
// has. The formatter looks its tags up here.

#include <string_view>
#include <utility>

#include "engine/engine_data.h"
#include "engine/key_table.h"

namespace engine {

// The rule a key finds: its slot (0 when no rule matches) and its direction (1 opening,
// -1 closing).
using TagRuleHit = std::pair<int, int>;

class TagRuleIndex {
  public:
    // Built from slots 1..TagCount of the table as they are now.
    explicit TagRuleIndex(const TagTableData& table);

    // The rule of the tag that begins the line is copied into record (DefaultTag when no rule
    // matches); 1 opening, -1 closing.
    int LookupTagRule(TagRecord& record, std::string_view line) const;
    // The slot and direction of that rule.
    TagRuleHit Find(std::string_view line) const;
    // The hit of the line's key, given what Keys() holds for it (nullptr when nothing):
    // without a rule, a line whose second character is "/" closes and any other opens.
    static TagRuleHit HitOf(const TagRuleHit* stored, std::string_view line) {
        if (stored != nullptr) return *stored;
        return {0, line.size() > 1 && line[1] == '/' ? -1 : 1};
    }

    const KeyTable<TagRuleHit>& Keys() const { return keys_; }

  private:
    void AddKeys(std::string_view text, int slot, int direction);

    const TagTableData& table_;
    KeyTable<TagRuleHit> keys_;
};

}  // namespace engine
