// Printing the shown document: a copy of the document is laid out at the printable width and
// drawn page by page; every page starts with the first line that did not fit on the one before.
#include <QTransform>

#include "viewer/doc_viewer.h"
#include "viewer/printing.h"
#include "viewer/processing_scope.h"

namespace viewer {

namespace {

constexpr int kScreenPpi = 96;
constexpr htmldoc::Color kWhite = 0x00FFFFFFu;

// Restores the previous current printer however printing ends.
class PrinterSwap {
  public:
    explicit PrinterSwap(std::unique_ptr<TvwPrinter> printer)
        : previous_(SwapPrinter(std::move(printer))) {}
    ~PrinterSwap() { SwapPrinter(std::move(previous_)); }
    PrinterSwap(const PrinterSwap&) = delete;
    PrinterSwap& operator=(const PrinterSwap&) = delete;

  private:
    std::unique_ptr<TvwPrinter> previous_;
};

}  // namespace

void TDocViewer::PrintPages(int fromPage, int toPage) {
    printPageCounter_ = 0;
    if (processing_ || root_.empty()) return;
    ProcessingScope processing([this](bool on) { SetProcessing(on); }, true);
    SyncRootEvents();
    htmldoc::TSectionList copy(root_);
    copy.ViewTop = 0;
    copy.PrintMode = true;
    copy.BackgroundColor = kWhite;

    PrinterSwap swap(std::make_unique<TvwPrinter>(SelectedPrinter()));
    TvwPrinter& printer = CurrentPrinter();
    printPageCounter_ = 1;
    if (!title_.empty()) printer.Title = title_;

    const PrintDevice device = DeviceOf(printer.Device());
    const PrintGeometry g = ComputePrintGeometry(PrintMarginLeft, PrintMarginRight, PrintMarginTop,
                                                 PrintMarginBottom, device, kScreenPpi);
    if (g.contentWidth <= 0 || g.contentHeight <= 0 || g.docWidth <= 0 || g.docHeight <= 0) {
        printPageCounter_ = 0;
        ReportError("The print margins leave no room on the page for the document.");
        return;
    }

    printer.OpenDocument();
    QPainter& painter = printer.Painter();
    htmldoc::QtCanvas& canvas = printer.PrintCanvas();
    const double sx = static_cast<double>(device.ppiX) / kScreenPpi;
    const double sy = static_cast<double>(device.ppiY) / kScreenPpi;
    int widest = 0;
    const int length = copy.LayoutDocument(canvas, 0, g.docWidth, widest);
    const QRect clip(0, g.top - 1, g.contentWidth + g.left + 2, g.contentHeight + 3);

    bool printed = false;
    bool stop = false;
    int y = 0;
    auto finish = [&] {
        painter.setClipping(false);
        if (printed)
            printer.CloseDocument();
        else
            printer.CancelDocument();  // nothing was printed: no blank sheet
        --printPageCounter_;
    };
    try {
        while (printPageCounter_ <= toPage && !stop) {
            const htmldoc::Rect page{g.docLeft, y, g.docWidth + g.docLeft, y + g.docHeight};
            painter.resetTransform();
            painter.setClipRect(clip);
            painter.setTransform(QTransform::fromScale(sx, sy).translate(0, g.docTop - y));
            if (printPageCounter_ < fromPage) {
                // Pages before the first wanted one are drawn off the paper: each page starts
                // where the drawing of the one before stopped.
                copy.DrawContents(canvas, page, g.docWidth, 3 * g.docWidth + g.docLeft, 0);
            } else {
                copy.DrawContents(canvas, page, g.docWidth, g.docLeft, 0);
                painter.setClipping(false);
                canvas.fillRect(
                    {g.docLeft, copy.ClipBottom, g.docWidth + g.docLeft, y + g.docHeight}, kWhite);
                canvas.fillRect({g.docLeft, y - g.docTop, g.docWidth + g.docLeft, y}, kWhite);
                printed = true;
                if (OnPrintHeader) {
                    painter.setTransform(QTransform::fromScale(sx, sy));
                    OnPrintHeader(*this, canvas, printPageCounter_, g.docPageWidth, g.docTop, stop);
                }
                if (OnPrintFooter) {
                    painter.setTransform(
                        QTransform::fromScale(sx, sy).translate(0, g.docTop + g.docHeight));
                    OnPrintFooter(*this, canvas, printPageCounter_, g.docPageWidth,
                                  g.docPageHeight - g.docTop - g.docHeight, stop);
                }
            }
            // The next page starts with the first line that did not fit, and always further
            // down than this one.
            y = copy.ClipBottom > y ? copy.ClipBottom : y + g.docHeight;
            if (length <= y) stop = true;
            if (!stop && fromPage <= printPageCounter_ && printPageCounter_ < toPage)
                printer.NextPage();
            ++printPageCounter_;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

}  // namespace viewer
