#pragma once
// Adds a tag rule to the current tag table (tests and benchmarks build their styles with it).

#include <string>

#include "engine/engine_data.h"

namespace engine::testing {

// Appends a rule to the tag table and returns its slot.
inline TagRecord& AppendRule(const std::string& open, const std::string& close) {
    TagTableData& t = Data().TagTable;
    ++t.TagCount;
    TagRecord& r = t[t.TagCount];
    r = Data().DefaultTag;
    r.SectionName = open;
    r.TagOpen = open;
    r.TagClose = close;
    r.Index = t.TagCount;
    return r;
}

}  // namespace engine::testing
