#pragma once
// Expected output kept as text in a file beside a test (the formatted page, the drawing calls
// of a laid-out page), so that a change shows what it changed: every run compares what the
// program produced with the file and prints the lines that differ. After a change that means
// to alter the output, UPDATE_EXPECTED=1 writes the files anew from the current program (then
// review them with git diff).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace expected_text {

// Whether the update switch of that name is on: set to anything but "" or "0". Every switch
// that makes a test write what it would compare (UPDATE_EXPECTED, UPDATE_OUTPUT_DIGESTS,
// UPDATE_LAYOUT_DIGESTS) follows this one rule.
inline bool Switched(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// Whether this run writes the expected files (and the recorded digests) anew.
inline bool Updating() {
    return Switched("UPDATE_EXPECTED");
}

inline std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The lines between the first and the last that differ, with a few lines of context, as
// "-expected" and "+produced" lines (at most limit of each), numbered from 1.
inline std::string LineDiff(std::string_view expected, std::string_view produced,
                            std::size_t limit = 40) {
    const std::vector<std::string_view> a = LinesOf(expected);
    const std::vector<std::string_view> b = LinesOf(produced);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    constexpr std::size_t kContext = 3;
    const std::size_t from = head > kContext ? head - kContext : 0;
    std::ostringstream out;
    out << "@@ line " << head + 1 << ": " << a.size() - head - tail << " expected line(s) became "
        << b.size() - head - tail << " @@\n";
    for (std::size_t i = from; i < head; ++i)
        out << ' ' << a[i] << '\n';
    const auto side = [&](const std::vector<std::string_view>& lines, char mark) {
        const std::size_t end = lines.size() - tail;
        for (std::size_t i = head; i < end && i < head + limit; ++i)
            out << mark << lines[i] << '\n';
        if (end > head + limit) out << mark << "... " << end - head - limit << " more\n";
    };
    side(a, '-');
    side(b, '+');
    for (std::size_t i = a.size() - tail; i < a.size() && i < a.size() - tail + kContext; ++i)
        out << ' ' << a[i] << '\n';
    return out.str();
}

inline std::string ReadFile(const std::filesystem::path& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Expects the produced text to be the text of the file at path, with a diff when it is not;
// with UPDATE_EXPECTED set, writes it there instead.
inline void Check(const std::string& produced, const std::filesystem::path& path) {
    if (Updating()) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << produced;
        return;
    }
    bool found = false;
    const std::string expected = ReadFile(path, found);
    ASSERT_TRUE(found) << "no expected output " << path
                       << " (UPDATE_EXPECTED=1 writes it from the current program)";
    EXPECT_TRUE(expected == produced) << path.string() << " differs (UPDATE_EXPECTED=1 writes it "
                                      << "anew):\n"
                                      << LineDiff(expected, produced);
}

// A file name made of a test's key ("mixed/_default0/2" gives "mixed._default0.2").
inline std::string FileNameOf(std::string key) {
    std::replace(key.begin(), key.end(), '/', '.');
    return key;
}

}  // namespace expected_text
