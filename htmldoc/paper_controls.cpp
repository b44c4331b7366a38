#include "htmldoc/paper_controls.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "htmldoc/form_controls.h"
#include "htmldoc/section_model.h"
#include "htmldoc/viewer_utils.h"

namespace htmldoc {

namespace {

// A combo box is as high as one line of its font with its frame.
constexpr int kComboHeight = 22;

// A widget without a window: it holds what it is given and answers it back.
class PaperWidget : public ControlWidget {
  public:
    explicit PaperWidget(ControlWidgetKind kind) {
        if (kind == ControlWidgetKind::ComboBox) height_ = kComboHeight;
    }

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

    void SetText(const std::string& text) override { text_ = text; }
    std::string Text() const override { return text_; }
    void SetLines(const std::vector<std::string>& lines) override { lines_ = lines; }
    std::vector<std::string> Lines() const override { return lines_; }
    void SetChecked(bool checked) override { checked_ = checked; }
    bool Checked() const override { return checked_; }
    void SetMultiSelect(bool multiple) override { multiple_ = multiple; }
    void SetItems(const std::vector<std::string>& items) override {
        items_ = items;
        selected_.assign(items.size(), false);
        index_ = -1;
    }
    int ItemCount() const override { return static_cast<int>(items_.size()); }
    std::string ItemText(int index) const override {
        return Valid(index) ? items_[static_cast<std::size_t>(index)] : std::string();
    }
    void SetItemSelected(int index, bool selected) override {
        if (Valid(index)) selected_[static_cast<std::size_t>(index)] = selected;
    }
    bool ItemSelected(int index) const override {
        return Valid(index) &&
               (multiple_ ? selected_[static_cast<std::size_t>(index)] : index == index_);
    }
    void SetItemIndex(int index) override { index_ = Valid(index) ? index : -1; }
    int ItemIndex() const override { return index_; }
    void SetTopIndex(int index) override { top_index_ = std::max(0, index); }
    int TopIndex() const override { return top_index_; }

  private:
    bool Valid(int index) const { return index >= 0 && index < ItemCount(); }

    int width_ = 0;
    int height_ = 0;
    int left_ = 0;
    int top_ = 0;
    std::string text_;
    std::vector<std::string> lines_;
    bool checked_ = false;
    bool multiple_ = false;
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    int index_ = -1;
    int top_index_ = 0;
};

}  // namespace

PaperDocumentHost::PaperDocumentHost(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string PaperDocumentHost::ExpandName(const std::string& name) {
    const std::string n = TrimBlanks(name);
    return n.empty() || n.front() == '/' ? n : folder_ + n;
}

std::unique_ptr<ControlWidget> PaperDocumentHost::CreateWidget(ControlWidgetKind kind) {
    return std::make_unique<PaperWidget>(kind);
}

void DrawControlLikenesses(TSectionList& root, Canvas& canvas) {
    if (!root.AllControls) return;
    for (TFormControlObj* control : *root.AllControls)
        if (control->Drawn && control->WindowControl)
            control->DrawOnCanvas(canvas, control->WindowControl->Left(),
                                  control->WindowControl->Top());
}

}  // namespace htmldoc
