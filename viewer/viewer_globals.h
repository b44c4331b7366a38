#pragma once
// What the viewers of one program share: the selected printer and the current printer object,
// and the maker of the real widgets of form controls.

#include <QPrinter>
#include <functional>
#include <memory>

#include "htmldoc/document_host.h"

class QWidget;

namespace viewer {

class TvwPrinter;

// Makes the real widget of a form control as a child of the document surface; null when the
// program shows no widgets.
using ControlWidgetFactory = std::function<std::unique_ptr<htmldoc::ControlWidget>(
    htmldoc::ControlWidgetKind kind, QWidget* surface)>;

struct ViewerGlobals {
    std::unique_ptr<QPrinter> SelectedPrinter;
    std::unique_ptr<TvwPrinter> CurrentPrinter;
    ControlWidgetFactory MakeControlWidget;
};

// The one instance, alive until the program ends.
ViewerGlobals& Globals();

}  // namespace viewer
