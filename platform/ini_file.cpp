/*
 * Holds an INI file in memory as sections, each a header plus lines that keep their exact text and
 * line ends, so Serialize gives back the loaded bytes until something changes. The constructor
 * parses once; reads then go through FindSection and each section's keyLines index on ASCII-folded
 * names. WriteString and EraseSection edit the lists and set dirty_, and nothing reaches the disk
 * until Flush, which the destructor also calls. sections_[0] is never removed and holds what comes
 * before the first header.
 */
#include "platform/ini_file.h"

#include <charconv>
#include <climits>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "platform/file_system.h"

namespace platform {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsTrimChar(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsTrimChar(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsTrimChar(s.back()))
        s.remove_suffix(1);
    return s;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool IsQuoted(std::string_view v) {
    return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

// Section name of a header line, or nothing when the line is no header.
std::optional<std::string_view> HeaderName(std::string_view text) {
    const std::string_view t = Trim(text);
    if (t.empty() || t.front() != '[') return std::nullopt;
    std::string_view name = t.substr(1);
    // A header needs no closing bracket: "[Sec" and "[ Sec ] tail" both name Sec.
    const std::size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    return Trim(name);
}

// Key name of a key line, or nothing for comments, blank lines and lines without "=".
std::optional<std::string_view> KeyName(std::string_view text) {
    const std::string_view t = Trim(text);
    // A ";" line is a comment even if it holds "="; a line like "=x" has an empty key and is not a
    // key line.
    if (t.empty() || t.front() == ';') return std::nullopt;
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = Trim(t.substr(0, eq));
    if (key.empty()) return std::nullopt;
    return key;
}

std::string ValueOf(std::string_view text) {
    const std::size_t eq = text.find('=');
    // This is only called for key lines, so "=" is present. One pair of quotes is removed after
    // trimming: a value of "a b" surrounded by blanks gives a b, while a lone quote character
    // stays.
    std::string_view v = Trim(text.substr(eq + 1));
    if (IsQuoted(v)) v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// The value as it must be written so that reading gives it back unchanged.
std::string EncodeValue(std::string_view value) {
    std::string v(value);
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    const bool losesBlanks = !v.empty() && (IsTrimChar(v.front()) || IsTrimChar(v.back()));
    // Quoting keeps what reading would strip. A value with a leading blank is stored in quotes and
    // reads back with the blank; a value already in quotes gets a second pair, so reading removes
    // only the added one.
    if (losesBlanks || IsQuoted(v)) return '"' + v + '"';
    return v;
}

}  // namespace

std::string AsciiFold(std::string_view s) {
    std::string out(s);
    // Only A to Z change; the bytes of UTF-8 letters stay as they are, so non-ASCII names match
    // only when spelled identically.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    sections_.emplace_back();
    std::error_code ec;
    // When exists() itself fails, the read is still tried, so an unreadable file ends with loaded_
    // false and is never written over; a file known to be missing stays empty and loaded.
    const bool exists = std::filesystem::exists(path_, ec);
    if (!exists && !ec) return;
    std::string bytes;
    if (!ReadFileBytes(path_, bytes)) {
        loaded_ = false;
        return;
    }
    Parse(bytes);
}

IniFile::~IniFile() {
    try {
        Flush();
    } catch (...) {
        // A destructor must not throw; an explicit Flush() reports failures.
    }
}

void IniFile::Parse(const std::string& bytes) {
    std::size_t pos = 0;
    bool first = true;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string::npos) {
            line.text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            line.text = bytes.substr(pos, end - pos);
            // A CR followed directly by LF is one line end, and a lone CR or LF is one too: the
            // bytes a, CR, LF, b, CR, c give lines a, b and c, ending in CR LF, CR and nothing.
            const bool crlf =
                bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
            line.eol = crlf ? "\r\n" : std::string(1, bytes[end]);
            pos = end + line.eol.size();
        }
        std::string_view view = line.text;
        // The byte order mark is skipped only when recognizing the first line; the text keeps it,
        // so Serialize writes it back.
        if (first && view.starts_with(kUtf8Bom)) view.remove_prefix(kUtf8Bom.size());
        first = false;

        if (const auto header = HeaderName(view)) {
            Section s;
            s.name = std::string(*header);
            s.fold = AsciiFold(s.name);
            s.hasHeader = true;
            s.header = std::move(line.text);
            s.headerEol = std::move(line.eol);
            sections_.push_back(std::move(s));
            continue;
        }
        // Keys before the first section belong to no section and are never read.
        if (sections_.size() > 1) {
            if (const auto key = KeyName(view)) {
                line.isKey = true;
                line.keyFold = AsciiFold(*key);
            }
        }
        sections_.back().AddLine(std::move(line));
    }
}

void IniFile::Section::AddLine(Line line) {
    if (line.isKey) {
        // try_emplace keeps the first line of a repeated key, which makes the first one win;
        // keysEnd ends up one past the last key line.
        keyLines.try_emplace(line.keyFold, lines.size());
        keysEnd = lines.size() + 1;
    }
    lines.push_back(std::move(line));
}

const IniFile::Section* IniFile::FindSection(std::string_view fold) const {
    // The search starts at 1, so the sectionless lines are never found; of sections with the same
    // folded name, the first is returned.
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (sections_[i].fold == fold) return &sections_[i];
    return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view fold) {
    return const_cast<Section*>(std::as_const(*this).FindSection(fold));
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(AsciiFold(section));
    if (s == nullptr) return std::nullopt;
    const auto line = s->keyLines.find(AsciiFold(key));
    if (line == s->keyLines.end()) return std::nullopt;
    return ValueOf(s->lines[line->second].text);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto value = Find(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const auto value = Find(section, key);
    if (!value) return defaultValue;
    std::string_view digits = *value;
    bool negative = false;
    // The sign is removed by hand because from_chars does not accept "+"; the digit check after it
    // makes "--5" fail rather than read as 5.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return defaultValue;
    long long n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return defaultValue;
    if (negative) n = -n;
    // The value is parsed as long long and then range-checked, so "-2147483648" gives INT_MIN
    // while "2147483648" gives the default; a number beyond long long makes from_chars fail.
    if (n < INT_MIN || n > INT_MAX) return defaultValue;
    return static_cast<int>(n);
}

bool IniFile::SectionExists(std::string_view section) const {
    return FindSection(AsciiFold(section)) != nullptr;
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (seen.insert(sections_[i].fold).second) names.push_back(sections_[i].name);
    return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    const Section* s = FindSection(AsciiFold(section));
    if (s == nullptr) return names;
    std::unordered_set<std::string_view> seen;
    for (const Line& line : s->lines) {
        if (line.isKey && seen.insert(line.keyFold).second) names.emplace_back(*KeyName(line.text));
    }
    return names;
}

void IniFile::EndLastLine() {
    // The file's last line is the last section's last line, or its header when it has no lines;
    // that line gets CR LF so appended text starts on a new line. An empty file is left unchanged.
    for (auto s = sections_.rbegin(); s != sections_.rend(); ++s) {
        if (!s->lines.empty()) {
            if (s->lines.back().eol.empty()) s->lines.back().eol = kCrLf;
            return;
        }
        if (s->hasHeader) {
            if (s->headerEol.empty()) s->headerEol = kCrLf;
            return;
        }
    }
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view sectionName = Trim(section);
    const std::string_view keyName = Trim(key);
    // These names could not be found again after writing: a key starting with ";" would read as a
    // comment, one starting with "[" as a header, a "=" would split the key, and a "]" would end
    // the section name early.
    if (sectionName.empty() || keyName.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        sectionName.find(']') != std::string_view::npos ||
        keyName.find('=') != std::string_view::npos || keyName.front() == ';' ||
        keyName.front() == '[')
        return false;
    const std::string encoded = EncodeValue(value);
    const std::string keyFold = AsciiFold(keyName);

    Section* s = FindSection(AsciiFold(sectionName));
    if (s == nullptr) {
        EndLastLine();
        const Section& last = sections_.back();
        // A blank line goes before a new header unless the file already ends in one or is empty.
        // For "[a]" CR LF "x=1", adding [b] gives "[a]", "x=1", an empty line and "[b]", each
        // ending in CR LF.
        const bool lastLineBlank =
            last.lines.empty() ? !last.hasHeader : Trim(last.lines.back().text).empty();
        if (!lastLineBlank) sections_.back().AddLine(Line{"", std::string(kCrLf), false, ""});
        Section fresh;
        fresh.name = std::string(sectionName);
        fresh.fold = AsciiFold(sectionName);
        fresh.hasHeader = true;
        fresh.header = "[" + fresh.name + "]";
        fresh.headerEol = kCrLf;
        sections_.push_back(std::move(fresh));
        s = &sections_.back();
    }

    if (const auto known = s->keyLines.find(keyFold); known != s->keyLines.end()) {
        Line& line = s->lines[known->second];
        // The line is rebuilt from the key's first spelling, so "X = 1" becomes "X=2". When the
        // text comes out the same, dirty_ is left alone and Flush has nothing to write.
        std::string text = std::string(*KeyName(line.text)) + "=" + encoded;
        if (text != line.text) {
            line.text = std::move(text);
            dirty_ = true;
        }
        return true;
    }
    // A new key goes after the last key line; only lines without a key come after it.
    const std::size_t insertAt = s->keysEnd;
    // The line before the new one must end, or the two would join; with no key yet, the new line
    // goes right after the header.
    if (insertAt == 0 && s->headerEol.empty()) s->headerEol = kCrLf;
    if (insertAt > 0 && s->lines[insertAt - 1].eol.empty()) s->lines[insertAt - 1].eol = kCrLf;
    Line fresh{std::string(keyName) + "=" + encoded, std::string(kCrLf), true, keyFold};
    // Lines at and after keysEnd hold no key, so shifting them leaves every index in keyLines
    // valid.
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(fresh));
    s->keyLines.emplace(keyFold, insertAt);
    s->keysEnd = insertAt + 1;
    dirty_ = true;
    return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
    return WriteString(section, key, std::to_string(value));
}

void IniFile::EraseSection(std::string_view section) {
    const std::string fold = AsciiFold(section);
    // The loop walks back from the end and stops before index 0, so erasing never skips a
    // duplicate and the sectionless lines stay.
    for (std::size_t i = sections_.size(); i-- > 1;) {
        if (sections_[i].fold != fold) continue;
        sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
        dirty_ = true;
    }
}

std::string IniFile::Serialize() const {
    std::string out;
    for (const Section& s : sections_) {
        if (s.hasHeader) out += s.header + s.headerEol;
        for (const Line& line : s.lines)
            out += line.text + line.eol;
    }
    return out;
}

bool IniFile::Flush() {
    if (!dirty_) return true;
    // A file that could not be read is never replaced. dirty_ stays set after a failed write, so a
    // later Flush or the destructor tries again.
    if (!loaded_) return false;
    if (!WriteFileAtomic(path_, Serialize(), true, WriteKind::kUserFile)) return false;
    dirty_ = false;
    return true;
}

}  // namespace platform
