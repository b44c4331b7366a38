#pragma once
// A page read to check it (does it hold "<HTML"?) is kept until the run loads it, so that a run
// on one page reads it from the disk once. The kept bytes serve only while the file is the
// same: the same file (device and inode) with the same size and change times; any write to
// the page in between makes it read again.

#include <string>

namespace engine {

// Reads the page's bytes (the kept ones, given up, when they still match the file); false when
// the file cannot be read.
bool ReadPage(const std::string& path, std::string& bytes);

// The kept bytes of the page while they still match the file (they stay kept), else null.
const std::string* KeptPageOf(const std::string& path);

// Keeps the bytes just read from path for the next ReadPage of that path (one page at most).
// identityBefore: the file's identity taken before the bytes were read (PageIdentity).
void KeepPage(const std::string& path, const std::string& identityBefore, std::string bytes);

// The file's identity as KeepPage compares it; empty when the file cannot be looked at.
std::string PageIdentity(const std::string& path);

}  // namespace engine
