#include "engine/trimmer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/engine_data.h"
#include "engine/key_table.h"
#include "engine/line_files.h"
#include "engine/line_output.h"
#include "engine/raw_blocks.h"
#include "engine/tag_rules.h"
#include "engine/text_routines.h"
#include "engine/white_space_rules.h"

namespace engine {

namespace {

void DropTrailingWhitespace(std::string& text) {
    std::size_t n = text.size();
    while (n > 0 && IsBlankChar(text[n - 1]))
        --n;
    text.resize(n);
}

class TrimRun {
  public:
    explicit TrimRun(const WhiteSpaceRules& rules)
        : d_(Data()),
          src_(d_.SourceText),
          trimTags_(EnabledTrimTags()),
          kept_(rules.Empty() ? nullptr : &rules) {}

    std::string Run() {
        ShowRunStatus("Trimming: " + d_.CurrentFile);
        const std::size_t n = src_.size();
        d_.SourceLength = static_cast<std::int64_t>(n);
        InitProgressBar(0, ProgressValue(n));
        std::string result;
        result.reserve(n);
        std::size_t p = 0;
        std::size_t lastStep = 0;
        while (p < n) {
            if (p / 1000 != lastStep) {
                lastStep = p / 1000;
                SetProgressPos(0, ProgressValue(lastStep * 1000));
                PumpMessages();
            }
            if (src_[p] != '<') {
                const void* lt = std::memchr(src_.data() + p, '<', n - p);
                const std::size_t q =
                    lt == nullptr
                        ? n
                        : static_cast<std::size_t>(static_cast<const char*>(lt) - src_.data());
                result.append(src_, p, q - p);
                p = q;
                continue;
            }
            p = TakeTag(p, result);
        }
        SetProgressPos(0, ProgressValue(p));
        SetProgressPos(0, 0);
        SplitLinesInto(result, d_.OutputLines);
        // The caller shows "Trimmed and saved: " once the result really is saved.
        return result;
    }

  private:
    // Kind of the tag at p: its key can only match an entry when it is no longer than the
    // longest entry, so a long run of "<" never makes the scan quadratic. A tag whose name goes
    // on past its key ("<td)>") is another one.
    int KindAt(std::size_t p) {
        const std::size_t longest = trimTags_.Longest();
        const std::string_view head = std::string_view(src_).substr(p, longest + 1);
        const std::string_view key = keyBuffer_.KeyOf(head);
        if (key.size() > longest) return 0;
        const int kind = trimTags_.IsTrimTag(key, keyBuffer_.Hash());
        if (kind == 0 || TagNameGoesOn(src_, p, key)) return 0;
        return kind;
    }

    // A tag that is trimmed around, or any other tag copied whole: a tag inside another one's
    // quoted value ("<a title='x </td>'>") is part of that value and is never trimmed around.
    // A comment, script, PRE or other block whose content counts as written is copied whole
    // too. A "<" that starts no tag is text.
    std::size_t TakeTag(std::size_t p, std::string& result) {
        const int kind = trimTags_.empty() ? 0 : KindAt(p);
        if (kind == 0 && !StartsTagAt(src_, p)) {
            result += '<';
            return p + 1;
        }
        bool unclosedPre = false;
        const std::size_t cellEnd = std::min(cellEnds_[0].At(src_, p), cellEnds_[1].At(src_, p));
        if (const std::size_t end = RawBlockEnd(src_, p, cellEnd, unclosedPre, kept_); end != 0) {
            result.append(src_, p, end - p);
            // The blanks at the end of a PRE that the cell's end closes are the PRE's own.
            keepBlanks_ = unclosedPre;
            return end;
        }
        const std::string_view raw = RawTagAt(src_, p);
        if (kind == 2 && !keepBlanks_) DropTrailingWhitespace(result);
        keepBlanks_ = false;
        result.append(raw);
        p += raw.size();
        if (kind == 1) {
            while (p < src_.size() && IsBlankChar(src_[p]))
                ++p;
        }
        return p;
    }

    EngineData& d_;
    const std::string& src_;
    const TrimTags trimTags_;
    KeyBuffer keyBuffer_;
    bool keepBlanks_ = false;  // the text before the next tag ends a PRE
    // The elements whose whitespace the page's stylesheets make significant, copied whole.
    const WhiteSpaceRules* const kept_;
    // The next tag of a name at or after the tag in hand, looked for again only once passed (so
    // that the page is read once for it).
    struct NextTag {
        std::string_view name;
        std::size_t at = 0;
        bool known = false;

        std::size_t At(std::string_view text, std::size_t p) {
            if (!known || (at != std::string_view::npos && at < p)) {
                at = NextNamedTag(text, name, p);
                known = true;
            }
            return at;
        }
    };
    // The next "</TD" and "</TH", which close a PRE left open in their cell.
    std::array<NextTag, 2> cellEnds_{{{"</TD"}, {"</TH"}}};
};

}  // namespace

std::vector<std::string> EnabledTrimTags() {
    std::vector<std::string> enabled;
    for (const std::string& line : Data().TrimTagList) {
        if (line.empty()) continue;
        const char flag = line[0];
        if (flag < '1' || flag > '9') continue;  // "0" is off; anything but a digit reads as 0
        std::string tag = line.substr(1, kMaxTrimTag);
        if (!tag.empty()) enabled.push_back(std::move(tag));
    }
    return enabled;
}

TrimTags::TrimTags(const std::vector<std::string>& enabled) {
    for (const std::string& tag : enabled) {
        kinds_[tag] = tag.size() > 1 && tag[1] == '/' ? 2 : 1;
        longest_ = std::max(longest_, tag.size());
    }
}

std::string TrimAroundTags(const WhiteSpaceRules& rules) {
    EngineData& d = Data();
    if (d.SourceText.empty()) {
        d.OutputLines.clear();
        return {};
    }
    return TrimRun(rules).Run();
}

}  // namespace engine
