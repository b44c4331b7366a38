/*
 * Test helpers for the batch driver. FakeWindow implements both the driver's BatchView and the
 * engine's EngineHost: it records protocol lines, status texts, messages and questions in public
 * fields, answers confirmations from scripted values, and runs optional hooks mid-job.
 * BatchFixture resets the engine data, copies the shipped data into a temporary program folder,
 * points the style settings there, fixes the clock, reads the trim list and installs the fake as
 * host. TearDown removes the free-space query and the host, then resets the engine data, so no
 * test leaks into the next. Tests set up a job through ListJob or the engine data fields, then
 * call LetsGo with the window.
 */
#pragma once
// A stand-in for the main window in batch-driver and command-line tests: it records what the
// driver shows and answers the questions the test scripts.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine_data.h"
#include "engine/engine_host.h"
#include "engine/file_processing.h"
#include "engine/settings_storage.h"
#include "formatter/batch_driver.h"
#include "formatter/unattended_run.h"
#include "tests/engine/temp_dir.h"

namespace formatter::testing {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small page with something to format, compress and trim.
inline const std::string kPage =
    "<html><head><title>Test</title></head>\r\n<body>\r\n  <p>Hello   <b>world</b></p>\r\n"
    "  <table><tr><td>1</td></tr></table>\r\n</body></html>\r\n";

class FakeWindow : public BatchView, public engine::EngineHost {
  public:
    // BatchView
    bool ConfirmRun() override {
        ++confirmations;
        return confirmAnswer;
    }
    // The text is split at its line breaks, so one call can add several protocol lines; engine
    // report lines take the same path.
    void AppendProtocol(const std::string& text) override {
        for (std::string& line : ProtocolLinesOf(text))
            protocol.push_back(std::move(line));
    }
    engine::Lines ProtocolLines() const override { return protocol; }
    void PanelState(bool enabled) override { panelEnabled = enabled; }
    void ClearEditor() override { editorFile.clear(); }
    bool LoadEditor(const std::string& file) override {
        editorFile = file;
        editorModified = false;
        return true;
    }
    void SetEditorModified(bool modified) override { editorModified = modified; }
    // Appends to the current status text after a blank, unlike ShowStatusLine, which replaces it.
    void AppendStatusLine(const std::string& text) override { status += " " + text; }
    void SetButtonState() override { ++buttonStateCalls; }
    std::string DateTimeText() const override { return "12.12.26 13:00"; }
    // endStatus stays at -1 while the program runs; EndProgram, or a test, sets it to 0 or above.
    bool ProgramEnding() const override { return endStatus >= 0; }

    // EngineHost
    void ShowStatusLine(const std::string& text) override {
        status = text;
        statusHistory.push_back(text);
        // The hook runs inside the job, so a test can change engine data at the moment a given
        // status appears.
        if (onStatus) onStatus(text);
    }
    void AddReportLine(const std::string& line) override { AppendProtocol(line); }
    void ShowMessage(const std::string& text, int kind) override {
        messages.push_back(text);
        messageKinds.push_back(kind);
        if (onMessage) onMessage(text);
    }
    int Confirm(const std::string& text, bool) override {
        questions.push_back(text);
        // With no scripted answers left, every question gets 7; the second parameter is ignored.
        if (answers.empty()) return 7;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void EndProgram(int exitStatus) override { endStatus = exitStatus; }

    bool confirmAnswer = true;
    int confirmations = 0;
    engine::Lines protocol;
    bool panelEnabled = true;
    std::string editorFile;
    bool editorModified = true;
    std::string status;
    std::vector<std::string> statusHistory;
    int buttonStateCalls = 0;
    std::vector<std::string> messages;
    std::vector<int> messageKinds;
    std::vector<std::string> questions;
    std::deque<int> answers;
    int endStatus = -1;
    std::function<void(const std::string&)> onStatus;
    std::function<void(const std::string&)> onMessage;  // called while a message is shown
};

// A program folder with the shipped styles and trim list, the fake window installed as the
// engine's host, and a site folder for the pages.
class BatchFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::ResetEngineData();
        ASSERT_TRUE(tmp.CopyShippedData()) << "TEST_DATA_DIR is not set";
        engine::EngineData& d = engine::Data();
        d.ProgramDir = tmp.Dir();
        d.StylesDir = tmp.Dir() + "styles/";
        d.Settings.StyleName = "_default";
        d.Clock = [] { return engine::ClockTime{2026, 12, 12, 13, 0}; };
        // Reads the trim list from the program folder, so ProgramDir must be set first.
        engine::ReadTrimTags(d.ProgramDir);
        // The fake becomes the engine's host only after the engine data is ready.
        engine::SetHost(&window);
    }
    void TearDown() override {
        engine::SetFreeSpaceQuery({});
        engine::SetHost(nullptr);
        engine::ResetEngineData();
    }

    // Writes the page under site/ in the temporary folder and returns its full path.
    std::string Page(const std::string& relative, const std::string& bytes = kPage) {
        return tmp.Write("site/" + relative, bytes);
    }
    std::string SiteDir() const { return tmp.Dir() + "site/"; }

    void ListJob(std::uint8_t mode, std::vector<std::string> files) {
        engine::EngineData& d = engine::Data();
        d.RunMode = mode;
        d.JobKind = engine::kFileList;
        d.JobDir = SiteDir();
        d.JobFiles = std::move(files);
    }

    engine::testing::TempDir tmp;
    FakeWindow window;
};

}  // namespace formatter::testing
