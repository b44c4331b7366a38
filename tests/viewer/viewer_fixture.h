#pragma once
// A viewer of 400 x 300 on a folder of test pages; messages are recorded instead of shown.
// The folder alone serves the frame viewer's tests.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "viewer/doc_viewer.h"
#include "viewer/paint_panel.h"

namespace viewer {

// A test with a temporary folder of pages.
class PageFolderTest : public ::testing::Test {
  protected:
    // Writes a file into the test folder and answers its full name.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Path(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }

    QTemporaryDir dir;
};

class ViewerTest : public PageFolderTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        view = std::make_unique<TDocViewer>();
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->ShowMessage = [this](const std::string& message) { messages.push_back(message); };
    }

    // A page of n numbered paragraphs, each with an anchor named "pN".
    static std::string LongPage(int n, const std::string& title = "Long") {
        std::string page = "<title>" + title + "</title>";
        for (int i = 0; i < n; ++i)
            page += "<p><a name=p" + std::to_string(i) + ">Paragraph " + std::to_string(i) +
                    "</a> with some words in it.";
        return page;
    }

    std::unique_ptr<TDocViewer> view;
    std::vector<std::string> messages;
};

}  // namespace viewer
