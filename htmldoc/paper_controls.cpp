#include "htmldoc/paper_controls.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "htmldoc/form_controls.h"
#include "htmldoc/section_model.h"
#include "htmldoc/viewer_utils.h"

namespace htmldoc {

namespace {

// A combo box is as high as one line of its font with its frame, and 30 pixels wider than its
// text for the frame and the arrow; other widgets have a frame of 2 pixels.
constexpr int kComboHeight = 22;
constexpr int kComboExtra = 30;
constexpr int kFrame = 2;

// A widget without a window: it keeps its size and the place the drawing gave it (the control
// keeps its state).
class PaperWidget : public ControlWidget {
  public:
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetSize(int width, int height) override {
        width_ = width;
        height_ = height;
    }
    void MoveTo(int left, int top) override {
        left_ = left;
        top_ = top;
    }
    int Left() const override { return left_; }
    int Top() const override { return top_; }
    void SetVisible(bool) override {}
    bool HasFocus() const override { return false; }
    void SetBackground(Color) override {}
    void Repaint() override {}

  private:
    int width_ = 0;
    int height_ = 0;
    int left_ = 0;
    int top_ = 0;
};

}  // namespace

PaperDocumentHost::PaperDocumentHost(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string PaperDocumentHost::ExpandName(const std::string& name) {
    const std::string n = TrimBlanks(name);
    return n.empty() || n.front() == '/' ? n : folder_ + n;
}

std::unique_ptr<ControlWidget> PaperDocumentHost::CreateWidget(ControlWidgetKind) {
    return std::make_unique<PaperWidget>();
}

WidgetSize PaperDocumentHost::SizeWidget(const WidgetSizeRequest& request) {
    using Kind = ControlWidgetKind;
    switch (request.Kind) {
        case Kind::Edit:
        case Kind::Password:
        case Kind::Button:
            return {request.ClientWidth, request.ClientHeight};
        case Kind::CheckBox:
            return {13, 13};
        case Kind::RadioButton:
            return {13, 14};
        case Kind::ComboBox:
            return {request.ClientWidth + kComboExtra, kComboHeight};
        case Kind::ListBox:
        case Kind::Memo:
            break;
    }
    return {request.ClientWidth + 2 * kFrame, request.ClientHeight + 2 * kFrame};
}

void DrawControlLikenesses(TSectionList& root, Canvas& canvas) {
    if (!root.AllControls) return;
    for (TFormControlObj* control : *root.AllControls)
        if (control->Drawn && control->WindowControl)
            control->DrawOnCanvas(canvas, control->WindowControl->Left(),
                                  control->WindowControl->Top());
}

}  // namespace htmldoc
