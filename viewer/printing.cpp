/*
 * Holds the printing side of the viewer: the page geometry of a job, a wrapper that tracks whether
 * a QPrinter job is open, and the process-wide selected and current printers. ComputePrintGeometry
 * turns centimetre margins and a PrintDevice, read by DeviceOf, into printer-pixel margins and the
 * same area in screen pixels. A TvwPrinter runs OpenDocument, then Painter, PrintCanvas and
 * NextPage, then CloseDocument or CancelDocument; each throws EPrinter when called in the wrong
 * state.
 */
#include "viewer/printing.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageLayout>
#include <cmath>

#include "htmldoc/windows1252.h"
#include "viewer/viewer_globals.h"

namespace viewer {

namespace {

int Centimetres(double cm, int ppi) {
    // 2 cm at 300 ppi: 2 / 2.54 * 300 = 236.2, rounded to 236.
    return static_cast<int>(std::lround(cm / 2.54 * ppi));
}

QString FromDocumentText(const std::string& bytes) {
    const std::u16string text = htmldoc::Windows1252ToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ViewerGlobals& Globals() {
    // Function-local static, made on first use.
    static ViewerGlobals globals;
    return globals;
}

PrintGeometry ComputePrintGeometry(double marginLeft, double marginRight, double marginTop,
                                   double marginBottom, const PrintDevice& d, int screenPpi) {
    using htmldoc::MulDiv;
    PrintGeometry g;
    // The unprintable strip right of the printable area: paper 2550 wide, printable 2450 from
    // offset 50 leaves 50; a negative result becomes 0.
    const int rightBand = std::max(0, d.physicalWidth - d.horizontalResolution - d.offsetX);
    const int bottomBand = std::max(0, d.physicalHeight - d.verticalResolution - d.offsetY);
    // Margins count from the paper edge, so the unprintable band is taken off: 2 cm at 300 ppi
    // with offset 50 gives 186 from the printable edge.
    g.left = Centimetres(marginLeft, d.ppiX) - d.offsetX;
    g.right = Centimetres(marginRight, d.ppiX) - rightBand;
    g.top = Centimetres(marginTop, d.ppiY) - d.offsetY;
    g.bottom = Centimetres(marginBottom, d.ppiY) - bottomBand;
    g.contentWidth = d.horizontalResolution - g.right - g.left;
    g.contentHeight = d.verticalResolution - g.top - g.bottom;
    // The same lengths in screen pixels: a content width of 2400 at 300 ppi becomes 2400 * 96 /
    // 300 = 768.
    g.docLeft = MulDiv(g.left, screenPpi, d.ppiX);
    g.docWidth = MulDiv(g.contentWidth, screenPpi, d.ppiX);
    g.docTop = MulDiv(g.top, screenPpi, d.ppiY);
    g.docHeight = MulDiv(g.contentHeight, screenPpi, d.ppiY);
    g.docPageHeight = MulDiv(d.verticalResolution, screenPpi, d.ppiY);
    g.docPageWidth = MulDiv(d.horizontalResolution, screenPpi, d.ppiX);
    return g;
}

PrintDevice DeviceOf(QPrinter& printer) {
    PrintDevice d;
    d.ppiX = printer.logicalDpiX();
    d.ppiY = printer.logicalDpiY();
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    d.horizontalResolution = static_cast<int>(std::lround(page.width()));
    d.verticalResolution = static_cast<int>(std::lround(page.height()));
    // Without a valid paper rectangle the physical size and offsets stay as PrintDevice sets them.
    if (paper.isValid()) {
        d.physicalWidth = static_cast<int>(std::lround(paper.width()));
        d.physicalHeight = static_cast<int>(std::lround(paper.height()));
        d.offsetX = static_cast<int>(std::lround(page.left() - paper.left()));
        d.offsetY = static_cast<int>(std::lround(page.top() - paper.top()));
    }
    return d;
}

TvwPrinter::TvwPrinter(QPrinter& printer) : printer_(printer) {}

TvwPrinter::~TvwPrinter() {
    // Only an open job is closed; a destructor must not throw, so its errors are dropped.
    if (Printing) {
        try {
            CloseDocument();
        } catch (...) {
            // The job ends with the object either way.
        }
    }
}

void TvwPrinter::CheckPrinting(bool expected) const {
    if (Printing == expected) return;
    throw EPrinter(expected ? "Der Drucker ist nicht am Drucken" : "Das Drucken ist im Gang");
}

void TvwPrinter::OpenDocument() {
    CheckPrinting(false);
    // The job name is the first 31 bytes of the title, read as Windows-1252.
    printer_.setDocName(FromDocumentText(Title.substr(0, 31)));
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(&printer_)) throw EPrinter("Ausgewählter Drucker ist ungültig");
    htmldoc::DeviceInfo info;
    info.dpi = 96;  // documents are measured in screen pixels and scaled onto the paper
    info.isPrinter = true;
    info.monochrome = printer_.colorMode() == QPrinter::GrayScale;
    // The canvas borrows the painter, which moves to painter_ only after begin succeeds; on
    // failure the local unique_ptr frees it.
    canvas_ = std::make_unique<htmldoc::QtCanvas>(info, painter.get());
    painter_ = std::move(painter);
    Printing = true;
    Aborted = false;
    PageNumber = 1;
}

void TvwPrinter::NextPage() {
    CheckPrinting(true);
    printer_.newPage();
    ++PageNumber;
}

void TvwPrinter::CloseDocument() {
    CheckPrinting(true);
    // The canvas goes before the painter it points to.
    canvas_.reset();
    if (painter_) painter_->end();
    painter_.reset();
    Printing = false;
    Aborted = false;
    PageNumber = 0;
}

void TvwPrinter::CancelDocument() {
    CheckPrinting(true);
    // A job written to a file is not aborted through the printer: the painter is ended and the
    // partly written file removed.
    const bool toFile = !printer_.outputFileName().isEmpty();
    if (!toFile) printer_.abort();
    canvas_.reset();
    if (painter_) painter_->end();
    painter_.reset();
    if (toFile) QFile::remove(printer_.outputFileName());
    Printing = false;
    Aborted = false;
    PageNumber = 0;
}

QPainter& TvwPrinter::Painter() {
    CheckPrinting(true);
    return *painter_;
}

htmldoc::QtCanvas& TvwPrinter::PrintCanvas() {
    CheckPrinting(true);
    return *canvas_;
}

int TvwPrinter::PrintableWidth() const {
    return static_cast<int>(std::lround(printer_.pageRect(QPrinter::DevicePixel).width()));
}

int TvwPrinter::PrintableHeight() const {
    return static_cast<int>(std::lround(printer_.pageRect(QPrinter::DevicePixel).height()));
}

QPrinter& SelectedPrinter() {
    auto& selected = Globals().SelectedPrinter;
    if (!selected) {
        selected = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Printers go with the application object, before Qt's own clean-up.
        qAddPostRoutine([] {
            // CurrentPrinter goes first, because its TvwPrinter holds a reference to the selected
            // QPrinter.
            Globals().CurrentPrinter.reset();
            Globals().SelectedPrinter.reset();
        });
    }
    return *selected;
}

TvwPrinter& CurrentPrinter() {
    auto& current = Globals().CurrentPrinter;
    // Made on the first call, around the selected QPrinter.
    if (!current) current = std::make_unique<TvwPrinter>(SelectedPrinter());
    return *current;
}

std::unique_ptr<TvwPrinter> SwapPrinter(std::unique_ptr<TvwPrinter> printer) {
    // Installs printer as the current one and hands back the previous one, which may be null.
    std::swap(Globals().CurrentPrinter, printer);
    return printer;
}

}  // namespace viewer
