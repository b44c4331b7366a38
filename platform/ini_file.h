#pragma once
// Settings files in the classic INI layout ("[Section]" lines and "key=value" lines) with the
// semantics the formatter's settings rely on:
// - section and key names match without regard to ASCII case; of duplicate sections or keys
//   the first one wins;
// - a key line splits at its first "=", both sides trimmed of blanks and TABs; one pair of
//   enclosing double quotes is removed from a value of two or more characters;
// - a missing key yields the caller's default, a key with nothing after "=" yields "";
// - integers are an optionally signed decimal number and nothing else;
// - lines starting with ";" are comments; lines without "=" and keys outside any section are
//   ignored (but kept in the file);
// - a write replaces the key's line in place, adds a new key after the last key of its section
//   and a new section at the end; every other line stays byte for byte; new lines end in CR LF.
//
// The file is read once when the object is made; reads are served from memory. Changes are
// kept in memory until Flush(), which writes the whole file atomically (temporary file beside
// it, then rename). The destructor flushes pending changes as a last resort.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/seeded_hash.h"

namespace platform {

class IniFile {
  public:
    // Loads the file; a missing file is an empty one (created by the first Flush).
    explicit IniFile(std::string path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& Path() const { return path_; }
    // False when the file exists but could not be read; such a file is never written over.
    bool Loaded() const { return loaded_; }
    // True when changes are waiting for Flush().
    bool Dirty() const { return dirty_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The value when it is a signed decimal number that fits an int, else the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // The raw value of the key (quotes removed), nothing when the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    bool SectionExists(std::string_view section) const;
    // Section names in file order, each name once (the first spelling).
    std::vector<std::string> SectionNames() const;
    // Key names of the (first) section in file order, each name once.
    std::vector<std::string> KeyNames(std::string_view section) const;

    // False (and nothing changed) for a name that cannot be stored: an empty key, a key with
    // "=", a section name with "]", or any name with a line break. Line breaks in a value
    // become blanks; a value that would lose blanks or quotes on reading is stored quoted.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, long long value);
    // Removes every section of that name with all its lines.
    void EraseSection(std::string_view section);

    // Writes pending changes; true when there was nothing to write or the write succeeded.
    bool Flush();

  private:
    struct Line {
        std::string text;  // without the line end
        std::string eol;   // "\r\n", "\n", "\r" or "" for a last line without one
        bool isKey = false;
        std::string keyFold;  // lower-cased key name, when isKey
    };
    struct Section {
        std::string name;  // as written; empty for the lines before the first section
        std::string fold;
        bool hasHeader = false;
        std::string header;  // the header line
        std::string headerEol;
        std::vector<Line> lines;
        // First line of every key (folded name), and the number of lines up to the last key
        // line, so that reading and writing a key never walks the section.
        std::unordered_map<std::string, std::size_t, SeededStringHash> keyLines;
        std::size_t keysEnd = 0;

        void AddLine(Line line);
    };

    void Parse(const std::string& bytes);
    const Section* FindSection(std::string_view fold) const;
    Section* FindSection(std::string_view fold);
    std::string Serialize() const;
    void EndLastLine();

    std::string path_;
    std::vector<Section> sections_;  // sections_[0]: lines before the first section header
    bool loaded_ = true;
    bool dirty_ = false;
};

// Lower-cases ASCII letters only.
std::string AsciiFold(std::string_view s);

}  // namespace platform
