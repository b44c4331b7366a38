#pragma once
// What a document needs from the window that shows it, apart from drawing: the animation
// timer, repaints of the paint panel, the real widgets of form controls, error message boxes,
// name expansion and the viewer's events. The viewer implements DocumentHost; a document
// without a viewer (tests, printing, the render_page tool) uses NullDocumentHost, which does
// nothing and answers "no".

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "htmldoc/bitmap.h"
#include "htmldoc/canvas.h"
#include "htmldoc/color.h"
#include "htmldoc/geometry.h"

namespace htmldoc {

class TSectionList;

// The kinds of real widget a form control shows.
enum class ControlWidgetKind {
    Edit,
    Password,
    Button,
    CheckBox,
    RadioButton,
    ListBox,
    ComboBox,
    Memo
};

// What sizes the widget of a form control: its kind, its font and the room its content takes
// inside it (the client size); list boxes and memos say which scroll bars they show. Check
// boxes and radio buttons have no content: their size is the style's indicator.
struct WidgetSizeRequest {
    ControlWidgetKind Kind = ControlWidgetKind::Edit;
    FontSpec Font;
    int ClientWidth = 0;
    int ClientHeight = 0;
    bool VerticalBar = false;
    bool HorizontalBar = false;
};

struct WidgetSize {
    int Width = 0;
    int Height = 0;
};

// One real widget of a form control, parented by the viewer's paint panel. Coordinates are
// those of the paint panel (document y minus the view top). The forms code extends this with
// what its controls need (values, items, events); the layout and drawing of the document only
// use what is here.
class ControlWidget {
  public:
    virtual ~ControlWidget() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetSize(int width, int height) = 0;
    virtual void MoveTo(int left, int top) = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool HasFocus() const = 0;
    // The colour behind a radio button (its cell's or the document's background).
    virtual void SetBackground(Color color) = 0;
    virtual void Repaint() = 0;

    // What the form controls set and read. A widget answers only what its kind has: the text
    // of an edit, the caption of a button; the lines of a memo; the check of a check box or
    // radio button; the items of a list or combo box (one item index; per-item selection in a
    // multi-selection list box). The defaults do nothing.
    virtual void SetFont(const FontSpec& /*font*/) {}
    virtual void SetText(const std::string& /*text*/) {}
    virtual std::string Text() const { return {}; }
    virtual void SetMaxLength(int /*length*/) {}
    // An edit or memo that shows only the start of a value too long for it is read-only.
    virtual void SetReadOnly(bool /*readOnly*/) {}
    // Memo: its lines, and the caret put at the start without a selection.
    virtual void SetLines(const std::vector<std::string>& /*lines*/) {}
    virtual std::vector<std::string> Lines() const { return {}; }
    // Memo: word wrap with a vertical scroll bar, or both scroll bars and no wrap.
    virtual void SetWordWrap(bool /*wrap*/) {}
    virtual void SetChecked(bool /*checked*/) {}
    virtual bool Checked() const { return false; }
    // List box: a vertical scroll bar when it holds more items than it shows.
    virtual void SetScrollBars(bool /*vertical*/) {}
    virtual void SetMultiSelect(bool /*multiple*/) {}
    virtual void SetItems(const std::vector<std::string>& /*items*/) {}
    virtual int ItemCount() const { return 0; }
    virtual std::string ItemText(int /*index*/) const { return {}; }
    virtual void SetItemSelected(int /*index*/, bool /*selected*/) {}
    virtual bool ItemSelected(int /*index*/) const { return false; }
    virtual void SetItemIndex(int /*index*/) {}
    virtual int ItemIndex() const { return -1; }
    virtual void SetTopIndex(int /*index*/) {}
    virtual int TopIndex() const { return 0; }
    virtual void TakeFocus() {}

    // Raised by the widget: a click (buttons, check boxes, radio buttons), a change of its value
    // (text, lines, check, item index or selection; also when set through the calls above), the
    // focus coming and going, and a key pressed (13 for Enter) in an edit or memo. Set by the
    // form code.
    std::function<void()> OnClick;
    std::function<void()> OnChange;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void(int key)> OnKeyDown;
    // Tab (forward) or Shift+Tab pressed (in a memo Ctrl+Tab and Ctrl+Shift+Tab too, which a
    // memo takes for Tab, as browsers do): true when the form code moved the focus itself (the
    // widgets of controls out of view do not exist, so the tab order of the window cannot know
    // them). A memo never takes a tab character from the keyboard.
    std::function<bool(bool forward)> OnTab;
};

class DocumentHost {
  public:
    virtual ~DocumentHost() = default;

    // The 50 ms animation timer: while it runs the host calls TSectionList::AnimationTick.
    virtual void SetAnimationTimer(bool enabled, int intervalMs) = 0;
    // Repaint a rectangle of the paint panel (panel coordinates).
    virtual void InvalidatePanel(const Rect& area) = 0;
    // A modal error message box with one OK button (a section dropped from the layout).
    virtual void ShowErrorMessage(const std::string& message) = 0;
    // The viewer's expansion of an image or background name to a file name.
    virtual std::string ExpandName(const std::string& name) = 0;
    // A new widget on the paint panel, placed off view (top -400); null when the host shows no
    // widgets (then the control takes no room and is drawn on the canvas only when printed).
    // The document asks for a widget only while the control is drawn (or has the focus).
    virtual std::unique_ptr<ControlWidget> CreateWidget(ControlWidgetKind kind) = 0;
    // The size a widget takes: the request's client size with what its style draws around it
    // (frame, scroll bars, a drop-down's arrow), or the style's indicator of a check box or
    // radio button. {0, 0} when the host shows no widgets.
    virtual WidgetSize SizeWidget(const WidgetSizeRequest& request) = 0;
    // True when the application's focused widget is one of this document's controls.
    virtual bool FocusInDocumentControl() = 0;
    // Where widgets can be seen, in paint panel coordinates: a control drawn wholly outside it
    // gets no widget (a line may hold thousands of controls). Everywhere by default.
    virtual Rect WidgetArea() { return {-kNoBound, -kNoBound, kNoBound, kNoBound}; }

  private:
    static constexpr int kNoBound = 1 << 30;
};

class NullDocumentHost : public DocumentHost {
  public:
    void SetAnimationTimer(bool, int) override {}
    void InvalidatePanel(const Rect&) override {}
    void ShowErrorMessage(const std::string&) override {}
    std::string ExpandName(const std::string& name) override { return name; }
    std::unique_ptr<ControlWidget> CreateWidget(ControlWidgetKind) override { return nullptr; }
    WidgetSize SizeWidget(const WidgetSizeRequest&) override { return {}; }
    bool FocusInDocumentControl() override { return false; }
};

// A picture answered by OnBitmapRequest: the picture and, when not -1, its transparent colour.
struct BitmapAnswer {
    std::shared_ptr<const Bitmap> Picture;
    int TransparentColor = -1;
};

// An answer of OnImageRequest: the data of the image, or the "wait" answer (the data comes
// later and is handed to the document then).
struct ImageStreamAnswer {
    bool Wait = false;
    std::shared_ptr<std::vector<std::uint8_t>> Data;  // null or empty: no picture
};

// The viewer's handlers that the document raises itself. Each may be left empty. The viewer
// copies them in when its own handlers are assigned.
struct ViewerEvents {
    // (SRC) -> picture; an empty answer means "none".
    std::function<BitmapAnswer(const std::string& src)> OnBitmapRequest;
    std::function<ImageStreamAnswer(const std::string& src)> OnImageRequest;
    // (control object, its ONCLICK text) for buttons, check boxes and radio buttons; the object
    // is always handed as a TFormControlObj*.
    std::function<void(void* object, const std::string& onClick)> OnObjectClick;
    // (action, target, encoding type, method, the name=value results).
    std::function<void(const std::string& action, const std::string& target,
                       const std::string& encType, const std::string& method,
                       std::vector<std::string> results)>
        OnFormSubmit;
    // (language, script text) for SCRIPT elements.
    std::function<void(const std::string& language, std::string script)> OnScript;
    // The document's background colour changed (the viewer repaints its panel in it).
    std::function<void(TSectionList& root)> OnBackgroundChanged;
    // A form control got the focus (the viewer scrolls its line, at document y, into view).
    std::function<void(int documentY)> OnControlEnter;
};

}  // namespace htmldoc
