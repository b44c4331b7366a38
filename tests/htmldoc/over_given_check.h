#pragma once
// A test listener that fails the test during which a memory budget was given back more than it
// had taken (a document giving its bytes back twice). Release builds stay safe on their own;
// this makes the fault visible in every test of a binary.

#include <gtest/gtest.h>

#include "htmldoc/memory_budget.h"

namespace budget_test {

class OverGivenCheck : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo&) override {
        before_ = htmldoc::MemoryBudget::OverGiven();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const std::size_t now = htmldoc::MemoryBudget::OverGiven();
        if (now != before_)
            ADD_FAILURE() << "a memory budget was given back more than it had taken ("
                          << now - before_ << " times)";
    }

  private:
    std::size_t before_ = 0;
};

// Installs the check after the printer: the end of a test reaches listeners in reverse order,
// so the check runs before the printer tells how the test went.
inline void Install() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new OverGivenCheck);
}

}  // namespace budget_test
