#pragma once
// A browser window over a program folder of test pages, with a fake launcher, recorded
// messages and scripted dialogs: nothing is started and no box is shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "helpbrowser/browser_window.h"
#include "tests/engine/temp_dir.h"
#include "tests/helpbrowser/fake_launcher.h"
#include "viewer/printing.h"

namespace helpbrowser {

class RecordingMessages : public Messages {
  public:
    struct Shown {
        bool error = false;
        QString text;
    };
    void Information(const QString& text) override { shown.push_back({false, text}); }
    void Error(const QString& text) override { shown.push_back({true, text}); }
    std::vector<Shown> shown;
};

class ScriptedDialogs : public BrowserDialogs {
  public:
    std::string ChooseFile(QWidget*, const std::string& folder) override {
        asked_folder = folder;
        return file;
    }
    bool ChoosePages(QWidget*, int& from, int& to) override {
        if (range_from > 0) {
            from = range_from;
            to = range_to;
        }
        return print;
    }
    std::string file;          // the answer of the open dialog
    std::string asked_folder;  // where it started
    bool print = true;         // the print dialog's OK
    int range_from = 0;        // > 0: a chosen page range
    int range_to = 0;
};

// Clicks a link in the viewer shown, as the mouse would.
inline void ClickLink(TFormBrowser& form, const std::string& url) {
    viewer::TDocViewer* v = form.FrameViewer->CurrentViewer();
    ASSERT_NE(v, nullptr);
    v->Guarded([&] {
        bool handled = false;
        form.FrameViewer->HotSpotClick(*v, url, handled);
    });
}

class BrowserTest : public ::testing::Test {
  protected:
    // Starts a window on the folder (the test folder when empty) and shows it.
    void Open(const std::string& program_dir = {}, int width = 700, int height = 500) {
        BrowserSetup setup;
        setup.ProgramDir = program_dir.empty() ? dir.Dir() : program_dir;
        setup.OutsidePrograms = &launcher;
        setup.UserMessages = &messages;
        setup.Dialogs = &dialogs;
        form = std::make_unique<TFormBrowser>(std::move(setup));
        form->resize(width, height);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Writes a page (a plain name gets <TITLE>name</TITLE> and a line of text).
    std::string Page(const std::string& name, const std::string& html = {}) {
        return dir.Write(name, html.empty() ? "<TITLE>" + name + "</TITLE>Page " + name : html);
    }
    // The start pages of both languages and help.ini.
    void WriteHelpFolder(const std::string& language = "eng") {
        Page("eng/index.htm", "<TITLE>Start</TITLE>English start page");
        Page("ger/index.htm", "<TITLE>Start</TITLE>Deutsche Startseite");
        dir.Write("help.ini", "[OPTIONS]\r\nLanguage=" + language + "\r\n");
    }
    std::string Loaded() const { return form->FrameViewer->LoadedFileName(); }
    // Sends what the window prints to a PDF file in the test folder; answers its path.
    QString PrintToPdf() {
        QPrinter& printer = viewer::SelectedPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = QString::fromStdString(dir.Dir() + "out.pdf");
        printer.setOutputFileName(pdf);
        return pdf;
    }
    // The text of a PDF file as pdftotext lays it out.
    static QString PdfText(const QString& pdftotext, const QString& pdf) {
        QProcess run;
        run.start(pdftotext, {"-layout", pdf, "-"});
        EXPECT_TRUE(run.waitForFinished(10000));
        return QString::fromLocal8Bit(run.readAllStandardOutput());
    }
    // Lets posted events (form submissions, deferred deletions) run.
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    engine::testing::TempDir dir;
    FakeLauncher launcher;
    RecordingMessages messages;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFormBrowser> form;
};

}  // namespace helpbrowser
