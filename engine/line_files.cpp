#include "engine/line_files.h"

#include "platform/file_system.h"

namespace engine {

std::string JoinLines(const Lines& lines, std::string_view lineEnd) {
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + lineEnd.size();
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

bool SaveLinesToFile(const std::string& path, const Lines& lines, bool durable,
                     std::string_view lineEnd) {
    // The lines go out in pieces of a few hundred kilobytes, never joined as a whole.
    constexpr std::size_t kPiece = 256 * 1024;
    const auto pieces = [&](const platform::PieceWriter& write) {
        std::string piece;
        piece.reserve(kPiece + 4096);
        for (const std::string& line : lines) {
            if (line.size() >= kPiece) {
                if (!write(piece) || !write(line)) return false;
                piece.clear();
            } else {
                piece += line;
            }
            piece += lineEnd;
            if (piece.size() >= kPiece) {
                if (!write(piece)) return false;
                piece.clear();
            }
        }
        return write(piece);
    };
    return platform::WriteFileAtomic(path, pieces, durable);
}

std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos) break;
        out.append(text, from, end - from);
        out += lineEnd;
        from = end + (text.substr(end, 2) == kCrLf ? 2 : 1);
    }
    out.append(text, from);
    return out;
}

std::string_view FirstLineEndOf(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    const bool crLf = end != std::string_view::npos && text.substr(end, 2) == kCrLf;
    return crLf ? kCrLf : std::string_view("\n");
}

Lines SplitLines(std::string_view text) {
    Lines lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace engine
