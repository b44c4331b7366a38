#pragma once
// Forms and the engine side of their controls. A form control sits in its text section as one
// placeholder character (code 2); the section takes the control's size for its line, places
// the control's widget when the line is painted on screen, and lets the control draw a
// likeness of itself on a printer canvas.

#include <memory>
#include <string>
#include <vector>

#include "htmldoc/canvas.h"
#include "htmldoc/document_host.h"
#include "htmldoc/free_list.h"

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
    // A likeness of the control on a printer canvas.
    virtual void DrawOnCanvas(Canvas& canvas, int x, int y);
    virtual void ResetValue();
    // The index-th name=value pair of a submission; false when there are no more.
    virtual bool SubmitPair(int index, std::string& pair);
    // Sizes the widget for the canvas (before each layout).
    virtual void FitSize(Canvas& canvas);
    // The point within its picture where an image control was hit (kept for a click).
    virtual void SetPendingPoint(int x, int y);
    // An OPTION of a SELECT (list and combo boxes keep it).
    virtual void AddOption(const std::string& text, const std::string& value, bool selected);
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
};

// The control an INPUT (by TYPE), SELECT (by MULTIPLE and SIZE) or TEXTAREA makes, joined to
// form. symbol is syInput, sySelect or syTextArea.
FormControlKind ControlKindFor(int symbol, const TAttributeList& attributes);
TFormControlObj& MakeFormControl(FormControlKind kind, TSectionList& root, ThtmlForm& form,
                                 const TAttributeList& attributes, int position);

}  // namespace htmldoc
