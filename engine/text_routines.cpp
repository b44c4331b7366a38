/*
 * Single-byte text helpers (trimming, case mapping, case-blind search, block-marker numbers,
 * backup extensions, replacing text) and two file helpers. Case folding goes through one 256-entry
 * upper-case table that is built once, so a byte's case never depends on the C locale.
 * CopyFileKeepDate reuses page bytes already kept by the page reader and keeps the bytes it reads
 * itself, so that a page is read from disk once.
 */
#include "engine/text_routines.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <utility>

#include "engine/page_reads.h"
#include "platform/file_system.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        int u = c;
        // ASCII letters and Latin-1 224..254 move down by 32; 247 and 255 keep their value.
        if (c >= 'a' && c <= 'z') u = c - 32;
        // Latin-1 small letters a-grave .. thorn, except the division sign.
        if (c >= 224 && c <= 254 && c != 247) u = c - 32;
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(u);
    }
    return t;
}

const std::array<unsigned char, 256> kUpper = MakeUpperTable();

bool IsWordDelimiter(unsigned char c) {
    // Read by ReplaceInText for whole-word matches: only bytes listed here end a word.
    static constexpr std::string_view kDelimiters = " .,:;-#'+*?=)(/&%$\xA7\"!{[]}\\~<>|";
    return kDelimiters.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

// Only blanks are trimmed: "  ab " gives "ab", and a text of blanks alone gives "".
std::string TrimSpaces(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

std::string StripLeadingChar(std::string_view s, char ch) {
    const std::size_t first = s.find_first_not_of(ch);
    return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string StripTrailingChar(std::string_view s, char ch) {
    const std::size_t last = s.find_last_not_of(ch);
    return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string StripCharAll(std::string_view s, char ch) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ch) out += c;
    return out;
}

// Every trailing slash is dropped before one is added: "a//" gives "a/", and "" gives "/".
std::string EnsureTrailingSlash(std::string_view path) {
    return StripTrailingChar(path, '/') + '/';
}

char UpperCaseChar(char ch) {
    // The cast to unsigned char keeps bytes above 127 inside the table's range.
    return static_cast<char>(kUpper[static_cast<unsigned char>(ch)]);
}

void ApplyTagCase(std::string& s, std::size_t from, int tagCase) {
    if (tagCase != 1 && tagCase != 2) return;
    // from is 1-based (the tag's "<"); 0 is read as 1, and a position past the end changes
    // nothing.
    if (from == 0) from = 1;
    if (from > s.size()) return;
    char* const tag = s.data() + (from - 1);
    const std::size_t n = s.size() - (from - 1);
    // i counts from the "<", so EndsTagName keeps the "/" of "</p>" (i is 1) as part of the name.
    for (std::size_t i = 0; i < n && !EndsTagName(tag, i); ++i) {
        const char c = tag[i];
        if (tagCase == 1) {
            // Upper case touches A-Z only, while lower case also maps the umlaut capitals.
            if (c >= 'a' && c <= 'z') tag[i] = static_cast<char>(c - 32);
        } else {
            tag[i] = LowerCaseChar(c);
        }
    }
}

bool IsBlankChar(char ch) {
    return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ';
}

bool IsBlankText(std::string_view s) {
    for (char c : s)
        if (!IsBlankChar(c)) return false;
    return true;
}

std::size_t FindTextFrom(std::string_view pattern, std::string_view s, std::size_t from) {
    if (from == 0) from = 1;
    if (pattern.empty() || pattern.size() > s.size()) return 0;
    // from is 1-based. A start too late for the pattern skips the loop and gives 0:
    // FindTextFrom("b", "ab", 1) matches at index 1 and gives 2.
    for (std::size_t i = from - 1; i + pattern.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < pattern.size() && UpperCaseChar(s[i + k]) == UpperCaseChar(pattern[k]))
            ++k;
        if (k == pattern.size()) return i + 1;
    }
    return 0;
}

std::size_t MarkerNumber(std::string_view marker) {
    const std::size_t colon = marker.find(':');
    if (colon == std::string_view::npos) return 0;
    std::size_t number = 0;
    // At most ten digits are read, and the first non-digit stops the number: "###:12x" gives 12,
    // and "###:" gives 0.
    const std::string_view digits = marker.substr(colon + 1, 10);
    for (const char c : digits) {
        if (c < '0' || c > '9') break;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number;
}

void AppendNextMarkerNumber(std::string& marker, std::string_view previous) {
    // Twenty-four bytes hold any std::size_t in decimal.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, MarkerNumber(previous) + 1).ptr;
    marker += ':';
    marker.append(digits, end);
}

std::string NormalizeBackupExt(std::string_view s) {
    std::string ext = TrimSpaces(s);
    for (char& c : ext)
        if (c == ' ' || c == '/' || c == '\\') c = '_';  // never a path
    // "  " trims to "" and also gives ".pbak".
    if (ext.empty() || ext == ".") return ".pbak";
    if (ext.front() != '.') ext.insert(ext.begin(), '.');
    // Dots after the leading one become "_", so "a.b" gives ".a_b".
    for (std::size_t i = 1; i < ext.size(); ++i)
        if (ext[i] == '.') ext[i] = '_';
    return ext;
}

int FlagToNumber(bool flag) {
    return flag ? 1 : 0;
}

std::string UpperCaseText(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = UpperCaseChar(c);
    return out;
}

void ReplaceInText(std::string& s, std::string_view pattern, std::string_view replacement,
                   int flags) {
    if (pattern.empty()) return;  // an empty pattern matches nothing
    const bool matchCase = (flags & kMatchCase) != 0;
    // Upper-casing keeps every byte where it is, so positions found in hay also index s.
    const std::string hay = matchCase ? s : UpperCaseText(s);
    const std::string needle = matchCase ? std::string(pattern) : UpperCaseText(pattern);
    std::string out;
    out.reserve(s.size());
    std::size_t copied = 0;
    std::size_t pos = 0;
    bool replacedOne = false;
    while (!replacedOne || (flags & kReplaceAll) != 0) {
        const std::size_t hit = hay.find(needle, pos);
        if (hit == std::string::npos) break;
        const std::size_t after = hit + needle.size();
        // Only the byte after a hit is tested. With "cat cats", "cat", "dog",
        // WholeWord|ReplaceAll: the hit at 0 has a blank after it and is replaced; the hit at 4
        // has "s" after it and is skipped. The result is "dog cats".
        if ((flags & kWholeWord) != 0 && after < hay.size() &&
            !IsWordDelimiter(static_cast<unsigned char>(s[after]))) {
            pos = after;
            continue;
        }
        out.append(s, copied, hit - copied);
        out.append(replacement);
        copied = after;
        // The search goes on after the hit, in the text as it was, so a replacement is never
        // searched again.
        pos = after;
        replacedOne = true;
    }
    out.append(s, copied, std::string::npos);
    s = std::move(out);
}

std::int64_t QueryFileSize(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A missing file and an empty file both give 0.
    return ec ? 0 : static_cast<std::int64_t>(size);
}

bool CopyFileKeepDate(const std::string& source, const std::string& target,
                      const platform::WriteOptions& options) {
    std::error_code ec;
    // When either path does not exist, ec is set and the copy goes on.
    if (fs::equivalent(source, target, ec) && !ec) return false;  // never onto itself
    const auto date = fs::last_write_time(source, ec);
    if (ec) return false;
    // The page copied to its backup is processed next: its bytes are kept (or were kept by
    // its check), so that it is read once.
    const std::string identity = PageIdentity(source);
    std::string read;
    const std::string* bytes = KeptPageOf(source);
    if (bytes == nullptr) {
        if (!platform::ReadFileBytes(source, read)) return false;
        bytes = &read;
    }
    if (!platform::WriteFileAtomic(target, *bytes, options)) return false;
    // read is moved into the store only after a successful write, so bytes is not used after it.
    if (bytes == &read) KeepPage(source, identity, std::move(read));
    // Failing to set the date gives false, although the target is already written.
    fs::last_write_time(target, date, ec);
    return !ec;
}

}  // namespace engine
