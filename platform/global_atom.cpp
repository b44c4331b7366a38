/*
 * Keeps a session-wide table of names and atom numbers in one text file that is read whole and
 * rewritten whole on every change. Find, Add and Delete each load it with ReadTable, work on the
 * vector in memory and save changes with WriteTable; only the file name is kept between calls.
 */
#include "platform/global_atom.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/user_runtime_dir.h"

namespace platform {

namespace {

constexpr Atom kFirstAtom = 0xC000;
constexpr Atom kLastAtom = 0xFFFF;

struct AtomEntry {
    Atom atom = 0;
    int uses = 0;
    std::string name;
};

// One line per atom: number, use count, TAB, name. Damaged lines are dropped.
std::vector<AtomEntry> ReadTable(const std::string& file) {
    std::vector<AtomEntry> entries;
    std::string bytes;
    if (file.empty() || !ReadFileBytes(file, bytes, false)) return entries;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::istringstream head(line.substr(0, tab));
        long atom = 0;
        int uses = 0;
        // A line such as "49153 2<TAB>Foo" gives atom 49153 used twice by Foo; a line whose count
        // is 0 or negative, or whose number lies outside kFirstAtom..kLastAtom, is skipped rather
        // than repaired.
        if (!(head >> atom >> uses) || atom < kFirstAtom || atom > kLastAtom || uses <= 0) continue;
        entries.push_back({static_cast<Atom>(atom), uses, line.substr(tab + 1)});
    }
    return entries;
}

// The table replaces whatever stands at its name; a link there is never written through.
bool WriteTable(const std::string& file, const std::vector<AtomEntry>& entries) {
    if (file.empty()) return false;
    std::string bytes;
    for (const AtomEntry& e : entries)
        bytes += std::to_string(e.atom) + " " + std::to_string(e.uses) + "\t" + e.name + "\n";
    return WriteFileAtomic(file, bytes);
}

std::vector<AtomEntry>::iterator FindName(std::vector<AtomEntry>& entries,
                                          const std::string& name) {
    const std::string key = AsciiFold(name);
    return std::find_if(entries.begin(), entries.end(),
                        [&](const AtomEntry& e) { return AsciiFold(e.name) == key; });
}

Atom FreeAtom(const std::vector<AtomEntry>& entries) {
    // The counter is unsigned rather than Atom because a 16-bit counter can never exceed 0xFFFF,
    // and the loop would not end. The lowest free number wins: with 49152 and 49154 taken the
    // answer is 49153, and 0 means all 16384 numbers are in use.
    for (unsigned a = kFirstAtom; a <= kLastAtom; ++a) {
        const bool used = std::any_of(entries.begin(), entries.end(),
                                      [&](const AtomEntry& e) { return e.atom == a; });
        if (!used) return static_cast<Atom>(a);
    }
    return 0;
}

}  // namespace

GlobalAtomTable GlobalAtomTable::Session() {
    std::string error;
    const std::string dir = UserRuntimeDir(error);
    // Without a private folder there is no table: every Add answers 0.
    return GlobalAtomTable(dir.empty() ? std::string() : dir + "/vornic_atoms");
}

Atom GlobalAtomTable::Find(const std::string& name) const {
    std::vector<AtomEntry> entries = ReadTable(file_);
    const auto it = FindName(entries, name);
    return it == entries.end() ? 0 : it->atom;
}

Atom GlobalAtomTable::Add(const std::string& name) {
    // Tabs and line ends are refused because they would split the stored line, and the name would
    // not read back.
    if (name.empty() || name.find_first_of("\t\n") != std::string::npos) return 0;
    std::vector<AtomEntry> entries = ReadTable(file_);
    Atom atom = 0;
    if (const auto it = FindName(entries, name); it != entries.end()) {
        ++it->uses;
        atom = it->atom;
    } else {
        atom = FreeAtom(entries);
        if (atom == 0) return 0;
        entries.push_back({atom, 1, name});
    }
    // On a failed save the caller gets 0, even for a name that was already known.
    return WriteTable(file_, entries) ? atom : 0;
}

bool GlobalAtomTable::Delete(Atom atom) {
    std::vector<AtomEntry> entries = ReadTable(file_);
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const AtomEntry& e) { return e.atom == atom; });
    if (it == entries.end()) return false;
    // The entry leaves the table when its count reaches 0; Delete(0) returns false because
    // ReadTable keeps no entry with atom 0.
    if (--it->uses <= 0) entries.erase(it);
    return WriteTable(file_, entries);
}

}  // namespace platform
