#include "htmldoc/form_controls.h"

#include <algorithm>

#include "htmldoc/attributes.h"
#include "htmldoc/section_model.h"
#include "htmldoc/symbols.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {

TFormControlObj::TFormControlObj(FormControlKind kind, TSectionList& root, ThtmlForm& form,
                                 const TAttributeList& attributes, int position)
    : Kind(kind), TextPos(position), RootList(&root), OwnerForm(&form) {
    if (const TAttribute* a = attributes.Find(saValue)) ControlValue = a->Text;
    if (const TAttribute* a = attributes.Find(saName)) ControlName = a->Text;
    BaselineAligned = kind == FormControlKind::CheckBox || kind == FormControlKind::Radio;
    if (root.AllControls) root.AllControls->push_back(this);
}

TFormControlObj::~TFormControlObj() {
    if (RootList && RootList->AllControls) std::erase(*RootList->AllControls, this);
}

void TFormControlObj::DrawOnCanvas(Canvas&, int, int) {}
void TFormControlObj::ResetValue() {}
bool TFormControlObj::SubmitPair(int, std::string&) {
    return false;
}
void TFormControlObj::FitSize(Canvas&) {}
void TFormControlObj::SetPendingPoint(int, int) {}
void TFormControlObj::AddOption(const std::string&, const std::string&, bool) {}

ThtmlForm::ThtmlForm(TSectionList& root, const TAttributeList* attributes) : RootList(&root) {
    if (!attributes) return;
    for (const TAttribute& a : *attributes) {
        switch (a.Code) {
            case saMethod:
                MethodName = a.Text.substr(0, 4);
                break;
            case saAction:
                ActionUrl = a.Text;
                break;
            case saTarget:
                TargetName = a.Text;
                break;
            case saEncType:
                EncodingType = a.Text;
                break;
            default:
                break;
        }
    }
}

ThtmlForm::~ThtmlForm() = default;

void ThtmlForm::AddControl(std::unique_ptr<TFormControlObj> control) {
    if (control->Kind != FormControlKind::Hidden) ++VisibleCount;
    Controls.Add(std::move(control));
}

void ThtmlForm::FitControls(Canvas& canvas) {
    for (const auto& control : Controls)
        control->FitSize(canvas);
}

void ThtmlForm::ResetAll() {
    for (const auto& control : Controls)
        control->ResetValue();
}

FormControlKind ControlKindFor(int symbol, const TAttributeList& attributes) {
    if (symbol == sySelect) {
        const TAttribute* size = attributes.Find(saSize);
        return attributes.Find(saMultiple) || (size && size->Number > 1)
                   ? FormControlKind::ListBox
                   : FormControlKind::ComboBox;
    }
    if (symbol == syTextArea) return FormControlKind::TextArea;
    const TAttribute* type = attributes.Find(saType);
    const std::string t = type ? LowerCase1252(std::string_view(type->Text).substr(0, 20)) : "";
    if (t == "submit" || t == "reset" || t == "button") return FormControlKind::Button;
    if (t == "radio") return FormControlKind::Radio;
    if (t == "checkbox") return FormControlKind::CheckBox;
    if (t == "hidden") return FormControlKind::Hidden;
    if (t == "image") return FormControlKind::Image;
    return FormControlKind::Edit;
}

TFormControlObj& MakeFormControl(FormControlKind kind, TSectionList& root, ThtmlForm& form,
                                 const TAttributeList& attributes, int position) {
    auto control = std::make_unique<TFormControlObj>(kind, root, form, attributes, position);
    TFormControlObj& made = *control;
    form.AddControl(std::move(control));
    return made;
}

}  // namespace htmldoc
