#include "viewer/control_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace viewer {

namespace {

// One Qt widget of a form control. The widget goes with this object; should the surface go
// first (it owns its children), the pointer knows.
template <typename W>
class QtControlWidget : public htmldoc::ControlWidget {
  public:
    explicit QtControlWidget(W* widget) : widget_(widget) {
        widget_->move(0, -400);
        widget_->show();
    }
    ~QtControlWidget() override { delete widget_.data(); }

    int Width() const override { return widget_ ? widget_->width() : 0; }
    int Height() const override { return widget_ ? widget_->height() : 0; }
    void SetSize(int width, int height) override {
        if (widget_) widget_->resize(width, height);
    }
    void MoveTo(int left, int top) override {
        if (widget_ && (widget_->x() != left || widget_->y() != top)) widget_->move(left, top);
    }
    int Left() const override { return widget_ ? widget_->x() : 0; }
    int Top() const override { return widget_ ? widget_->y() : 0; }
    void SetVisible(bool visible) override {
        if (widget_ && widget_->isVisibleTo(widget_->parentWidget()) != visible)
            widget_->setVisible(visible);
    }
    bool HasFocus() const override { return widget_ && widget_->hasFocus(); }
    void SetBackground(htmldoc::Color color) override {
        if (!widget_) return;
        QPalette p = widget_->palette();
        p.setColor(QPalette::Window,
                   QColor(htmldoc::RedOf(color), htmldoc::GreenOf(color), htmldoc::BlueOf(color)));
        widget_->setPalette(p);
        widget_->setAutoFillBackground(true);
    }
    void Repaint() override {
        if (widget_) widget_->update();
    }

  protected:
    QPointer<W> widget_;
};

template <typename W>
std::unique_ptr<htmldoc::ControlWidget> Make(W* widget) {
    return std::make_unique<QtControlWidget<W>>(widget);
}

}  // namespace

std::unique_ptr<htmldoc::ControlWidget> MakeControlWidget(htmldoc::ControlWidgetKind kind,
                                                          QWidget* surface) {
    using Kind = htmldoc::ControlWidgetKind;
    switch (kind) {
        case Kind::Edit:
            return Make(new QLineEdit(surface));
        case Kind::Password: {
            auto* edit = new QLineEdit(surface);
            edit->setEchoMode(QLineEdit::Password);
            return Make(edit);
        }
        case Kind::Button:
            return Make(new QPushButton(surface));
        case Kind::CheckBox:
            return Make(new QCheckBox(surface));
        case Kind::RadioButton: {
            auto* radio = new QRadioButton(surface);
            radio->setAutoExclusive(false);  // the form keeps its groups itself
            return Make(radio);
        }
        case Kind::ListBox:
            return Make(new QListWidget(surface));
        case Kind::ComboBox:
            return Make(new QComboBox(surface));
        case Kind::Memo:
            return Make(new QPlainTextEdit(surface));
    }
    return nullptr;
}

}  // namespace viewer
