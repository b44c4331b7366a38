#include "engine/line_files.h"

#include <algorithm>
#include <cstring>

#include "platform/file_system.h"

namespace engine {

namespace {

// Copies the line and the line end to w; answers where the copy ended.
char* CopyLine(char* w, std::string_view line, std::string_view lineEnd) {
    if (!line.empty()) std::memcpy(w, line.data(), line.size());
    w += line.size();
    std::memcpy(w, lineEnd.data(), lineEnd.size());
    return w + lineEnd.size();
}

template <typename List>
std::string JoinAll(const List& lines, std::string_view lineEnd) {
    std::size_t size = 0;
    for (const std::string_view line : lines)
        size += line.size() + lineEnd.size();
    std::string text(size, '\0');
    char* w = text.data();
    for (const std::string_view line : lines)
        w = CopyLine(w, line, lineEnd);
    return text;
}

template <typename List>
bool SaveAll(const std::string& path, const List& lines, platform::WriteOptions options,
             std::string_view lineEnd) {
    // The lines go out in pieces of a few hundred kilobytes, never joined as a whole; a line
    // longer than a piece goes out on its own.
    constexpr std::size_t kPiece = 256 * 1024;
    std::size_t size = 0;
    for (const std::string_view line : lines)
        size += line.size() + lineEnd.size();
    // A small file takes a piece of its own size.
    const std::size_t capacity = std::min(kPiece, size);
    const auto pieces = [&](const platform::PieceWriter& write) {
        std::string piece(capacity, '\0');
        std::size_t used = 0;
        const auto flush = [&] {
            const bool written = write(std::string_view(piece.data(), used));
            used = 0;
            return written;
        };
        for (const std::string_view line : lines) {
            const std::size_t length = line.size() + lineEnd.size();
            if (length > capacity - used && used > 0 && !flush()) return false;
            if (length > capacity) {
                if (!write(line) || !write(lineEnd)) return false;
                continue;
            }
            used = static_cast<std::size_t>(CopyLine(piece.data() + used, line, lineEnd) -
                                            piece.data());
        }
        return flush();
    };
    options.size = size;
    return platform::WriteFileAtomic(path, pieces, options);
}

// Calls add(line) for each line of text, split at CR LF, CR or LF.
template <typename Add>
void ForEachLine(std::string_view text, Add&& add) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        add(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) add(text.substr(start));
}

}  // namespace

std::string JoinLines(const Lines& lines, std::string_view lineEnd) {
    return JoinAll(lines, lineEnd);
}

std::string JoinLines(const LineList& lines, std::string_view lineEnd) {
    return JoinAll(lines, lineEnd);
}

bool SaveLinesToFile(const std::string& path, const Lines& lines, bool durable,
                     platform::WriteKind kind, std::string_view lineEnd) {
    return SaveAll(path, lines, {.durable = durable, .kind = kind}, lineEnd);
}

bool SaveLinesToFile(const std::string& path, const LineList& lines, bool durable,
                     platform::WriteKind kind, std::string_view lineEnd) {
    return SaveAll(path, lines, {.durable = durable, .kind = kind}, lineEnd);
}

bool SaveLinesToFile(const std::string& path, const LineList& lines,
                     const platform::WriteOptions& options, std::string_view lineEnd) {
    return SaveAll(path, lines, options, lineEnd);
}

std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    const char* const s = text.data();
    const std::size_t n = text.size();
    const auto next = [s, n](char c, std::size_t from) {
        const void* hit = from < n ? std::memchr(s + from, c, n - from) : nullptr;
        return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - s) : n;
    };
    std::size_t cr = next('\r', 0);
    std::size_t lf = next('\n', 0);
    std::size_t from = 0;
    while (from < n) {
        const std::size_t end = std::min(cr, lf);
        out.append(s + from, end - from);
        if (end == n) break;
        out += lineEnd;
        from = end + (end == cr && end + 1 == lf ? 2 : 1);
        if (cr < from) cr = next('\r', from);
        if (lf < from) lf = next('\n', from);
    }
    return out;
}

std::string_view FirstLineEndOf(std::string_view text) {
    // The first line feed tells: a lone CR before it (an old Mac line end, or one left inside
    // a quoted value) does not decide the page's line ends.
    const std::size_t lf = text.find('\n');
    const bool crLf = lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r';
    return crLf ? kCrLf : std::string_view("\n");
}

Lines SplitLines(std::string_view text) {
    Lines lines;
    ForEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void SplitLinesInto(std::string_view text, LineList& lines) {
    lines.clear();
    ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
}

}  // namespace engine
