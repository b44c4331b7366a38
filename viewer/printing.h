#pragma once
// The viewer's printer object: a print job on the program's selected printer (a QPrinter that
// the application's print dialog sets up, or that prints to a PDF file), its page canvas, and
// the arithmetic that turns print margins in centimetres into the page areas a document is
// printed in.

#include <QPainter>
#include <QPrinter>
#include <memory>
#include <stdexcept>
#include <string>

#include "htmldoc/qt_canvas.h"

namespace viewer {

// A printer that cannot print, or a job used in the wrong state.
class EPrinter : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where a page's content goes, in device pixels (L, R, T, B, CW, CH) and in document units of
// screen pixels (the primed sizes).
struct PrintGeometry {
    int left = 0;  // L: left margin from the printable area's left edge
    int right = 0;
    int top = 0;
    int bottom = 0;
    int contentWidth = 0;  // CW
    int contentHeight = 0;
    int docLeft = 0;        // L'
    int docWidth = 0;       // W'
    int docTop = 0;         // T'
    int docHeight = 0;      // H'
    int docPageWidth = 0;   // PWd: the printable width
    int docPageHeight = 0;  // PHd
};

struct PrintDevice {
    int ppiX = 600;
    int ppiY = 600;
    int horizontalResolution = 0;  // printable area in device pixels
    int verticalResolution = 0;
    int physicalWidth = -1;  // the whole sheet; -1 when unknown
    int physicalHeight = -1;
    int offsetX = 0;  // printable area's corner on the sheet
    int offsetY = 0;
};

// Margins in centimetres on a device; the unprintable bands on the right and at the bottom are
// taken off the right and bottom margins, the printing offset off the left and top ones.
PrintGeometry ComputePrintGeometry(double marginLeft, double marginRight, double marginTop,
                                   double marginBottom, const PrintDevice& device, int screenPpi);

// The printable area, resolution and offsets of a Qt printer.
PrintDevice DeviceOf(QPrinter& printer);

class TvwPrinter {
  public:
    // Prints on printer (not owned; it outlives the object).
    explicit TvwPrinter(QPrinter& printer);
    ~TvwPrinter();
    TvwPrinter(const TvwPrinter&) = delete;
    TvwPrinter& operator=(const TvwPrinter&) = delete;

    int PageNumber = 0;  // 1 after OpenDocument, +1 per NextPage, 0 after closing
    std::string Title;   // the document name the job gets (its first 31 characters)
    bool Printing = false;
    bool Aborted = false;

    void OpenDocument();
    void NextPage();
    void CloseDocument();
    // Aborts the job; a job printing to a file leaves no file behind.
    void CancelDocument();
    // Throws EPrinter when the printing state differs from the expectation.
    void CheckPrinting(bool expected) const;

    // Drawing while a document is open; both throw outside one.
    QPainter& Painter();
    htmldoc::QtCanvas& PrintCanvas();
    int PrintableWidth() const;
    int PrintableHeight() const;
    QPrinter& Device() { return printer_; }

  private:
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<htmldoc::QtCanvas> canvas_;
};

// The program's selected printer (created on first use): the print dialog sets it up.
QPrinter& SelectedPrinter();
// The current printer object, created on first use for the selected printer.
TvwPrinter& CurrentPrinter();
// Makes printer current and gives back the previous one (either may be null).
std::unique_ptr<TvwPrinter> SwapPrinter(std::unique_ptr<TvwPrinter> printer);

}  // namespace viewer
