#pragma once
// The real widgets of form controls: Qt widgets on the document surface, made for the document
// through the viewer's host interface.

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "htmldoc/document_host.h"
#include "viewer/event_holds.h"

namespace viewer {

// A widget of kind as a child of surface, placed off view (top -400) until its line is drawn.
// Its events hold the pages of holds while they run.
std::unique_ptr<htmldoc::ControlWidget> MakeControlWidget(htmldoc::ControlWidgetKind kind,
                                                          QWidget* surface,
                                                          std::shared_ptr<EventHolds> holds);

// Sizes the widgets of form controls as the surface's style draws them around their content:
// the frame and scroll bars of lists and memos, a drop-down's frame and arrow, the indicator
// of a check box or radio button; edits and buttons take the size asked for. What the style
// adds is measured once per kind and font, without a widget on the surface.
class WidgetSizer {
  public:
    explicit WidgetSizer(const QWidget& surface) : surface_(surface) {}
    htmldoc::WidgetSize SizeFor(const htmldoc::WidgetSizeRequest& request);

  private:
    struct Extra {
        int width = 0;
        int height = 0;
        int bar = 0;               // a scroll bar's extent
        bool fixedHeight = false;  // height is the whole height (a drop-down's)
    };
    Extra Measure(const htmldoc::WidgetSizeRequest& request) const;

    const QWidget& surface_;
    std::map<std::tuple<int, std::string, int, bool, bool>, Extra> extras_;
};

}  // namespace viewer
