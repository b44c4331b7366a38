#pragma once
// A page drawn into a picture rather than shown in a window (the render_page tool): its
// pictures are found beside the page, and its form controls are drawn as the likenesses a
// printout shows of them. The controls get widgets without a window that keep only their size
// and place; after the page is drawn, DrawControlLikenesses draws every control where the
// drawing put its widget.

#include <memory>
#include <string>

#include "htmldoc/document_host.h"

namespace htmldoc {

class TSectionList;

class PaperDocumentHost : public NullDocumentHost {
  public:
    // folder: where the page lies; names of pictures and backgrounds are relative to it.
    explicit PaperDocumentHost(std::string folder);

    std::string ExpandName(const std::string& name) override;
    std::unique_ptr<ControlWidget> CreateWidget(ControlWidgetKind kind) override;
    WidgetSize SizeWidget(const WidgetSizeRequest& request) override;

  private:
    std::string folder_;
};

// Draws the printed likeness of each control that the last drawing of root placed.
void DrawControlLikenesses(TSectionList& root, Canvas& canvas);

}  // namespace htmldoc
