#pragma once
// The trimmer: for every enabled tag of the trim list, removes the whitespace right after the
// opening tag and right before the closing tag; everything else stays byte for byte.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One trimmer run over SourceText; returns the trimmed text and puts it, split into lines,
// into OutputLines.
std::string TrimAroundTags();

// Longest tag of a trim list line (the characters after the flag).
inline constexpr std::size_t kMaxTrimTag = 100;

// The enabled tags of TrimTagList: each line is a flag character and the tag ("1<TD>"); a flag
// of 0 is off, any other digit on.
std::vector<std::string> EnabledTrimTags();

// 0 when key is none of the enabled tags, 1 for an opening tag, 2 for a closing tag ("</TD>").
int IsTrimTag(const std::vector<std::string>& enabled, std::string_view key);

}  // namespace engine
