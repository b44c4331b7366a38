#pragma once
// A shown and activated main window on a program folder with the shipped styles, its message
// boxes scripted and its desktop shell recorded.

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine_data.h"
#include "formatter/main_window.h"
#include "formatter/message_box.h"
#include "formatter/shell_facade.h"
#include "tests/engine/temp_dir.h"

namespace formatter::testing {

class ShownWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::ResetEngineData();
        ASSERT_TRUE(dir.CopyShippedData());
        messages.ScriptAnswers({});
        StartOptions options;
        options.programDir = QString::fromStdString(dir.Dir());
        options.messages = &messages;
        options.shell = &shell;
        form = std::make_unique<TForm1>(std::move(options));
        BeforeShow();
        form->show();
        form->FormActivate();
    }
    void TearDown() override {
        form.reset();
        engine::ResetEngineData();
    }
    // Called between making the window and showing it, for a test's own stand-ins.
    virtual void BeforeShow() {}

    engine::testing::TempDir dir;
    Messages messages;
    RecordingShell shell;
    std::unique_ptr<TForm1> form;
};

}  // namespace formatter::testing
