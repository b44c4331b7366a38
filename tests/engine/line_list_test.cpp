/*
 * Exercises LineList: lines built in place through Room and Extend, then closed with CloseLine or
 * discarded with DropOpenLine. Copies stay intact after the original is cleared, and Rows gives a
 * view of part of the list.
 */
#include "engine/line_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(LineListTest, LinesBuiltInPlaceSurviveGrowingAndCopies) {
    LineList list;
    std::vector<std::string> expected;
    // Enough lines that the text grows several times while a line is open.
    for (int i = 0; i < 2000; ++i) {
        const std::string line(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26));
        // Room asks for ten spare bytes; only the count passed to Extend becomes part of the line.
        char* room = list.Room(line.size() + 10);
        line.copy(room, line.size());
        list.Extend(line.size());
        // Every fifth line also gets "dropped" appended, then DropOpenLine discards the whole open
        // line, so it is missing from expected.
        if (i % 5 == 4) {
            list.Append("dropped");
            list.DropOpenLine();
            continue;
        }
        list.CloseLine();
        expected.push_back(line);
    }
    list.push_back("");
    expected.emplace_back();
    EXPECT_EQ(list, expected);

    const LineList copy = list;
    // The copy keeps all its lines after the original is cleared and reused.
    list.clear();
    list.push_back("after");
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(list, (std::vector<std::string>{"after"}));
}

TEST(LineListTest, RowsReadAPartOfTheList) {
    const LineList list{"a", "", "bc", "d"};
    // Rows(1, 3) covers rows 1 and 2. Rows(4, 4) at the end is empty, and Text joins all rows with
    // no separator.
    const LineRange rows = list.Rows(1, 3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.front(), "");
    EXPECT_EQ(rows.back(), "bc");
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.end()),
              (std::vector<std::string>{"", "bc"}));
    EXPECT_TRUE(list.Rows(4, 4).empty());
    EXPECT_EQ(list.Text(), "abcd");
}

}  // namespace
}  // namespace engine
