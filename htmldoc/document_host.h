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
    virtual std::unique_ptr<ControlWidget> CreateWidget(ControlWidgetKind kind) = 0;
    // True when the application's focused widget is one of this document's controls.
    virtual bool FocusInDocumentControl() = 0;
};

class NullDocumentHost : public DocumentHost {
  public:
    void SetAnimationTimer(bool, int) override {}
    void InvalidatePanel(const Rect&) override {}
    void ShowErrorMessage(const std::string&) override {}
    std::string ExpandName(const std::string& name) override { return name; }
    std::unique_ptr<ControlWidget> CreateWidget(ControlWidgetKind) override { return nullptr; }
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
    // (control object, its ONCLICK text) for buttons, check boxes and radio buttons.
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
