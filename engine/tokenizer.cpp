#include "engine/tokenizer.h"

#include <algorithm>

#include "engine/engine_data.h"
#include "engine/line_files.h"
#include "engine/tokenizer_run.h"
#include "platform/file_lock.h"

namespace engine {

namespace {

bool IsBlockKey(std::string_view key) {
    return std::find(kBlockTags.begin(), kBlockTags.end(), key) != kBlockTags.end();
}

}  // namespace

std::string TidyTagText(std::string_view tag) {
    std::string s;
    const std::size_t open = FoldOutsideValues(tag, s);
    std::size_t first = 0;
    while (first < s.size() && (s[first] == ' ' || s[first] == '<'))
        ++first;
    std::string out = "<";
    if (open != std::string::npos) {
        // A value still open where the tag ends (with the page: no quote closes it): its text
        // stays as it is, and no ">" is made up behind it.
        out.append(s, first, std::string::npos);
        return out;
    }
    std::size_t last = s.size();
    while (last > first && (s[last - 1] == ' ' || s[last - 1] == '>'))
        --last;
    out.append(s, first, last - first);
    out += '>';
    if (!s.empty() && s.back() == ' ') out += ' ';
    return out;
}

void ParseSource(const WhiteSpaceRules& rules) {
    Tokenizer(rules).Run();
}

bool IsParsedMarker(std::size_t i) {
    const std::vector<bool>& flags = Data().ParsedIsMarker;
    return i < flags.size() && flags[i];
}

std::optional<LineRange> NoFormatBlockLines(std::string_view marker) {
    const EngineData& d = Data();
    const std::size_t number = MarkerNumber(marker);
    const std::vector<std::size_t>& rows = d.NoFormatMarkerRows;
    if (number == 0 || number > rows.size()) return std::nullopt;
    const std::size_t row = rows[number - 1];
    if (row >= d.NoFormatBlocks.size() || d.NoFormatBlocks[row] != marker) return std::nullopt;
    const std::size_t next = number < rows.size() ? rows[number] : d.NoFormatBlocks.size();
    return d.NoFormatBlocks.Rows(row + 1, next);
}

bool IsBlockTag(std::string_view tag) {
    // As a run reads the tag: one whose name goes on past its key ("<td)>") is none that HTML
    // knows.
    const std::string key = TagKey(tag);
    return IsBlockKey(key) && !TagNameGoesOn(tag, 0, key);
}

bool SaveWorkFiles() {
    const EngineData& d = Data();
    if (d.ProgramDir.empty()) return false;
    const platform::FileLock turn = platform::FileLock::OnLockFile(d.ProgramDir + kWorkLockName);
    const bool parsed = SaveLinesToFile(d.ProgramDir + "0tmp_htm.htm", d.ParsedLines, false);
    const bool blocks = SaveLinesToFile(d.ProgramDir + "0tmp_nftags.htm", d.NoFormatBlocks, false);
    return parsed && blocks;
}

}  // namespace engine
