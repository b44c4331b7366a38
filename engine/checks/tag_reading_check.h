#pragma once
// The tokenizer's two readings of a tag held to each other: only the tests and the fuzz target
// link these (library engine_checks), never the programs.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// How a run reads the tag that starts at pos of a page (a "<" that starts one), for checking
// that its two readings agree: the fast one, from the masks of the tag's first sixteen
// characters, and the long one, character by character (where fewer are left).
struct TagReadingResult {
    std::size_t length = 0;  // characters of the page the tag takes
    std::string text;        // the tag as it stands on its line (name cased, blanks folded)
    std::string key;         // its key
    bool blockTag = false;   // no blank is kept after it
    bool htmlBlock = false;  // HTML lays it out as a block
    int pair = 0;            // the no-format block it opens
    int inlineSlot = 0;      // the as-text rule it has
    // A character a quote outside the tag's values: "1" it opens a value, "0" it does not; the
    // fast reading answers "?" where the characters before the quote do not tell (the run then
    // reads the tag the long way) and reads no further.
    std::string quotes;
};
// The tag read the fast way (which needs sixteen characters from pos) or the long way, with the
// loaded style and the tag case given; an empty result where pos starts no tag (StartsTagAt)
// or too few characters are left for the fast way.
TagReadingResult ReadTagForCheck(const std::string& page, std::size_t pos, bool fast, int tagCase);
// The same for the tags at each of the positions.
std::vector<TagReadingResult> ReadTagsForCheck(const std::string& page,
                                               const std::vector<std::size_t>& positions, bool fast,
                                               int tagCase);
// Whether the two readings agree (the quotes up to the first "?" of the fast one).
bool SameReading(const TagReadingResult& fast, const TagReadingResult& slow);

}  // namespace engine
