#include "viewer/control_widgets.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <type_traits>

#include "htmldoc/form_controls.h"
#include "htmldoc/qt_canvas.h"
#include "htmldoc/windows1252.h"

namespace viewer {

namespace {

QString FromDocument(const std::string& bytes) {
    const std::u16string text = htmldoc::Windows1252ToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Widget text back in the document's character set; characters it lacks become "?".
std::string ToDocument(const QString& text) {
    static const std::array<char16_t, 256> unicodeOf = [] {
        std::array<char16_t, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[static_cast<std::size_t>(b)] =
                htmldoc::Windows1252ToUnicode(static_cast<unsigned char>(b));
        return table;
    }();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        char byte = '?';
        for (int b = 0; b < 256; ++b)
            if (unicodeOf[static_cast<std::size_t>(b)] == c.unicode()) {
                byte = static_cast<char>(b);
                break;
            }
        bytes += byte;
    }
    return bytes;
}

// A control's font as the document's canvas makes it for the screen.
QFont FontFor(const htmldoc::FontSpec& desc) {
    QFont f(htmldoc::ResolveFontFamily(desc.family));
    f.setPixelSize(std::max(1, htmldoc::MulDiv(desc.pointSize, 96, 72)));
    f.setBold(desc.bold);
    f.setItalic(desc.italic);
    f.setUnderline(desc.underline);
    f.setStrikeOut(desc.strikeOut);
    return f;
}

// Passes the widget's focus changes and key presses to the control's events.
class EventRelay : public QObject {
  public:
    EventRelay(htmldoc::ControlWidget& control, QObject* parent)
        : QObject(parent), control_(control) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                if (control_.OnEnter) control_.OnEnter();
                break;
            case QEvent::FocusOut:
                if (control_.OnExit) control_.OnExit();
                break;
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
                if (control_.OnKeyDown) control_.OnKeyDown(enter ? htmldoc::kEnterKey : key);
                break;
            }
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    htmldoc::ControlWidget& control_;
};

// One Qt widget of a form control. The widget goes with this object; should the surface go
// first (it owns its children), the pointer knows.
template <typename W>
class QtControlWidget : public htmldoc::ControlWidget {
  public:
    explicit QtControlWidget(W* widget) : widget_(widget) {
        widget_->installEventFilter(new EventRelay(*this, widget_));
        widget_->move(0, -400);
        widget_->show();
    }
    ~QtControlWidget() override {
        // A focused widget loses its focus as it goes: the control is gone by then.
        OnClick = nullptr;
        OnEnter = nullptr;
        OnExit = nullptr;
        OnKeyDown = nullptr;
        delete widget_.data();
    }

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
    void SetFont(const htmldoc::FontSpec& font) override {
        if (widget_) widget_->setFont(FontFor(font));
    }
    // The inside of the given size, the widget's own frame around it.
    void SetClientSize(int width, int height) override {
        int frame = 2;
        if constexpr (std::is_base_of_v<QFrame, W>) {
            if (widget_) frame = widget_->frameWidth();
        }
        SetSize(width + 2 * frame, height + 2 * frame);
    }

  protected:
    QPointer<W> widget_;
};

class EditWidget : public QtControlWidget<QLineEdit> {
  public:
    using QtControlWidget::QtControlWidget;
    void SetText(const std::string& text) override { widget_->setText(FromDocument(text)); }
    std::string Text() const override { return ToDocument(widget_->text()); }
    void SetMaxLength(int length) override { widget_->setMaxLength(length > 0 ? length : 32767); }
};

class ButtonWidget : public QtControlWidget<QPushButton> {
  public:
    explicit ButtonWidget(QPushButton* button) : QtControlWidget(button) {
        QObject::connect(button, &QPushButton::clicked, button, [this] {
            if (OnClick) OnClick();
        });
    }
    void SetText(const std::string& text) override { widget_->setText(FromDocument(text)); }
    std::string Text() const override { return ToDocument(widget_->text()); }
};

// Check boxes toggle on a click; a radio button is checked by a click and never unchecked by
// one (the form unchecks the others of its group).
template <typename W>
class CheckWidget : public QtControlWidget<W> {
  public:
    explicit CheckWidget(W* box) : QtControlWidget<W>(box) {
        QObject::connect(box, &W::clicked, box, [this] {
            if constexpr (std::is_same_v<W, QRadioButton>) this->widget_->setChecked(true);
            if (this->OnClick) this->OnClick();
        });
    }
    void SetChecked(bool checked) override { this->widget_->setChecked(checked); }
    bool Checked() const override { return this->widget_->isChecked(); }
};

// The extent of a scroll bar of a list or memo.
int ScrollBarExtent(const QWidget& widget) {
    return widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &widget);
}

// The document sizes the inside of a list box and a memo as their text needs it: rows one
// font height apart, the scroll bars around that room rather than in it.
class ListWidget : public QtControlWidget<QListWidget> {
  public:
    explicit ListWidget(QListWidget* list) : QtControlWidget(list) {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setUniformItemSizes(true);
        list->setSpacing(0);
    }
    void SetFont(const htmldoc::FontSpec& font) override {
        QtControlWidget::SetFont(font);
        FitRows();
    }
    void SetClientSize(int width, int height) override {
        const int frame = widget_->frameWidth();
        const bool scrolls = widget_->count() * RowHeight() > height;
        widget_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
        SetSize(width + 2 * frame + (scrolls ? ScrollBarExtent(*widget_) : 0), height + 2 * frame);
    }
    void SetMultiSelect(bool multiple) override {
        widget_->setSelectionMode(multiple ? QAbstractItemView::MultiSelection
                                           : QAbstractItemView::SingleSelection);
    }
    void SetItems(const std::vector<std::string>& items) override {
        widget_->clear();
        for (const std::string& item : items)
            widget_->addItem(FromDocument(item));
        FitRows();
    }
    int ItemCount() const override { return widget_->count(); }
    std::string ItemText(int index) const override {
        const QListWidgetItem* item = widget_->item(index);
        return item ? ToDocument(item->text()) : std::string();
    }
    void SetItemSelected(int index, bool selected) override {
        if (QListWidgetItem* item = widget_->item(index)) item->setSelected(selected);
    }
    bool ItemSelected(int index) const override {
        const QListWidgetItem* item = widget_->item(index);
        return item && item->isSelected();
    }
    void SetItemIndex(int index) override {
        widget_->setCurrentRow(index);
        if (index < 0) widget_->clearSelection();
    }
    int ItemIndex() const override {
        if (widget_->selectionMode() == QAbstractItemView::SingleSelection) {
            const auto selected = widget_->selectedItems();
            return selected.isEmpty() ? -1 : widget_->row(selected.first());
        }
        return widget_->currentRow();
    }
    void SetTopIndex(int index) override {
        if (QListWidgetItem* item = widget_->item(index))
            widget_->scrollToItem(item, QAbstractItemView::PositionAtTop);
    }
    int TopIndex() const override {
        const QModelIndex top = widget_->indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
    }

  private:
    // One row is one line of the list's font high, as the document counts it.
    int RowHeight() const { return QFontMetrics(widget_->font()).height(); }
    void FitRows() {
        for (int i = 0; i < widget_->count(); ++i)
            widget_->item(i)->setSizeHint(QSize(-1, RowHeight()));
    }
};

class ComboWidget : public QtControlWidget<QComboBox> {
  public:
    using QtControlWidget::QtControlWidget;
    void SetItems(const std::vector<std::string>& items) override {
        widget_->clear();
        for (const std::string& item : items)
            widget_->addItem(FromDocument(item));
    }
    int ItemCount() const override { return widget_->count(); }
    std::string ItemText(int index) const override { return ToDocument(widget_->itemText(index)); }
    void SetItemIndex(int index) override { widget_->setCurrentIndex(index); }
    int ItemIndex() const override { return widget_->currentIndex(); }
};

class MemoWidget : public QtControlWidget<QPlainTextEdit> {
  public:
    explicit MemoWidget(QPlainTextEdit* memo) : QtControlWidget(memo) {
        // The document leaves 5 pixels beside the lines.
        memo->document()->setDocumentMargin(2);
    }
    void SetClientSize(int width, int height) override {
        const int frame = widget_->frameWidth();
        const int bar = ScrollBarExtent(*widget_);
        const bool vertical = widget_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
        const bool horizontal = widget_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
        SetSize(width + 2 * frame + (vertical ? bar : 0),
                height + 2 * frame + (horizontal ? bar : 0));
    }
    void SetLines(const std::vector<std::string>& lines) override {
        QStringList text;
        for (const std::string& line : lines)
            text << FromDocument(line);
        widget_->setPlainText(text.join(QLatin1Char('\n')));
        widget_->moveCursor(QTextCursor::Start);
    }
    std::vector<std::string> Lines() const override {
        std::vector<std::string> lines;
        const QString text = widget_->toPlainText();
        if (text.isEmpty()) return lines;
        for (const QString& line : text.split(QLatin1Char('\n')))
            lines.push_back(ToDocument(line));
        return lines;
    }
    void SetWordWrap(bool wrap) override {
        widget_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        widget_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        widget_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff
                                                   : Qt::ScrollBarAlwaysOn);
    }
};

}  // namespace

std::unique_ptr<htmldoc::ControlWidget> MakeControlWidget(htmldoc::ControlWidgetKind kind,
                                                          QWidget* surface) {
    using Kind = htmldoc::ControlWidgetKind;
    switch (kind) {
        case Kind::Edit:
            return std::make_unique<EditWidget>(new QLineEdit(surface));
        case Kind::Password: {
            auto* edit = new QLineEdit(surface);
            edit->setEchoMode(QLineEdit::Password);
            return std::make_unique<EditWidget>(edit);
        }
        case Kind::Button:
            return std::make_unique<ButtonWidget>(new QPushButton(surface));
        case Kind::CheckBox:
            return std::make_unique<CheckWidget<QCheckBox>>(new QCheckBox(surface));
        case Kind::RadioButton: {
            auto* radio = new QRadioButton(surface);
            radio->setAutoExclusive(false);  // the form keeps its groups itself
            return std::make_unique<CheckWidget<QRadioButton>>(radio);
        }
        case Kind::ListBox:
            return std::make_unique<ListWidget>(new QListWidget(surface));
        case Kind::ComboBox:
            return std::make_unique<ComboWidget>(new QComboBox(surface));
        case Kind::Memo:
            return std::make_unique<MemoWidget>(new QPlainTextEdit(surface));
    }
    return nullptr;
}

}  // namespace viewer
