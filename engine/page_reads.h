#pragma once
// A page read to check it (does it hold "<HTML"?) is kept until the run loads it, so that a run
// on one page reads it from the disk once. The kept bytes serve only while the file is the
// same: the same file (device and inode) with the same size and change times; any write to
// the page in between makes it read again.

#include <string>

namespace engine {

// Reads the page's bytes (the kept ones when they still match the file); false when the file
// cannot be read. With keep set the bytes stay kept for the next read (a backup copy made
// before the page is processed), else kept bytes are given up.
bool ReadPage(const std::string& path, std::string& bytes, bool keep = false);

// Keeps the bytes just read from path for the next ReadPage of that path (one page at most).
// identityBefore: the file's identity taken before the bytes were read (PageIdentity).
void KeepPage(const std::string& path, const std::string& identityBefore, std::string bytes);

// The file's identity as KeepPage compares it; empty when the file cannot be looked at.
std::string PageIdentity(const std::string& path);

}  // namespace engine
