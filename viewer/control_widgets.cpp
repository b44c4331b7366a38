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
#include <QStyleOptionComboBox>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <type_traits>

#include "htmldoc/form_controls.h"
#include "htmldoc/qt_canvas.h"
#include "htmldoc/windows1252.h"
#include "viewer/paint_panel.h"

namespace viewer {

namespace {

QString FromDocument(const std::string& bytes) {
    const std::u16string text = htmldoc::Windows1252ToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Widget text back in the document's character set; characters it lacks become "?".
std::string ToDocument(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text)
        bytes += htmldoc::UnicodeToWindows1252(c.unicode());
    return bytes;
}

// A control's font as the document's canvas makes it for the screen (whole-pixel advances),
// so that the widget's text takes the room the document measured for it.
QFont FontFor(const htmldoc::FontSpec& desc) {
    QFont f(htmldoc::ResolveFontFamily(desc.family));
    f.setPixelSize(std::max(1, htmldoc::MulDiv(desc.pointSize, 96, 72)));
    f.setBold(desc.bold);
    f.setItalic(desc.italic);
    f.setUnderline(desc.underline);
    f.setStrikeOut(desc.strikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Passes the widget's focus changes, key presses and signals to the control's events. An event
// runs on a copy of the control's handler and is counted, so that the control may let the
// widget go while it runs: the widget is then deleted once the events running now are done.
// While an event runs it holds the pages: a refresh that falls due meanwhile (in a message box
// the event opened, say) waits until it has returned.
class EventRelay : public QObject {
  public:
    EventRelay(htmldoc::ControlWidget& control, QObject* parent, std::shared_ptr<EventHolds> holds)
        : QObject(parent), control_(&control), holds_(std::move(holds)) {}

    template <typename R, typename... Args>
    R Raise(std::function<R(Args...)> htmldoc::ControlWidget::*event, Args... args) {
        if (!control_ || !(control_->*event)) return R();
        const auto call = control_->*event;
        const EventHolds::Hold hold = holds_->Take();
        ++raising_;
        const struct Done {
            int& count;
            ~Done() { --count; }
        } done{raising_};
        return call(args...);
    }
    bool Raising() const { return raising_ > 0; }
    // The control's widget goes: no more events.
    void Detach() { control_ = nullptr; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                Raise(&htmldoc::ControlWidget::OnEnter);
                break;
            case QEvent::FocusOut:
                Raise(&htmldoc::ControlWidget::OnExit);
                break;
            case QEvent::KeyPress: {
                const auto* press = static_cast<QKeyEvent*>(event);
                const int key = press->key();
                if (Tabs(watched, *press)) return true;
                const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
                Raise(&htmldoc::ControlWidget::OnKeyDown, enter ? htmldoc::kEnterKey : key);
                break;
            }
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // Tab and Shift+Tab go to the control's neighbours in the document when it moves the focus.
    // A memo takes Ctrl+Tab for Tab and never a tab character: past the document's first or
    // last control its Tab goes on to the window's widgets beyond the document.
    bool Tabs(QObject* watched, const QKeyEvent& press) {
        const int key = press.key();
        const Qt::KeyboardModifiers modifiers = press.modifiers();
        if ((key != Qt::Key_Tab && key != Qt::Key_Backtab) || (modifiers & Qt::AltModifier) ||
            ((modifiers & Qt::ControlModifier) && !memo_))
            return false;
        const bool forward = key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
        if (Raise(&htmldoc::ControlWidget::OnTab, forward)) return true;
        if (!memo_) return false;  // the window moves the focus on
        auto* widget = qobject_cast<QWidget*>(watched);
        if (QWidget* next = widget ? TabStopBeyond(*widget, forward) : nullptr)
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

    // The widget of the window that Tab (or Shift+Tab) reaches from the control's widget, passing
    // over the document's other controls; none when the document is all the window holds.
    static QWidget* TabStopBeyond(QWidget& widget, bool forward) {
        const QWidget* surface = widget.parentWidget();
        for (QWidget* next = forward ? widget.nextInFocusChain() : widget.previousInFocusChain();
             next && next != &widget;
             next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && next->isVisible() &&
                next->isEnabled() && next->window() == widget.window() &&
                (!surface || !surface->isAncestorOf(next)))
                return next;
        }
        return nullptr;
    }

  public:
    // The widget is a memo: its Tab keys never reach it.
    void TabsOfAMemo() { memo_ = true; }

  private:
    htmldoc::ControlWidget* control_;
    std::shared_ptr<EventHolds> holds_;
    int raising_ = 0;
    bool memo_ = false;
};

// One Qt widget of a form control. The widget goes with this object; should the surface go
// first (it owns its children), the pointer knows.
template <typename W>
class QtControlWidget : public htmldoc::ControlWidget {
  public:
    QtControlWidget(W* widget, std::shared_ptr<EventHolds> holds)
        : widget_(widget), relay_(new EventRelay(*this, widget, std::move(holds))) {
        widget_->installEventFilter(relay_);
        widget_->move(0, -400);
        widget_->show();
    }
    ~QtControlWidget() override {
        // A focused widget loses its focus as it goes: the control is gone by then. While one of
        // the widget's own events runs, the widget leaves the surface at once and is deleted
        // once that event is done. While the surface paints (it lets go of the widgets of lines
        // scrolled out of view), the window's repaint may hold this widget's pending update in
        // hand, to draw it next: the widget is hidden, leaves the surface for the viewer (the
        // window can still place it) and is deleted on the next turn of the event loop.
        OnClick = nullptr;
        OnEnter = nullptr;
        OnExit = nullptr;
        OnKeyDown = nullptr;
        OnTab = nullptr;
        OnChange = nullptr;
        QWidget* widget = widget_.data();
        if (!widget) return;
        relay_->Detach();
        QObject::disconnect(widget, nullptr, widget, nullptr);  // the signals that reach here
        const auto* surface = dynamic_cast<const TPaintPanel*>(widget->parentWidget());
        const bool painting = surface && surface->Painting();
        if (!relay_->Raising() && !painting) {
            delete widget;
            return;
        }
        widget->hide();
        widget->setParent(painting ? surface->parentWidget() : nullptr);
        widget->deleteLater();
    }

    int Width() const override { return widget_ ? widget_->width() : 0; }
    int Height() const override { return widget_ ? widget_->height() : 0; }
    void SetSize(int width, int height) override {
        if (widget_ && widget_->size() != QSize(width, height)) widget_->resize(width, height);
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
        // A button fills its background in the Button colour, not the Window colour.
        const QColor shown(htmldoc::RedOf(color), htmldoc::GreenOf(color), htmldoc::BlueOf(color));
        p.setColor(QPalette::Window, shown);
        p.setColor(widget_->backgroundRole(), shown);
        widget_->setPalette(p);
        widget_->setAutoFillBackground(true);
    }
    void Repaint() override {
        if (widget_) widget_->update();
    }
    void SetFont(const htmldoc::FontSpec& font) override {
        if (widget_) widget_->setFont(FontFor(font));
    }
    void TakeFocus() override {
        if (widget_) widget_->setFocus(Qt::TabFocusReason);
    }

  protected:
    QPointer<W> widget_;
    EventRelay* relay_;  // a child of the widget
};

class EditWidget : public QtControlWidget<QLineEdit> {
  public:
    EditWidget(QLineEdit* edit, std::shared_ptr<EventHolds> holds)
        : QtControlWidget(edit, std::move(holds)) {
        QObject::connect(edit, &QLineEdit::textChanged, edit,
                         [this] { relay_->Raise(&htmldoc::ControlWidget::OnChange); });
    }
    void SetText(const std::string& text) override { widget_->setText(FromDocument(text)); }
    std::string Text() const override { return ToDocument(widget_->text()); }
    void SetMaxLength(int length) override { widget_->setMaxLength(length > 0 ? length : 32767); }
    void SetReadOnly(bool readOnly) override { widget_->setReadOnly(readOnly); }
};

class ButtonWidget : public QtControlWidget<QPushButton> {
  public:
    ButtonWidget(QPushButton* button, std::shared_ptr<EventHolds> holds)
        : QtControlWidget(button, std::move(holds)) {
        QObject::connect(button, &QPushButton::clicked, button,
                         [this] { relay_->Raise(&htmldoc::ControlWidget::OnClick); });
    }
    void SetText(const std::string& text) override { widget_->setText(FromDocument(text)); }
    std::string Text() const override { return ToDocument(widget_->text()); }
};

// Check boxes toggle on a click; a radio button is checked by a click and never unchecked by
// one (the form unchecks the others of its group).
template <typename W>
class CheckWidget : public QtControlWidget<W> {
  public:
    CheckWidget(W* box, std::shared_ptr<EventHolds> holds)
        : QtControlWidget<W>(box, std::move(holds)) {
        QObject::connect(box, &W::toggled, box,
                         [this] { this->relay_->Raise(&htmldoc::ControlWidget::OnChange); });
        QObject::connect(box, &W::clicked, box, [this] {
            if constexpr (std::is_same_v<W, QRadioButton>) this->widget_->setChecked(true);
            this->relay_->Raise(&htmldoc::ControlWidget::OnClick);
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
    ListWidget(QListWidget* list, std::shared_ptr<EventHolds> holds)
        : QtControlWidget(list, std::move(holds)) {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setUniformItemSizes(true);
        list->setSpacing(0);
        QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                         [this] { relay_->Raise(&htmldoc::ControlWidget::OnChange); });
    }
    void SetFont(const htmldoc::FontSpec& font) override {
        QtControlWidget::SetFont(font);
        FitRows();
    }
    void SetScrollBars(bool vertical) override {
        widget_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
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
    ComboWidget(QComboBox* combo, std::shared_ptr<EventHolds> holds)
        : QtControlWidget(combo, std::move(holds)) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [this] { relay_->Raise(&htmldoc::ControlWidget::OnChange); });
    }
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
    MemoWidget(QPlainTextEdit* memo, std::shared_ptr<EventHolds> holds)
        : QtControlWidget(memo, std::move(holds)) {
        // The document leaves 5 pixels beside the lines.
        memo->document()->setDocumentMargin(2);
        // Tab leaves the memo, as in a browser's form: no tab character goes into the value.
        relay_->TabsOfAMemo();
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo,
                         [this] { relay_->Raise(&htmldoc::ControlWidget::OnChange); });
    }
    void SetReadOnly(bool readOnly) override { widget_->setReadOnly(readOnly); }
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
                                                          QWidget* surface,
                                                          std::shared_ptr<EventHolds> holds) {
    using Kind = htmldoc::ControlWidgetKind;
    switch (kind) {
        case Kind::Edit:
            return std::make_unique<EditWidget>(new QLineEdit(surface), std::move(holds));
        case Kind::Password: {
            auto* edit = new QLineEdit(surface);
            edit->setEchoMode(QLineEdit::Password);
            return std::make_unique<EditWidget>(edit, std::move(holds));
        }
        case Kind::Button:
            return std::make_unique<ButtonWidget>(new QPushButton(surface), std::move(holds));
        case Kind::CheckBox:
            return std::make_unique<CheckWidget<QCheckBox>>(new QCheckBox(surface),
                                                            std::move(holds));
        case Kind::RadioButton: {
            auto* radio = new QRadioButton(surface);
            radio->setAutoExclusive(false);  // the form keeps its groups itself
            return std::make_unique<CheckWidget<QRadioButton>>(radio, std::move(holds));
        }
        case Kind::ListBox:
            return std::make_unique<ListWidget>(new QListWidget(surface), std::move(holds));
        case Kind::ComboBox:
            return std::make_unique<ComboWidget>(new QComboBox(surface), std::move(holds));
        case Kind::Memo:
            return std::make_unique<MemoWidget>(new QPlainTextEdit(surface), std::move(holds));
    }
    return nullptr;
}

htmldoc::WidgetSize WidgetSizer::SizeFor(const htmldoc::WidgetSizeRequest& request) {
    using Kind = htmldoc::ControlWidgetKind;
    if (request.Kind == Kind::Edit || request.Kind == Kind::Password ||
        request.Kind == Kind::Button)
        return {request.ClientWidth, request.ClientHeight};
    const htmldoc::FontSpec& font = request.Font;
    const auto key = std::make_tuple(static_cast<int>(request.Kind), font.family, font.pointSize,
                                     font.bold, font.italic);
    auto found = extras_.find(key);
    if (found == extras_.end()) found = extras_.emplace(key, Measure(request)).first;
    const Extra& e = found->second;
    return {request.ClientWidth + e.width + (request.VerticalBar ? e.bar : 0),
            (e.fixedHeight ? 0 : request.ClientHeight) + e.height +
                (request.HorizontalBar ? e.bar : 0)};
}

WidgetSizer::Extra WidgetSizer::Measure(const htmldoc::WidgetSizeRequest& request) const {
    using Kind = htmldoc::ControlWidgetKind;
    QStyle& style = *surface_.style();
    switch (request.Kind) {
        case Kind::CheckBox: {
            QCheckBox box;
            return {style.pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &box),
                    style.pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &box)};
        }
        case Kind::RadioButton: {
            QRadioButton radio;
            return {style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &radio),
                    style.pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, &radio)};
        }
        case Kind::ComboBox: {
            // As the drop-down sizes itself around its longest item, for a sample width.
            QComboBox combo;
            combo.setFont(FontFor(request.Font));
            QStyleOptionComboBox option;
            option.initFrom(&combo);
            option.editable = false;
            option.frame = combo.hasFrame();
            const int sample = 100;
            const QSize content(sample, std::max(QFontMetrics(combo.font()).height(), 14) + 2);
            const QSize outer =
                style.sizeFromContents(QStyle::CT_ComboBox, &option, content, &combo);
            return {outer.width() - sample, outer.height(), 0, true};
        }
        case Kind::ListBox: {
            QListWidget list;
            return {2 * list.frameWidth(), 2 * list.frameWidth(), ScrollBarExtent(list)};
        }
        case Kind::Memo: {
            QPlainTextEdit memo;
            return {2 * memo.frameWidth(), 2 * memo.frameWidth(), ScrollBarExtent(memo)};
        }
        default:
            return {};
    }
}

}  // namespace viewer
