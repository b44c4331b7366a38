// The help browser's window against page text of megabytes: a message box of an ONCLICK text, a
// failed link with a long address, the submit dialog with a huge hidden value, and a long title
// printed on every page of a document. Each runs through the window as it is (argument 1) and,
// for comparison, with the page text put into the same widgets whole (argument 0), as the window
// used to. The message boxes are the shipped ones, shown and closed at once instead of waiting
// for OK. A link under the mouse reports the window's least width (counter least_width).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWindow>
#include <fstream>
#include <memory>
#include <string>

#include "bench/qt_bench_main.h"
#include "helpbrowser/browser_text.h"
#include "helpbrowser/browser_window.h"
#include "helpbrowser/link_dispatch.h"
#include "helpbrowser/message_facade.h"
#include "helpbrowser/print_decoration.h"
#include "helpbrowser/submit_dialog.h"
#include "viewer/printing.h"

namespace {

using namespace helpbrowser;

// The shipped boxes, laid out, shown and closed.
class ShowingMessages : public Messages {
  public:
    void Information(const QString& text) override { Show(false, text); }
    void Error(const QString& text) override { Show(true, text); }
    static void Show(bool error, const QString& text) {
        std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, error, text);
        box->show();
        QCoreApplication::processEvents();
        box->close();
    }
};

struct Window {
    Window() {
        std::ofstream(Path("a.htm")) << "<TITLE>A</TITLE>text";
        BrowserSetup setup;
        setup.ProgramDir = dir.path().toStdString();
        setup.UserMessages = &messages;
        form = std::make_unique<TFormBrowser>(std::move(setup));
        form->resize(640, 480);
        form->show();
        for (int i = 0; i < 100 && !form->windowHandle()->isExposed(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Load("a.htm");
    }
    std::string Path(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }
    void Load(const std::string& name) {
        form->FrameViewer->LoadDocument(Path(name));
        QCoreApplication::processEvents();
    }
    viewer::TDocViewer& Viewer() { return *form->FrameViewer->CurrentViewer(); }

    QTemporaryDir dir;
    ShowingMessages messages;
    std::unique_ptr<TFormBrowser> form;
};

void BM_ObjectClickMessage(benchmark::State& state) {
    Window w;
    const std::string onClick(1 << 20, 'c');
    for (auto _ : state) {
        if (state.range(0) == 0)
            ShowingMessages::Show(false, FromWindows1252(onClick));
        else
            w.form->FrameViewer->OnObjectClick(w.Viewer(), nullptr, onClick);
    }
}
BENCHMARK(BM_ObjectClickMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FailedLinkMessage(benchmark::State& state) {
    Window w;
    const std::string url = std::string(1 << 20, 'm') + ".htm";
    for (auto _ : state) {
        if (state.range(0) == 0) {
            ShowingMessages::Show(true, FromLocal("Can't open file: " + w.Path(url)));
        } else {
            w.Viewer().Guarded([&] {
                bool handled = false;
                w.form->FrameViewer->HotSpotClick(w.Viewer(), url, handled);
            });
        }
    }
}
BENCHMARK(BM_FailedLinkMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SubmitHiddenValue(benchmark::State& state) {
    Window w;
    const std::vector<std::string> results = {"hidden=" + std::string(2 << 20, 'h')};
    for (auto _ : state) {
        TSubmitForm& dialog = *w.form->SubmitForm;
        if (state.range(0) == 0) {
            dialog.ResultBox->clear();
            dialog.ResultBox->addItem(FromWindows1252(results[0]));
            dialog.show();
        } else {
            w.form->FrameViewer->OnFormSubmit(w.Viewer(), "send.cgi", "", "", "post", results);
        }
        QCoreApplication::processEvents();
        dialog.close();
    }
}
BENCHMARK(BM_SubmitHiddenValue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// 42 pages under a title of 2 MB, printed to PDF.
void BM_PrintLongTitle(benchmark::State& state) {
    Window w;
    std::string page = "<TITLE>" + std::string(2 << 20, 't') + "</TITLE>";
    for (int i = 0; i < 2000; ++i)
        page += "line " + std::to_string(i) + "<BR>";
    std::ofstream(w.Path("long.htm")) << page;
    w.Load("long.htm");
    if (state.range(0) == 0) {
        // The header as it was drawn: the whole title at the left.
        w.form->FrameViewer->OnPrintHeader = [&w](viewer::TDocViewer&, htmldoc::Canvas& canvas, int,
                                                  int, int, bool&) {
            const htmldoc::FontId font = canvas.createFont({kPrintFontName, kPrintFontSize});
            canvas.drawText(font, {kPrintTextInset, kPrintHeaderTop},
                            w.form->FrameViewer->CurrentViewer()->PageTitle(), 0,
                            {htmldoc::TextAnchor::Top, std::nullopt, std::nullopt});
        };
        w.form->FrameViewer->ForwardEvents();
    }
    QPrinter& printer = viewer::SelectedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(w.Path("out.pdf")));
    for (auto _ : state)
        w.form->Button1Click();
    state.counters["pages"] = w.form->FrameViewer->CurrentViewer()->PrintedPageCounter();
    printer.setOutputFileName(QString());
}
BENCHMARK(BM_PrintLongTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A link of 5,000 characters in the status line: the least width the window then asks for.
void BM_StatusLineLongLink(benchmark::State& state) {
    Window w;
    const std::string text = HotSpotStatusText("", std::string(5000, 'x') + ".htm");
    int least = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            QLabel label;  // the status line as it was
            label.setText(FromWindows1252(text));
            least = label.minimumSizeHint().width();
        } else {
            w.form->HotSpotTargetChange("", std::string(5000, 'x') + ".htm");
            QCoreApplication::processEvents();
            least = w.form->minimumSizeHint().width();
        }
    }
    state.counters["least_width"] = least;
}
BENCHMARK(BM_StatusLineLongLink)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks<QApplication>(argc, argv);
}
