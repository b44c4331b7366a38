#pragma once
// A program folder of a test's own: the built vornichtml (and its window program) with a copy
// of the shipped styles and trim list, so a run never touches the build's settings. The
// default style leaves out the date and time, so that two runs give the same text.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <string>

#include "formatter/unattended_run.h"
#include "tests/engine/temp_dir.h"
#include "tests/formatter/batch_fakes.h"

namespace formatter::testing {

// Fills folder (trailing "/") from the shipped data and the programs in TEST_DATA_DIR; false when
// the program is not built.
inline bool MakeProgramFolder(const engine::testing::TempDir& tmp, const std::string& relative) {
    namespace fs = std::filesystem;
    const char* dataDir = std::getenv("TEST_DATA_DIR");
    if (dataDir == nullptr || !fs::exists(fs::path(dataDir) / "vornichtml")) return false;
    const std::string folder = tmp.Dir() + relative;
    fs::create_directories(folder);
    // The data as shipped (the build's copies may hold a user's changes), the programs as built.
    for (const char* item : {"styles", "trim.ini"})
        fs::copy(fs::path(SHIPPED_DATA_DIR) / item, folder + item, fs::copy_options::recursive);
    for (const char* item : {"vornichtml", kWindowProgram})
        fs::copy(fs::path(dataDir) / item, folder + item);
    const std::string options = folder + "styles/_default/options.ini";
    std::string text = ReadBytes(options);
    for (const std::string key : {"DoIncludeDate=1", "DoIncludeTime=1"})
        text.replace(text.find(key), key.size(), key.substr(0, 14) + "0");
    tmp.Write(relative + "styles/_default/options.ini", text);
    return true;
}

// A section of a hand-made style's tag.ini: the rule for the tag name (its opening and
// closing), inline (as text) or stand-alone, its line breaks before and after and its content's
// indentation.
inline std::string TagRule(const std::string& name, bool asText, int before, int after,
                           int content) {
    return "[<" + name + ">]\r\nTagOpen=<" + name + ">\r\nTagClose=</" + name +
           ">\r\nTreatAsText=" + (asText ? "1" : "0") +
           "\r\nCRLFLeading=" + std::to_string(before) +
           "\r\nCRLFFollowed=" + std::to_string(after) +
           "\r\nisContentIndent=" + std::to_string(content) + "\r\n\r\n";
}

// Runs the folder's vornichtml with the switches on the page as a shell does, without a
// display; expects it to end with exit status 0.
inline void RunProgramOn(const std::string& folder, const std::string& switches,
                         const std::string& page) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(folder + "vornichtml"),
                  {QString::fromStdString(switches), QString::fromStdString(page)});
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), kExitOk) << process.readAllStandardError().toStdString();
}

// A test with a program folder of its own ("program/" below its temporary folder), skipped
// when the program is not built. A fixture that sets up more calls this SetUp first and returns
// when IsSkipped().
class ProgramFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!MakeProgramFolder(tmp_, "program/")) GTEST_SKIP() << "vornichtml is not built";
        program_ = tmp_.Dir() + "program/";
    }

    engine::testing::TempDir tmp_;
    std::string program_;
};

}  // namespace formatter::testing
