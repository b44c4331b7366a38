/*
 * Reads tags at given positions of a page through the tokenizer, either the fast way or byte by
 * byte, and gathers each reading into a TagReadingResult so the two can be compared.
 * ReadTagsForCheck builds one Tokenizer with empty whitespace rules and calls StartReadingTags
 * once, which sets the tag case and builds the key index. Only then does it call ReadTagAt for
 * each position. SameReading holds a fast result against a slow one.
 */
#include "engine/checks/tag_reading_check.h"

#include <algorithm>

#include "engine/tokenizer_run.h"

namespace engine {

namespace {

void Tokenizer::StartReadingTags(int tagCase) {
    tagCase_ = tagCase;
    BuildKeyIndex();
}

TagReadingResult Tokenizer::ReadTagAt(std::size_t p, bool fast) {
    TagReadingResult result;
    const PlainTag plain = ReadKeyOfTag(p, fast);
    result.key = keyBuffer_.Key();
    const KeyInfo info = InfoOfTagAt(p);
    result.blockTag = info.blockTag;
    result.htmlBlock = info.htmlBlock;
    result.pair = info.pair;
    result.inlineSlot = info.inlineSlot;
    LineList list;
    // Either reading fills list, and the same tidying then makes its text, so the two texts can
    // differ only where the readings do.
    const TagRead read = fast ? ReadTag(p, plain, list) : ReadTagByBytes(p, 0, list);
    TidyTag(list, 0, read.tidy, false);
    result.length = read.length;
    result.text = list.Text();
    result.quotes = fast ? QuotesAsMasksRead(p, read.length) : QuotesAsBytesRead(p);
    return result;
}

std::string Tokenizer::QuotesAsMasksRead(std::size_t p, std::size_t length) const {
    std::string quotes;
    char open = 0;
    for (std::size_t at = p + 1; at < p + length; ++at) {
        const char c = src_[at];
        if (c != '"' && c != '\'') continue;
        if (open != 0) {
            if (c == open) open = 0;
            continue;
        }
        // Quotes inside an open value are passed over until the same quote closes it; for any
        // other quote, a negative answer records '?' and ends the walk, otherwise the digit '0' +
        // opens is recorded and a positive answer opens a value.
        const int opens = QuoteOpensValue(p, at);
        quotes += opens < 0 ? '?' : static_cast<char>('0' + opens);
        if (opens < 0) break;
        if (opens > 0) open = c;
    }
    return quotes;
}

// The walk ends at the first '>' outside a value or at the page end; a quote that opens a value
// jumps to its matching quote, and a value never closed ends the walk.
std::string Tokenizer::QuotesAsBytesRead(std::size_t p) const {
    std::string quotes;
    TagReading reading;
    for (std::size_t i = p + 1; i < n_ && src_[i] != '>'; ++i) {
        const char c = src_[i];
        if (c == '"' || c == '\'') quotes += reading.OpensValue(c) ? '1' : '0';
        if (!reading.OpensValue(c)) {
            reading.Read(c);
            continue;
        }
        const std::size_t close = src_.find(c, i + 1);
        if (close == std::string::npos) break;
        i = close;
        reading.CloseValue();
    }
    return quotes;
}

}  // namespace

std::vector<TagReadingResult> ReadTagsForCheck(const std::string& page,
                                               const std::vector<std::size_t>& positions, bool fast,
                                               int tagCase) {
    const WhiteSpaceRules noRules;
    Tokenizer tokenizer(page, noRules);
    tokenizer.StartReadingTags(tagCase);
    std::vector<TagReadingResult> results(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::size_t pos = positions[i];
        // A position that starts no tag, or that has fewer than sixteen characters left for the
        // fast way, keeps the default result.
        if (StartsTagAt(page, pos) && (!fast || pos + 16 <= page.size()))
            results[i] = tokenizer.ReadTagAt(pos, fast);
    }
    return results;
}

TagReadingResult ReadTagForCheck(const std::string& page, std::size_t pos, bool fast, int tagCase) {
    return ReadTagsForCheck(page, {pos}, fast, tagCase).front();
}

bool SameReading(const TagReadingResult& fast, const TagReadingResult& slow) {
    // told counts the fast quotes before its first '?', or all of them: fast "10?" and slow "101"
    // give told 2, and both start with "10", so they agree.
    const std::size_t told = std::min(fast.quotes.find('?'), fast.quotes.size());
    return fast.length == slow.length && fast.text == slow.text && fast.key == slow.key &&
           fast.blockTag == slow.blockTag && fast.htmlBlock == slow.htmlBlock &&
           fast.pair == slow.pair && fast.inlineSlot == slow.inlineSlot &&
           fast.quotes.compare(0, told, slow.quotes, 0, told) == 0;
}

}  // namespace engine
