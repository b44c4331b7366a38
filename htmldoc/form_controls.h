#pragma once
// Forms and the engine side of their controls. A form control sits in its text section as one
// placeholder character (code 2); the section takes the control's size for its line, places
// the control's widget when the line is painted on screen, and lets the control draw a
// likeness of itself on a printer canvas.
//
// A control keeps its own state (text, check, selection, lines), so a page of many controls
// costs no widgets: the real widget comes from the document's host (DocumentHost::CreateWidget)
// only while the control's line is drawn (or the widget has the focus), shows the state, and
// reports each change of it back. The controls size themselves from the metrics of "A" in their
// font and the host's style, reset, submit, and answer their widgets' clicks, focus, Tab and
// Enter keys. Without a host that shows widgets a control takes no room.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "htmldoc/canvas.h"
#include "htmldoc/document_host.h"
#include "htmldoc/free_list.h"
#include "htmldoc/tokenizer.h"

namespace htmldoc {

class TAttributeList;
class TSectionList;
class TCell;
class ThtmlForm;

// What kind of control an INPUT, SELECT or TEXTAREA makes.
enum class FormControlKind {
    Edit,
    Button,
    Radio,
    CheckBox,
    Hidden,
    Image,
    ListBox,
    ComboBox,
    TextArea
};

// The key code of Enter as widgets report it.
inline constexpr int kEnterKey = 13;

// The most text put into one line of a widget (an edit's value, a caption, an item, a memo's
// line) and into a memo. A widget over these shows the start of its value, read-only; the
// control keeps and submits the whole value.
inline constexpr std::size_t kMaxWidgetLine = 32767;
inline constexpr std::size_t kMaxMemoText = 64 * 1024;

class TFormControlObj {
  public:
    // Joins the root's AllControls (form.AddControl takes it over); reads VALUE and NAME.
    TFormControlObj(FormControlKind kind, TSectionList& root, ThtmlForm& form,
                    const TAttributeList& attributes, int position);
    virtual ~TFormControlObj();
    TFormControlObj(const TFormControlObj&) = delete;
    TFormControlObj& operator=(const TFormControlObj&) = delete;

    FormControlKind Kind;
    int DocY = 0;     // document y of its line (to scroll it into view)
    int TextPos = 0;  // placeholder position in its section
    TSectionList* RootList;
    ThtmlForm* OwnerForm;
    std::string ControlValue;
    std::string ControlName;
    bool BaselineAligned = false;  // check boxes and radio buttons sit on the baseline
    bool Drawn = false;            // its line was painted since the view last moved
    TCell* OwnerCell = nullptr;    // the cell holding a radio button
    // The widget while the control is drawn or focused; never one for hidden and image controls.
    std::unique_ptr<ControlWidget> WindowControl;
    int ControlWidth = 0;  // the room it takes in its line (FitSize; 0 without widgets)
    int ControlHeight = 0;

    int Width() const { return ControlWidth; }
    int Height() const { return ControlHeight; }

    // Shows the widget at (left, top) of the paint panel, made first when there is none; a
    // control out of the host's widget area gets none (or lets its widget go).
    void PlaceWidget(int left, int top);
    // The line is no longer drawn: a focused widget stays, off the window, so the focus stays
    // with it; any other goes (release; the control holds its state), or is only hidden
    // (while one of its own events runs).
    void SetAside(bool release);
    // Moves the focus to the next (or previous) control of the document that shows a widget,
    // making its widget; false when there is none.
    bool FocusNeighbour(bool forward);

    virtual ControlWidget* ShownControl() { return WindowControl.get(); }
    // A likeness of the control on a printer canvas, its top-left corner at (x, y).
    virtual void DrawOnCanvas(Canvas& canvas, int x, int y);
    virtual void ResetValue();
    // The index-th name=value pair of a submission; false when there are no more. An empty
    // pair is skipped by the form.
    virtual bool SubmitPair(int index, std::string& pair);
    // Sizes the widget for the canvas (before each layout).
    virtual void FitSize(Canvas& canvas);
    // The point within its picture where an image control was hit (kept for a click).
    virtual void SetPendingPoint(int x, int y);
    // An OPTION of a SELECT (list and combo boxes keep it).
    virtual void AddOption(const std::string& text, const std::string& value, bool selected);
    // What the control holds: the object, its value, name and every text of the page it keeps.
    virtual std::size_t HeldBytes() const;

    // The widget got the focus: the viewer scrolls the control into view, and controls that
    // are not drawn stay shown off the window so that the focus can move between them.
    void ControlEntered();
    // The widget lost the focus.
    void ControlExited();

  protected:
    // The widget this control shows, made when needed; none for hidden and image controls.
    std::optional<ControlWidgetKind> WidgetKind;
    // Makes the widget from the host (off view, focus and Tab wired, state loaded); null when
    // the host shows none.
    ControlWidget* EnsureWidget();
    // Gives a widget the control's font, settings, state and events (OnChange last, so that
    // loading changes nothing).
    virtual void LoadWidget(ControlWidget& widget);
    // Takes what is not part of the value (where a list is scrolled to) from the widget before
    // it goes.
    virtual void SaveWidget(const ControlWidget& widget);
    // Sizes the control through the host's style.
    void SizeTo(const WidgetSizeRequest& request);
    // The font of edits, list boxes and memos: the fixed-pitch default font at 10 points.
    FontSpec FixedControlFont() const;
    // The pair name=value.
    std::string Pair(const std::string& value) const { return ControlName + "=" + value; }
    // Hands a click to the root's OnObjectClick. The handler may load another page, which
    // frees this control: it gets copies, and nothing of the control is read after it.
    void RaiseObjectClick(std::string onClick);
};

// INPUT TYPE=image: drawn and hit as its picture; a click submits the point.
class TImageFormControlObj : public TFormControlObj {
  public:
    using TFormControlObj::TFormControlObj;
    int ClickX = -1;  // -1: no click to submit
    int ClickY = 0;
    int PendingX = 0;
    int PendingY = 0;

    void SetPendingPoint(int x, int y) override;
    // The image was clicked at the pending point: submit the form with it.
    void SubmitClickPoint();
    bool SubmitPair(int index, std::string& pair) override;
};

class THiddenFormControlObj : public TFormControlObj {
  public:
    using TFormControlObj::TFormControlObj;
    bool SubmitPair(int index, std::string& pair) override;
};

class TEditFormControlObj : public TFormControlObj {
  public:
    TEditFormControlObj(TSectionList& root, ThtmlForm& form, const TAttributeList& attributes,
                        int position);
    int SizeInChars = 20;
    bool Password = false;
    int MaxLength = 0;  // MAXLENGTH; 0 when not given
    std::string Text;   // the value (what the user typed)

    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
    void ResetValue() override;
    bool SubmitPair(int index, std::string& pair) override;
    void FitSize(Canvas& canvas) override;
    std::size_t HeldBytes() const override;

  protected:
    void LoadWidget(ControlWidget& widget) override;
};

class TButtonFormControlObj : public TFormControlObj {
  public:
    TButtonFormControlObj(TSectionList& root, ThtmlForm& form, const TAttributeList& attributes,
                          int position);
    int ButtonKind = 2;  // 0 submit, 1 reset, 2 button
    std::string OnClickText;

    void ButtonClicked();
    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
    void FitSize(Canvas& canvas) override;
    std::size_t HeldBytes() const override;

  protected:
    void LoadWidget(ControlWidget& widget) override;
};

class TCheckBoxFormControlObj : public TFormControlObj {
  public:
    // kind: CheckBox, or Radio for the radio button.
    TCheckBoxFormControlObj(TSectionList& root, ThtmlForm& form, const TAttributeList& attributes,
                            int position, FormControlKind kind = FormControlKind::CheckBox);
    bool InitiallyChecked = false;
    bool IsChecked = false;
    std::string OnClickText;

    void BoxClicked();
    bool Checked() const { return IsChecked; }
    void SetChecked(bool checked);
    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
    void ResetValue() override;
    bool SubmitPair(int index, std::string& pair) override;
    void FitSize(Canvas& canvas) override;
    std::size_t HeldBytes() const override;

  protected:
    void LoadWidget(ControlWidget& widget) override;
};

class TRadioButtonFormControlObj : public TCheckBoxFormControlObj {
  public:
    TRadioButtonFormControlObj(TSectionList& root, ThtmlForm& form,
                               const TAttributeList& attributes, int position);

    void RadioClicked();
    void DrawOnCanvas(Canvas& canvas, int x, int y) override;

  protected:
    void LoadWidget(ControlWidget& widget) override;
};

struct TOptionObj {
    std::string OptionValue;
    bool InitiallySelected = false;
};

class TListBoxFormControlObj : public TFormControlObj {
  public:
    TListBoxFormControlObj(TSectionList& root, ThtmlForm& form, const TAttributeList& attributes,
                           int position);
    int VisibleRows = -1;  // SIZE; -1 when not given
    int LongestOption = 3;
    bool Multiple = false;
    std::vector<std::pair<std::string, TOptionObj>> Options;  // text and option
    // The choice shown: the item index, each item's selection (multiple), the top item.
    int ItemIndex = -1;
    std::vector<bool> SelectedItems;
    int TopIndex = 0;

    bool ItemChosen(int index) const;

    void AddOption(const std::string& text, const std::string& value, bool selected) override;
    std::size_t HeldBytes() const override;
    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
    void ResetValue() override;
    bool SubmitPair(int index, std::string& pair) override;
    void FitSize(Canvas& canvas) override;

  protected:
    void LoadWidget(ControlWidget& widget) override;
    void SaveWidget(const ControlWidget& widget) override;
    // The option texts as a widget shows them (each cut to kMaxWidgetLine).
    std::vector<std::string> ItemTexts() const;
    // For the combo box, with its own widget kind.
    TListBoxFormControlObj(TSectionList& root, ThtmlForm& form, const TAttributeList& attributes,
                           int position, FormControlKind kind);
    // The submitted value of item index: the option's VALUE, else its text.
    std::string ValueOf(int index) const;
    void DrawItemText(Canvas& canvas, int x, int y, int index, int row);
};

class TComboFormControlObj : public TListBoxFormControlObj {
  public:
    TComboFormControlObj(TSectionList& root, ThtmlForm& form, const TAttributeList& attributes,
                         int position);

    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
    void ResetValue() override;
    void FitSize(Canvas& canvas) override;

  protected:
    void LoadWidget(ControlWidget& widget) override;
};

class TTextAreaFormControlObj : public TFormControlObj, public TextAreaSink {
  public:
    TTextAreaFormControlObj(TSectionList& root, ThtmlForm& form, const TAttributeList& attributes,
                            int position);
    int RowCount = 5;
    int ColumnCount = 30;
    bool WordWrap = false;
    std::vector<std::string> InitialLines;
    std::vector<std::string> Lines;  // the value (what the user typed)

    // True when the lines are too long for a widget (it shows their start, read-only).
    bool TooLongForWidget() const;

    void AddLine(std::string line) override;
    std::size_t HeldBytes() const override;
    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
    void ResetValue() override;
    bool SubmitPair(int index, std::string& pair) override;
    void FitSize(Canvas& canvas) override;

  protected:
    void LoadWidget(ControlWidget& widget) override;

  private:
    std::vector<std::string> submitted_;  // the memo's lines, read at pair 0
};

class ThtmlForm {
  public:
    // Reads METHOD (4 characters), ACTION, TARGET and ENCTYPE; root.Forms owns the form.
    ThtmlForm(TSectionList& root, const TAttributeList* attributes);
    virtual ~ThtmlForm();

    TSectionList* RootList;
    std::string MethodName = "Get";
    std::string ActionUrl;
    std::string TargetName;
    std::string EncodingType;
    TFreeList<TFormControlObj> Controls;
    int VisibleCount = 0;

    void AddControl(std::unique_ptr<TFormControlObj> control);
    // What the form holds of its own (its controls apart).
    std::size_t HeldBytes() const;
    void FitControls(Canvas& canvas);
    void ResetAll();
    // Unchecks the other radio buttons of the form with radio's name (letter case ignored).
    void UncheckGroup(const TFormControlObj& radio);
    // Enter in the only visible control of the form, an edit, submits it.
    void EnterKeyDown(const TFormControlObj& sender, int key);
    // Hands every control's pairs, then extraPair when not empty, to the root's OnFormSubmit.
    void Submit(const std::string& extraPair = {});
    // Expires when the form goes: a click that calls out to the owner (who may load another
    // page) tells by it whether its form is still there when the owner returns.
    std::weak_ptr<const bool> Alive() const { return alive_; }

  private:
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// The control an INPUT (by TYPE), SELECT (by MULTIPLE and SIZE) or TEXTAREA makes, joined to
// form. symbol is syInput, sySelect or syTextArea.
FormControlKind ControlKindFor(int symbol, const TAttributeList& attributes);
// Makes the control of kind and joins it to form; cell is the cell holding it.
TFormControlObj& MakeFormControl(FormControlKind kind, TSectionList& root, ThtmlForm& form,
                                 const TAttributeList& attributes, int position,
                                 TCell* cell = nullptr);

}  // namespace htmldoc
