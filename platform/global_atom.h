#pragma once
// Named atoms shared by every program of the user's session: a name maps to a small number
// (0xC000..0xFFFF) with a use count. The table is a small text file in the user's private
// runtime folder (UserRuntimeDir: created 0700, owner checked); every change rewrites it
// atomically, replacing a link at its name, and a link there is never read through. The formatter
// adds one at start and deletes it again once its window is up; nothing refuses a second start.

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

using Atom = std::uint16_t;  // 0: no atom

class GlobalAtomTable {
  public:
    // The table of the session (file "vornic_atoms" in the runtime folder).
    static GlobalAtomTable Session();
    // A table kept in the given file (tests).
    explicit GlobalAtomTable(std::string file) : file_(std::move(file)) {}

    // The atom of the name (names compare without regard to ASCII case), or 0.
    Atom Find(const std::string& name) const;
    // The name's atom with its use count raised; a new atom when the name has none.
    // 0 when the table cannot be written or is full.
    Atom Add(const std::string& name);
    // Lowers the use count; the atom goes at 0. False for an unknown atom.
    bool Delete(Atom atom);

    const std::string& File() const { return file_; }

  private:
    std::string file_;
};

}  // namespace platform
