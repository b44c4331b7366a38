/*
 * Checks where each emit target puts a line, when the line is emptied after emitting, and how
 * preview and partial runs reroute or silence what the host receives.
 */
#include "engine/line_output.h"

#include "tests/engine/test_helpers.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::RecordingHost;

TEST_F(EngineTest, EmitLineTargetsAndTheLoneBlank) {
    std::string line = " ";
    // A lone blank reaches the output as an empty line, the first entry checked below.
    EmitLine(kToOutput, line, true);
    line = "  ";
    EmitLine(kToOutput, line, false);
    EXPECT_EQ(line, "  ");
    // With true the line is emptied once emitted, so the next call adds no no-format block.
    EmitLine(kToParsed, line, true);
    EXPECT_EQ(line, "");
    EmitLineIfNotEmpty(kToNoFormat, line);
    line = "x";
    // Target 9 adds to none of the three lists.
    EmitLine(9, line, true);
    EXPECT_EQ(Data().OutputLines, (Lines{"", "  "}));
    EXPECT_EQ(Data().ParsedLines, (Lines{"  "}));
    EXPECT_TRUE(Data().NoFormatBlocks.empty());
}

TEST_F(EngineTest, PreviewRunRedirectsOutputAndSilencesStatus) {
    RecordingHost host;
    SetHost(&host);
    Data().OutputLines = {"kept"};
    Data().PreviewRun = true;
    std::string line = "<P>";
    EmitLine(kToOutput, line);
    ShowStatusLine("Formatting: x");
    SetProgressPos(0, 5);
    EXPECT_EQ(Data().OutputLines, (Lines{"kept"}));
    EXPECT_EQ(host.preview, (std::vector<std::string>{"<P>"}));
    EXPECT_TRUE(host.status.empty());
    EXPECT_TRUE(host.progress.empty());

    Data().PreviewRun = false;
    Data().PartialRun = true;
    // A partial run drops the run status, yet a plain status line still reaches the host.
    ShowRunStatus("Parsing: x");
    EXPECT_TRUE(host.status.empty());
    ShowStatusLine("Loading: x");
    EXPECT_EQ(host.status.size(), 1u);
}

}  // namespace
}  // namespace engine
