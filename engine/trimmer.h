#pragma once
// The trimmer: for every enabled tag of the trim list, removes the whitespace right after the
// opening tag and right before the closing tag; everything else stays byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/key_table.h"

namespace engine {

class WhiteSpaceRules;

// One trimmer run over SourceText; returns the trimmed text and puts it, split into lines,
// into OutputLines. The elements that the page's rules keep whole are passed over.
std::string TrimAroundTags(const WhiteSpaceRules& rules);

// Longest tag of a trim list line (the characters after the flag).
inline constexpr std::size_t kMaxTrimTag = 100;

// The enabled tags of TrimTagList: each line is a flag character and the tag ("1<TD>"); a flag
// of 0 is off, any other digit on.
std::vector<std::string> EnabledTrimTags();

// The enabled tags of a trimmer run, found by their key in constant time.
class TrimTags {
  public:
    explicit TrimTags(const std::vector<std::string>& enabled);

    // 0 when key is none of the enabled tags, 1 for an opening tag, 2 for a closing tag
    // ("</TD>").
    int IsTrimTag(std::string_view key) const { return IsTrimTag(key, KeyHash(key)); }
    // The same with KeyHash(key) at hand.
    int IsTrimTag(std::string_view key, std::uint64_t hash) const {
        const int* kind = kinds_.Find(key, hash);
        return kind != nullptr ? *kind : 0;
    }

    bool empty() const { return kinds_.size() == 0; }
    // The length of the longest enabled tag.
    std::size_t Longest() const { return longest_; }

  private:
    KeyTable<int> kinds_;
    std::size_t longest_ = 0;
};

}  // namespace engine
