// page_meaning_diff BEFORE AFTER: whether a browser shows the two pages alike (the text of each
// block, every attribute value, every raw-text block). Exit status 0 when alike, 1 with the
// first difference on stdout when not, 2 when a file cannot be read. The stylesheets that BEFORE
// links are read beside BEFORE, for both pages.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/engine/page_meaning.h"

namespace {

bool ReadFile(const char* path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: page_meaning_diff BEFORE AFTER\n";
        return 2;
    }
    std::string before;
    std::string after;
    if (!ReadFile(argv[1], before) || !ReadFile(argv[2], after)) {
        std::cerr << "page_meaning_diff: cannot read " << argv[ReadFile(argv[1], before) ? 2 : 1]
                  << "\n";
        return 2;
    }
    const std::string difference = engine::testing::MeaningDifference(before, after, argv[1]);
    if (difference.empty()) return 0;
    std::cout << difference.substr(0, 600) << "\n";
    return 1;
}
