#pragma once
// Finding a tag's rule by its key: every key that finds a rule is stored with the rule's slot
// and direction, so a lookup takes constant time however many rules the style or tags the page
// has. The formatter looks its tags up here; the rule of a slot is TagTable's record there,
// DefaultTag's for slot 0.

#include <string_view>

#include "engine/engine_data.h"
#include "engine/key_table.h"

namespace engine {

// The rule a key finds.
struct TagRuleHit {
    int slot = 0;       // 0 when no rule matches (the default rule applies)
    int direction = 0;  // 1 opening, -1 closing
};

class TagRuleIndex {
  public:
    // Built from slots 1..TagCount of the table as they are now.
    explicit TagRuleIndex(const TagTableData& table);
    TagRuleIndex(const TagRuleIndex&) = delete;
    TagRuleIndex& operator=(const TagRuleIndex&) = delete;

    // The rule of the tag that begins the line, whose key the buffer has just read
    // (key.KeyOf(line)): without a rule, a line whose second character is "/" closes and any
    // other opens. Keys met again are found in a small memory in front of the index.
    [[gnu::always_inline]] TagRuleHit Find(const KeyBuffer& key, std::string_view line) const {
        if (const TagRuleHit* stored = recent_.Find(key)) return *stored;
        return {0, line.size() > 1 && line[1] == '/' ? -1 : 1};
    }
    // The same for a line alone.
    TagRuleHit Find(std::string_view line) const;

  private:
    void AddKeys(std::string_view text, int slot, int direction);

    KeyTable<TagRuleHit> keys_;
    mutable KeyLookup<TagRuleHit> recent_{keys_};  // used once keys_ is built
};

}  // namespace engine
