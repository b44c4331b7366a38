#pragma once
// Shared fixture pieces for the engine tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "engine/tag_rules.h"
#include "tests/engine/rule_fixture.h"

namespace engine {

// The rules of the page in SourceText as a file run reads them, its linked sheets beside
// CurrentFile.
inline WhiteSpaceRules SourceRules() {
    return PageRules(Data().SourceText, Data().CurrentFile);
}

}  // namespace engine

namespace engine::testing {

// Each test starts from fresh working data and an empty tag table.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineData();
        SetHost(nullptr);
        ClearTagTable();
        Data().TagTable.TagCount = 0;
    }
    void TearDown() override { SetHost(nullptr); }

    TagRecord& AddRule(const std::string& open, const std::string& close) {
        return AppendRule(open, close);
    }
};

// A host that records what the engine reports.
class RecordingHost : public EngineHost {
  public:
    std::vector<std::string> status, report, preview;
    std::vector<std::pair<int, int>> progress;
    void ShowStatusLine(const std::string& text) override { status.push_back(text); }
    void AddReportLine(const std::string& line) override { report.push_back(line); }
    void AddPreviewLine(const std::string& line) override { preview.push_back(line); }
    void SetProgressPos(int bar, int pos) override { progress.emplace_back(bar, pos); }
};

}  // namespace engine::testing
