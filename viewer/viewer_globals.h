#pragma once
// What the viewers of one program share: the selected printer and the current printer object.

#include <QPrinter>
#include <memory>

namespace viewer {

class TvwPrinter;

struct ViewerGlobals {
    std::unique_ptr<QPrinter> SelectedPrinter;
    std::unique_ptr<TvwPrinter> CurrentPrinter;
};

// The one instance, alive until the program ends.
ViewerGlobals& Globals();

}  // namespace viewer
