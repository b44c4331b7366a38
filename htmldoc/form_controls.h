#pragma once
// Forms and the engine side of their controls. A form control sits in its text section as one
// placeholder character (code 2); the section takes the control's size for its line, places
// the control's widget when the line is painted on screen, and lets the control draw a
// likeness of itself on a printer canvas.
//
// The real widgets come from the document's host (DocumentHost::CreateWidget); the controls
// here size them from the metrics of "A", give them their initial values, read them back for
// a submission, reset them, and answer their clicks, focus and Enter key. Without a host that
// makes widgets a control takes no room and submits only what needs no widget.

#include <memory>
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
    std::unique_ptr<ControlWidget> WindowControl;  // none for hidden and image controls

    // The room the control takes in its line.
    int Width() const { return WindowControl ? WindowControl->Width() : 0; }
    int Height() const { return WindowControl ? WindowControl->Height() : 0; }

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

    // The widget got the focus: the viewer scrolls the control into view, and controls that
    // are not drawn stay shown off the window so that the focus can move between them.
    void ControlEntered();
    // The widget lost the focus.
    void ControlExited();

  protected:
    // A widget of kind from the host, off view, with the focus events wired; null without one.
    void MakeWidget(ControlWidgetKind kind);
    // The font of edits, list boxes and memos: the fixed-pitch default font at 10 points.
    FontSpec FixedControlFont() const;
    // The pair name=value.
    std::string Pair(const std::string& value) const { return ControlName + "=" + value; }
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

    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
    void ResetValue() override;
    bool SubmitPair(int index, std::string& pair) override;
    void FitSize(Canvas& canvas) override;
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
};

class TCheckBoxFormControlObj : public TFormControlObj {
  public:
    // kind: CheckBox, or Radio for the radio button.
    TCheckBoxFormControlObj(TSectionList& root, ThtmlForm& form, const TAttributeList& attributes,
                            int position, FormControlKind kind = FormControlKind::CheckBox);
    bool InitiallyChecked = false;
    std::string OnClickText;

    void BoxClicked();
    bool Checked() const { return WindowControl && WindowControl->Checked(); }
    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
    void ResetValue() override;
    bool SubmitPair(int index, std::string& pair) override;
};

class TRadioButtonFormControlObj : public TCheckBoxFormControlObj {
  public:
    TRadioButtonFormControlObj(TSectionList& root, ThtmlForm& form,
                               const TAttributeList& attributes, int position);

    void RadioClicked();
    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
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

    void AddOption(const std::string& text, const std::string& value, bool selected) override;
    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
    void ResetValue() override;
    bool SubmitPair(int index, std::string& pair) override;
    void FitSize(Canvas& canvas) override;

  protected:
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
    bool SubmitPair(int index, std::string& pair) override;
    void FitSize(Canvas& canvas) override;
};

class TTextAreaFormControlObj : public TFormControlObj, public TextAreaSink {
  public:
    TTextAreaFormControlObj(TSectionList& root, ThtmlForm& form, const TAttributeList& attributes,
                            int position);
    int RowCount = 5;
    int ColumnCount = 30;
    std::vector<std::string> InitialLines;

    void AddLine(std::string line) override;
    void DrawOnCanvas(Canvas& canvas, int x, int y) override;
    void ResetValue() override;
    bool SubmitPair(int index, std::string& pair) override;
    void FitSize(Canvas& canvas) override;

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
    void FitControls(Canvas& canvas);
    void ResetAll();
    // Unchecks the other radio buttons of the form with radio's name (letter case ignored).
    void UncheckGroup(const TFormControlObj& radio);
    // Enter in the only visible control of the form, an edit, submits it.
    void EnterKeyDown(const TFormControlObj& sender, int key);
    // Hands every control's pairs, then extraPair when not empty, to the root's OnFormSubmit.
    void Submit(const std::string& extraPair = {});
};

// The control an INPUT (by TYPE), SELECT (by MULTIPLE and SIZE) or TEXTAREA makes, joined to
// form. symbol is syInput, sySelect or syTextArea.
FormControlKind ControlKindFor(int symbol, const TAttributeList& attributes);
// Makes the control of kind and joins it to form; cell is the cell holding it.
TFormControlObj& MakeFormControl(FormControlKind kind, TSectionList& root, ThtmlForm& form,
                                 const TAttributeList& attributes, int position,
                                 TCell* cell = nullptr);

}  // namespace htmldoc
