/*
 * Builds HTML form controls from tag attributes and runs them on screen and in print.
 * ControlKindFor picks a kind and MakeFormControl makes the control and adds it to its ThtmlForm,
 * while each control also enters the root's AllControls list, which sets the tab order. On screen
 * a control gets a host widget only when PlaceWidget finds it in view: LoadWidget copies the
 * control's value into the widget, OnChange copies edits back, and SetAside hides or drops the
 * widget again. In print, DrawOnCanvas draws a border and the value on the canvas instead. Submit
 * asks each control for pairs with SubmitPair, index 0, 1, … until it returns false.
 */
#include "htmldoc/form_controls.h"

#include <algorithm>

#include "htmldoc/attributes.h"
#include "htmldoc/section_model.h"
#include "htmldoc/symbols.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {

namespace {

// Counts from a page (SIZE, ROWS, COLS) are held to this, so no size overflows.
constexpr int kMaxControlCount = 500;

// The font of buttons and of the combo box's width: the paint panel's own small font.
const FontSpec kPanelFont{"Arial", 8};

// A positive count from the attribute, at most kMaxControlCount; otherwise fallback.
int CountFrom(const TAttributeList& attributes, int code, int fallback) {
    // A missing attribute, or a count of zero or less, gives the fallback. SIZE=800 gives 500, and
    // SIZE=0 gives the fallback, such as 20 for an edit box.
    const TAttribute* a = attributes.Find(code);
    return a && a->Number > 0 ? std::min(a->Number, kMaxControlCount) : fallback;
}

std::string TextFrom(const TAttributeList& attributes, int code) {
    const TAttribute* a = attributes.Find(code);
    return a ? a->Text : std::string();
}

std::string LowerTypeOf(const TAttributeList& attributes) {
    // Only the first 20 bytes of TYPE are lowered and compared, so an overlong TYPE matches none
    // of the known words, and the callers then take the default kind.
    return LowerCase1252(std::string_view(TextFrom(attributes, saType)).substr(0, 20));
}

// Height and width of "A" in a font on a canvas.
struct LetterSize {
    FontId Font;
    int Height = 0;
    int Width = 0;
};

LetterSize MeasureA(Canvas& canvas, const FontSpec& desc) {
    // The font is returned as well, so callers draw or measure with the same font the letter was
    // measured in, with no second createFont.
    const FontId font = canvas.createFont(desc);
    return {font, canvas.metrics(font).height, canvas.textWidth(font, "A")};
}

// text as a widget line takes it: at most kMaxWidgetLine bytes.
std::string WidgetLine(const std::string& text) {
    // substr keeps shorter text whole. Sizing, loading and printing all cut through this, so the
    // printed text matches what a widget would hold.
    return text.substr(0, kMaxWidgetLine);
}

// Text of a printed control: black, top-anchored, clipped to the control's inside.
void DrawClippedText(Canvas& canvas, FontId font, int x, int y, std::string_view text,
                     const Rect& clip) {
    TextOptions options;
    // Top anchoring makes y the top of the text, which the callers compute by centring the font
    // height in the control or by stepping rows down from the top.
    options.anchor = TextAnchor::Top;
    options.clip = clip;
    canvas.drawText(font, {x, y}, text, 0, options);
}

}  // namespace

// ---- the base

TFormControlObj::TFormControlObj(FormControlKind kind, TSectionList& root, ThtmlForm& form,
                                 const TAttributeList& attributes, int position)
    : Kind(kind), TextPos(position), RootList(&root), OwnerForm(&form) {
    // An absent attribute gives an empty string, and subclasses fill in defaults such as "On" or
    // "Submit" when VALUE is empty.
    ControlValue = TextFrom(attributes, saValue);
    ControlName = TextFrom(attributes, saName);
    // Only check boxes and radio buttons sit on the text baseline. The other kinds take the
    // default alignment.
    BaselineAligned = kind == FormControlKind::CheckBox || kind == FormControlKind::Radio;
    // Registration order is tab order: FocusNeighbour walks AllControls from this control forwards
    // or backwards.
    if (root.AllControls) root.AllControls->push_back(this);
}

TFormControlObj::~TFormControlObj() {
    // The control is taken out of the root's list so that neither focus moves nor ControlExited
    // reach a destroyed control.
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

void TFormControlObj::LoadWidget(ControlWidget&) {}

void TFormControlObj::RaiseObjectClick(std::string onClick) {
    // The handler is copied before the call, so the call runs on its own copy even if the root's
    // events are replaced while it runs.
    const auto handler = RootList->Events.OnObjectClick;  // a load sets the root's events anew
    if (handler) handler(this, onClick);
}
void TFormControlObj::SaveWidget(const ControlWidget&) {}

void TFormControlObj::SizeTo(const WidgetSizeRequest& request) {
    const WidgetSize size = RootList->Host().SizeWidget(request);
    // Negative sizes from the host become 0. A width of 0 keeps EnsureWidget from ever making a
    // widget for the control.
    ControlWidth = std::max(0, size.Width);
    ControlHeight = std::max(0, size.Height);
    if (WindowControl) WindowControl->SetSize(ControlWidth, ControlHeight);
}

ControlWidget* TFormControlObj::EnsureWidget() {
    // An existing widget is returned as is. A control with no WidgetKind, or one not yet sized to
    // a positive width, gets none (null).
    if (WindowControl || !WidgetKind || ControlWidth <= 0) return WindowControl.get();
    std::unique_ptr<ControlWidget> widget = RootList->Host().CreateWidget(*WidgetKind);
    if (!widget) return nullptr;
    // The callbacks capture this. They live in the widget, which the control owns, so they can't
    // outlast it.
    widget->OnEnter = [this] { ControlEntered(); };
    widget->OnExit = [this] { ControlExited(); };
    widget->OnTab = [this](bool forward) { return FocusNeighbour(forward); };
    widget->SetSize(ControlWidth, ControlHeight);
    LoadWidget(*widget);
    WindowControl = std::move(widget);
    return WindowControl.get();
}

void TFormControlObj::PlaceWidget(int left, int top) {
    const Rect shown = Rect{left, top, left + ControlWidth, top + ControlHeight}.intersected(
        RootList->Host().WidgetArea());
    // A control scrolled out of the host's widget area lets its widget go, so that a long page
    // holds widgets only for the controls in view.
    if (shown.isEmpty()) {  // out of sight on its line
        SetAside(true);
        return;
    }
    ControlWidget* w = EnsureWidget();
    if (!w) return;
    w->SetVisible(true);
    w->MoveTo(left, top);
    // Only radio buttons take the cell's background, or else the page's, and repaint with it.
    // Other kinds keep the widget's own look.
    if (Kind == FormControlKind::Radio) {
        const TSectionList& root = *RootList;
        w->SetBackground(OwnerCell && OwnerCell->HasBackground ? OwnerCell->BackgroundColor
                                                               : root.BackgroundColor);
        w->Repaint();
    }
}

void TFormControlObj::SetAside(bool release) {
    ControlWidget* w = WindowControl.get();
    if (!w) return;
    // A focused widget is never hidden or freed: moving it to x = -4000 keeps it visible to the
    // system, so focus and typing go on while it stays out of sight.
    if (w->HasFocus()) {
        w->SetVisible(true);
        w->MoveTo(-4000, w->Top());
    } else if (release) {
        // The widget's state, such as a list's scroll position, is saved before it is freed, so a
        // widget made again later looks the same.
        SaveWidget(*w);
        WindowControl.reset();
    } else {
        w->SetVisible(false);
    }
}

bool TFormControlObj::FocusNeighbour(bool forward) {
    if (!RootList->AllControls) return false;
    const std::vector<TFormControlObj*>& all = *RootList->AllControls;
    const auto at = std::find(all.begin(), all.end(), this);
    if (at == all.end()) return false;
    const std::ptrdiff_t step = forward ? 1 : -1;
    const auto count = static_cast<std::ptrdiff_t>(all.size());
    // The walk skips controls that can't get a widget, such as hidden ones or those sized to zero
    // width, and stops at either end of the list without wrapping. A false result leaves the tab
    // to the widget.
    for (std::ptrdiff_t i = (at - all.begin()) + step; i >= 0 && i < count; i += step) {
        TFormControlObj& next = *all[static_cast<std::size_t>(i)];
        ControlWidget* w = next.EnsureWidget();
        if (!w) continue;
        // A control not drawn in this paint still gets its widget, parked off the window so it can
        // take focus.
        if (!next.Drawn) {  // off the window until the viewer scrolls to it
            w->SetVisible(true);
            w->MoveTo(-4000, w->Top());
        }
        w->TakeFocus();
        return true;
    }
    return false;
}

FontSpec TFormControlObj::FixedControlFont() const {
    // The fixed-pitch default font at 10 points, in the document's character set. Edit, list,
    // combo and text-area controls size, fill and print with it.
    return FontSpec{RootList->Defaults.DefaultFixedFontName, 10, false, false, false, false,
                    RootList->Defaults.DefaultCharset};
}

void TFormControlObj::ControlEntered() {
    TSectionList& root = *RootList;
    // A printout has no widgets to follow, so no enter event is raised for it.
    if (root.PrintMode) return;
    if (root.Events.OnControlEnter) root.Events.OnControlEnter(DocY);
}

void TFormControlObj::ControlExited() {
    // Runs inside the widget's own focus event: undrawn widgets are only hidden here, and let
    // go by the next paint or layout.
    if (RootList->PrintMode || !RootList->AllControls) return;
    // Hiding rather than releasing keeps each widget alive, because this runs from inside a
    // widget's own focus event.
    for (TFormControlObj* control : *RootList->AllControls)
        if (!control->Drawn) control->SetAside(false);
}

// ---- image and hidden controls

void TImageFormControlObj::SetPendingPoint(int x, int y) {
    PendingX = x;
    PendingY = y;
}

void TImageFormControlObj::SubmitClickPoint() {
    // The pending point is the last one set, for example by the click that submits. It becomes the
    // submitted point only here, just before the form submits.
    ClickX = PendingX;
    ClickY = PendingY;
    OwnerForm->Submit();
}

bool TImageFormControlObj::SubmitPair(int index, std::string& pair) {
    // A ClickX below 0 means there is no click to send, and the control then sends nothing. Only
    // indices 0 and 1 carry pairs.
    if (ClickX < 0 || index > 1) return false;
    const std::string prefix = ControlName.empty() ? std::string() : ControlName + ".";
    if (index == 0) {
        // With NAME "go" and a click at (5,7), the two pairs are "go.x=5" and "go.y=7". Without a
        // name they are "x=5" and "y=7".
        pair = prefix + "x=" + std::to_string(ClickX);
    } else {
        pair = prefix + "y=" + std::to_string(ClickY);
        ClickX = -1;  // a click is submitted once
    }
    return true;
}

bool THiddenFormControlObj::SubmitPair(int index, std::string& pair) {
    // A hidden control sends its VALUE unchanged as its single pair.
    if (index != 0) return false;
    pair = Pair(ControlValue);
    return true;
}

// ---- edit

TEditFormControlObj::TEditFormControlObj(TSectionList& root, ThtmlForm& form,
                                         const TAttributeList& attributes, int position)
    : TFormControlObj(FormControlKind::Edit, root, form, attributes, position) {
    // SIZE is a width in characters, 20 when absent or not positive, and at most 500.
    SizeInChars = CountFrom(attributes, saSize, 20);
    Password = LowerTypeOf(attributes) == "password";
    // A MAXLENGTH of zero or less is ignored, so the widget then has no length limit.
    if (const TAttribute* a = attributes.Find(saMaxLength); a && a->Number > 0)
        MaxLength = a->Number;
    Text = ControlValue;
    WidgetKind = Password ? ControlWidgetKind::Password : ControlWidgetKind::Edit;
}

void TEditFormControlObj::LoadWidget(ControlWidget& widget) {
    // The old change handler is cleared first so that filling the widget runs no handler left from
    // an earlier load. The handler is set again at the end.
    widget.OnChange = nullptr;
    widget.SetFont(FixedControlFont());
    const bool whole = Text.size() <= kMaxWidgetLine;
    // A value longer than a widget line is shown cut and read-only. With no OnChange, the cut text
    // never overwrites the whole value in Text.
    widget.SetReadOnly(!whole);
    if (whole && MaxLength > 0) widget.SetMaxLength(MaxLength);
    widget.SetText(WidgetLine(Text));
    // Enter in the box goes to the form, which submits only when this is its only visible control.
    widget.OnKeyDown = [this](int key) { OwnerForm->EnterKeyDown(*this, key); };
    if (whole) widget.OnChange = [this, &widget] { Text = widget.Text(); };
}

void TEditFormControlObj::FitSize(Canvas& canvas) {
    const LetterSize a = MeasureA(canvas, FixedControlFont());
    // Width is "A" times the character count plus 5, with the height fixed at 20. With an 8-pixel
    // "A" and SIZE 20 the request is 165 by 20, and the host may change it.
    SizeTo({*WidgetKind, FixedControlFont(), a.Width * SizeInChars + 5, 20});
}

void TEditFormControlObj::ResetValue() {
    Text = ControlValue;
    if (WindowControl) LoadWidget(*WindowControl);
}

bool TEditFormControlObj::SubmitPair(int index, std::string& pair) {
    if (index != 0) return false;
    pair = Pair(Text);
    return true;
}

void TEditFormControlObj::DrawOnCanvas(Canvas& canvas, int x, int y) {
    const int w = Width();
    const int h = Height();
    DrawFormControlBorder(canvas, x, y, x + w, y + h, false);
    const FontId font = canvas.createFont(FixedControlFont());
    // As much as the widget would show: a value of any size costs a line's worth.
    std::string text = WidgetLine(Text);
    // The stars keep the length of the cut value: "secret" prints as "******".
    if (Password) text.assign(text.size(), '*');  // a printout shows no password
    // Printed text keeps 4 pixels inside the control on the left and right (and, for lists,
    // combo boxes and text areas, at the top and bottom).
    DrawClippedText(canvas, font, x + 4, y + (h - canvas.metrics(font).height) / 2, text,
                    {x + 4, y, x + w - 4, y + h});
}

// ---- button

TButtonFormControlObj::TButtonFormControlObj(TSectionList& root, ThtmlForm& form,
                                             const TAttributeList& attributes, int position)
    : TFormControlObj(FormControlKind::Button, root, form, attributes, position) {
    const std::string type = LowerTypeOf(attributes);
    // 0 is submit, 1 is reset and 2 is a plain button. Any other TYPE, including none, counts as a
    // plain button.
    ButtonKind = type == "submit" ? 0 : type == "reset" ? 1 : 2;
    OnClickText = TextFrom(attributes, saOnClick);
    if (ControlValue.empty())
        ControlValue = ButtonKind == 0 ? "Submit" : ButtonKind == 1 ? "Reset" : "Button";
    WidgetKind = ControlWidgetKind::Button;
}

void TButtonFormControlObj::LoadWidget(ControlWidget& widget) {
    widget.SetFont(kPanelFont);
    widget.SetText(WidgetLine(ControlValue));
    widget.OnClick = [this] { ButtonClicked(); };
}

void TButtonFormControlObj::ButtonClicked() {
    // The owner's handler may load another page, which takes this button and its form with
    // it: what the click does after the handler is read before it.
    ThtmlForm& form = *OwnerForm;
    const int kind = ButtonKind;
    // Only a named submit button adds its own name=value pair, which Submit appends after the
    // controls' pairs.
    const std::string pair = kind == 0 && !ControlName.empty() ? Pair(ControlValue) : std::string();
    const std::weak_ptr<const bool> alive = form.Alive();
    RaiseObjectClick(OnClickText);
    // An expired flag means the handler took the form away, so the button touches neither the form
    // nor itself again.
    if (alive.expired()) return;
    if (kind == 1)
        form.ResetAll();
    else if (kind == 0)
        form.Submit(pair);
}

void TButtonFormControlObj::FitSize(Canvas& canvas) {
    const LetterSize a = MeasureA(canvas, kPanelFont);
    // The request is the caption width plus 20 by the letter height plus 8. A 40-pixel caption in
    // a font 13 high asks for 60 by 21.
    SizeTo({ControlWidgetKind::Button, kPanelFont,
            canvas.textWidth(a.Font, WidgetLine(ControlValue)) + 20, a.Height + 8});
}

void TButtonFormControlObj::DrawOnCanvas(Canvas& canvas, int x, int y) {
    const int w = Width();
    const int h = Height();
    DrawFormControlBorder(canvas, x, y, x + w, y + h, true);
    const LetterSize a = MeasureA(canvas, kPanelFont);
    const std::string caption = WidgetLine(ControlValue);  // as the button was sized
    const int textWidth = canvas.textWidth(a.Font, caption);
    // The caption is centred both ways and clipped to the whole button. Buttons have no 4-pixel
    // inset.
    DrawClippedText(canvas, a.Font, x + (w - textWidth) / 2, y + (h - a.Height) / 2, caption,
                    {x, y, x + w, y + h});
}

// ---- check box and radio button

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList& root, ThtmlForm& form,
                                                 const TAttributeList& attributes, int position,
                                                 FormControlKind kind)
    : TFormControlObj(kind, root, form, attributes, position) {
    // CHECKED only needs to be present: its value is never read.
    InitiallyChecked = attributes.Find(saChecked) != nullptr;
    OnClickText = TextFrom(attributes, saOnClick);
    const bool radio = kind == FormControlKind::Radio;
    // An unchecked box sends nothing, and a checked one with no VALUE sends "On". Radio buttons
    // keep an empty value.
    if (!radio && ControlValue.empty()) ControlValue = "On";
    IsChecked = InitiallyChecked;
    WidgetKind = radio ? ControlWidgetKind::RadioButton : ControlWidgetKind::CheckBox;
}

void TCheckBoxFormControlObj::LoadWidget(ControlWidget& widget) {
    widget.OnChange = nullptr;
    widget.SetChecked(IsChecked);
    widget.OnClick = [this] { BoxClicked(); };
    // The widget's checked state is copied back on each change, so submitting and printing read
    // IsChecked without asking the widget.
    widget.OnChange = [this, &widget] { IsChecked = widget.Checked(); };
}

void TCheckBoxFormControlObj::SetChecked(bool checked) {
    IsChecked = checked;
    if (WindowControl) WindowControl->SetChecked(checked);
}

void TCheckBoxFormControlObj::FitSize(Canvas&) {
    // No font or width is asked for: the host gives the widget kind its own box size.
    SizeTo({*WidgetKind, {}, 0, 0});
}

void TCheckBoxFormControlObj::BoxClicked() {
    RaiseObjectClick(OnClickText);
}

void TCheckBoxFormControlObj::ResetValue() {
    SetChecked(InitiallyChecked);
}

bool TCheckBoxFormControlObj::SubmitPair(int index, std::string& pair) {
    // Only a checked box or radio button sends a pair, as name=value.
    if (index != 0 || !Checked()) return false;
    pair = Pair(ControlValue);
    return true;
}

void TCheckBoxFormControlObj::DrawOnCanvas(Canvas& canvas, int x, int y) {
    DrawFormControlBorder(canvas, x, y, x + Width(), y + Height(), false);
    if (!Checked()) return;
    const int m = y + Height() / 2;
    // Three points make a tick centred on the box's middle row: (x+3, m) down to (x+5, m+2), then
    // up to (x+9, m-2).
    const Point tick[] = {{x + 3, m}, {x + 5, m + 2}, {x + 9, m - 2}};
    canvas.drawPolyline(tick, Pen{0, 1});
}

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList& root, ThtmlForm& form,
                                                       const TAttributeList& attributes,
                                                       int position)
    : TCheckBoxFormControlObj(root, form, attributes, position, FormControlKind::Radio) {}

void TRadioButtonFormControlObj::LoadWidget(ControlWidget& widget) {
    TCheckBoxFormControlObj::LoadWidget(widget);
    widget.OnClick = [this] { RadioClicked(); };
}

void TRadioButtonFormControlObj::RadioClicked() {
    OwnerForm->UncheckGroup(*this);
    BoxClicked();
}

void TRadioButtonFormControlObj::DrawOnCanvas(Canvas& canvas, int x, int y) {
    // The circle alone, on the page's own background.
    const Rect circle{x, y, x + 14, y + 14};
    // The circle is 14 by 14 pixels: a white fill with no outline, then two 180-degree arcs of
    // different colours around it.
    canvas.drawEllipse(circle, Pen::None(), Brush::Solid(Rgb(255, 255, 255)));
    const bool mono = canvas.deviceInfo().monochrome;
    // On a monochrome device both arcs are black and 1 pixel wide. Otherwise they are the
    // button-shadow and light-grey system colours, 2 pixels wide.
    const Pen shadow{mono ? 0 : SysColor(SystemColor::ButtonShadow), mono ? 1 : 2};
    const Pen light{mono ? 0 : Rgb(192, 192, 192), mono ? 1 : 2};
    canvas.drawArc(circle, 45, 180, shadow);
    canvas.drawArc(circle, 225, 180, light);
    // A checked button gets a solid black 4-by-4 dot from (x+5, y+5) to (x+9, y+9), inside the
    // 14-pixel circle.
    if (Checked()) canvas.drawEllipse({x + 5, y + 5, x + 9, y + 9}, Pen{0, 1}, Brush::Solid(0));
}

// ---- list and combo boxes

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList& root, ThtmlForm& form,
                                               const TAttributeList& attributes, int position,
                                               FormControlKind kind)
    : TFormControlObj(kind, root, form, attributes, position) {
    Multiple = attributes.Find(saMultiple) != nullptr;
    if (const TAttribute* a = attributes.Find(saSize); a && a->Number > 0)
        VisibleRows = std::min(a->Number, kMaxControlCount);
}

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList& root, ThtmlForm& form,
                                               const TAttributeList& attributes, int position)
    : TListBoxFormControlObj(root, form, attributes, position, FormControlKind::ListBox) {
    WidgetKind = ControlWidgetKind::ListBox;
}

std::vector<std::string> TListBoxFormControlObj::ItemTexts() const {
    std::vector<std::string> texts;
    texts.reserve(Options.size());
    for (const auto& option : Options)
        texts.push_back(WidgetLine(option.first));
    return texts;
}

void TListBoxFormControlObj::LoadWidget(ControlWidget& widget) {
    widget.OnChange = nullptr;
    widget.SetFont(FixedControlFont());
    widget.SetMultiSelect(Multiple);
    // A scroll bar is shown only when there are more options than visible rows, matching the
    // VerticalBar that FitSize asks for.
    widget.SetScrollBars(static_cast<int>(Options.size()) > VisibleRows);
    widget.SetItems(ItemTexts());
    if (Multiple) {
        // Selections are set one by one from SelectedItems, whose length ResetValue makes equal to
        // the option count.
        for (std::size_t i = 0; i < SelectedItems.size(); ++i)
            widget.SetItemSelected(static_cast<int>(i), SelectedItems[i]);
    } else {
        widget.SetItemIndex(ItemIndex);
    }
    widget.SetTopIndex(TopIndex);
    widget.OnChange = [this, &widget] {
        ItemIndex = widget.ItemIndex();
        if (Multiple)
            for (std::size_t i = 0; i < SelectedItems.size(); ++i)
                SelectedItems[i] = widget.ItemSelected(static_cast<int>(i));
    };
}

void TListBoxFormControlObj::SaveWidget(const ControlWidget& widget) {
    // Only the scroll position is saved. The selection is already copied back by OnChange.
    TopIndex = widget.TopIndex();
}

bool TListBoxFormControlObj::ItemChosen(int index) const {
    // A single-choice list tests the index. A multiple one checks its flag and treats an index out
    // of range as not chosen.
    if (!Multiple) return ItemIndex == index;
    return index >= 0 && static_cast<std::size_t>(index) < SelectedItems.size() &&
           SelectedItems[static_cast<std::size_t>(index)];
}

void TListBoxFormControlObj::AddOption(const std::string& text, const std::string& value,
                                       bool selected) {
    Options.push_back({text, TOptionObj{value, selected}});
    // LongestOption counts bytes of the option text, and FitSize multiplies it by the width of
    // "A".
    LongestOption = std::max(LongestOption, static_cast<int>(text.size()));
}

std::string TListBoxFormControlObj::ValueOf(int index) const {
    const auto& [text, option] = Options[static_cast<std::size_t>(index)];
    // An option with no VALUE sends its text, so <option>Red</option> sends "Red".
    return option.OptionValue.empty() ? text : option.OptionValue;
}

void TListBoxFormControlObj::FitSize(Canvas& canvas) {
    // A SIZE-less list shows its option count, between 1 and 8 rows: 3 options give 3 rows, 12
    // give 8 and none give 1.
    if (VisibleRows == -1) VisibleRows = std::max(1, std::min(8, static_cast<int>(Options.size())));
    const LetterSize a = MeasureA(canvas, FixedControlFont());
    WidgetSizeRequest request{ControlWidgetKind::ListBox, FixedControlFont(),
                              a.Width * std::min(LongestOption, kMaxControlCount) + 15,
                              a.Height * VisibleRows};
    request.VerticalBar = static_cast<int>(Options.size()) > VisibleRows;
    SizeTo(request);
}

// The index of the (last) initially selected option, or 0.
static int InitialIndex(const std::vector<std::pair<std::string, TOptionObj>>& options) {
    // A later selected option wins, so with options 1 and 3 initially selected a single-choice
    // control starts on 3. With none selected it starts on 0.
    int selected = 0;
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].second.InitiallySelected) selected = static_cast<int>(i);
    return selected;
}

void TListBoxFormControlObj::ResetValue() {
    ItemIndex = InitialIndex(Options);
    SelectedItems.assign(Options.size(), false);
    for (std::size_t i = 0; i < Options.size(); ++i)
        SelectedItems[i] = Options[i].second.InitiallySelected;
    // The list scrolls back to its top, and an existing widget is loaded again to show the reset
    // state.
    TopIndex = 0;
    if (WindowControl) LoadWidget(*WindowControl);
}

bool TListBoxFormControlObj::SubmitPair(int index, std::string& pair) {
    // Every index below the option count returns true, so Submit walks all options. Options not
    // chosen give an empty pair, which Submit skips.
    if (index >= static_cast<int>(Options.size())) return false;
    pair = ItemChosen(index) ? Pair(ValueOf(index)) : std::string();
    return true;
}

void TListBoxFormControlObj::DrawItemText(Canvas& canvas, int x, int y, int index, int row) {
    const FontId font = canvas.createFont(FixedControlFont());
    const int h = canvas.metrics(font).height;
    // The row is the index minus the top shown, so each row steps down one font height from 4
    // pixels inside the top.
    DrawClippedText(canvas, font, x + 4, y + 4 + row * h,
                    Options[static_cast<std::size_t>(index)].first,
                    {x + 4, y + 4, x + Width() - 4, y + Height() - 4});
}

void TListBoxFormControlObj::DrawOnCanvas(Canvas& canvas, int x, int y) {
    DrawFormControlBorder(canvas, x, y, x + Width(), y + Height(), false);
    // The live widget's scroll position is used when there is a widget, and the saved one
    // otherwise.
    const int top = std::max(0, WindowControl ? WindowControl->TopIndex() : TopIndex);
    const int count = static_cast<int>(Options.size());
    // Drawing stops at VisibleRows or at the last option, whichever comes first.
    for (int row = 0; row < VisibleRows && top + row < count; ++row)
        DrawItemText(canvas, x, y, top + row, row);
}

TComboFormControlObj::TComboFormControlObj(TSectionList& root, ThtmlForm& form,
                                           const TAttributeList& attributes, int position)
    : TListBoxFormControlObj(root, form, attributes, position, FormControlKind::ComboBox) {
    WidgetKind = ControlWidgetKind::ComboBox;
}

void TComboFormControlObj::LoadWidget(ControlWidget& widget) {
    widget.OnChange = nullptr;
    widget.SetFont(FixedControlFont());
    widget.SetItems(ItemTexts());
    widget.SetItemIndex(ItemIndex);
    widget.OnChange = [this, &widget] { ItemIndex = widget.ItemIndex(); };
}

// As wide as its longest option in the font it shows them in; the host's style adds the
// frame and the arrow.
void TComboFormControlObj::FitSize(Canvas& canvas) {
    const LetterSize a = MeasureA(canvas, FixedControlFont());
    SizeTo({ControlWidgetKind::ComboBox, FixedControlFont(),
            a.Width * std::min(LongestOption, kMaxControlCount), a.Height});
}

void TComboFormControlObj::ResetValue() {
    ItemIndex = InitialIndex(Options);
    if (WindowControl) LoadWidget(*WindowControl);
}

void TComboFormControlObj::DrawOnCanvas(Canvas& canvas, int x, int y) {
    DrawFormControlBorder(canvas, x, y, x + Width(), y + Height(), false);
    const int index = ItemIndex;
    // Only the chosen option is printed, in the first row. A negative or out-of-range index prints
    // an empty box.
    if (index >= 0 && index < static_cast<int>(Options.size()))
        DrawItemText(canvas, x, y, index, 0);
}

// ---- text area

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList& root, ThtmlForm& form,
                                                 const TAttributeList& attributes, int position)
    : TFormControlObj(FormControlKind::TextArea, root, form, attributes, position) {
    RowCount = CountFrom(attributes, saRows, 5);
    ColumnCount = CountFrom(attributes, saCols, 30);
    // WRAP "soft" or "hard", in any case, turns on word wrap. Any other value, or none, keeps
    // lines unwrapped.
    const std::string wrap = LowerCase1252(TextFrom(attributes, saWrap));
    WordWrap = wrap == "soft" || wrap == "hard";
    WidgetKind = ControlWidgetKind::Memo;
}

bool TTextAreaFormControlObj::TooLongForWidget() const {
    std::size_t total = 0;
    for (const std::string& line : Lines) {
        if (line.size() > kMaxWidgetLine) return true;
        // The +1 counts the line break after each line, so that a total past kMaxMemoText means
        // the widget can't hold the whole text.
        total += line.size() + 1;
        if (total > kMaxMemoText) return true;
    }
    return false;
}

void TTextAreaFormControlObj::LoadWidget(ControlWidget& widget) {
    widget.OnChange = nullptr;
    widget.SetFont(FixedControlFont());
    widget.SetWordWrap(WordWrap);
    const bool whole = !TooLongForWidget();
    widget.SetReadOnly(!whole);
    if (whole) {
        widget.SetLines(Lines);
    } else {  // the start of the text: whole lines up to the limit, each cut to a widget line
        std::vector<std::string> shown;
        std::size_t total = 0;
        for (const std::string& line : Lines) {
            // The cut text stays within kMaxMemoText: each line is cut to a widget line and then
            // to what is left of the limit.
            if (total >= kMaxMemoText) break;
            shown.push_back(WidgetLine(line).substr(0, kMaxMemoText - total));
            total += shown.back().size() + 1;
        }
        widget.SetLines(shown);
    }
    widget.OnKeyDown = [this](int key) { OwnerForm->EnterKeyDown(*this, key); };
    // A cut text is read-only with no OnChange, so the shortened lines never replace the whole
    // text in Lines.
    if (whole) widget.OnChange = [this, &widget] { Lines = widget.Lines(); };
}

void TTextAreaFormControlObj::AddLine(std::string line) {
    // Lines added while the page is read form the initial text. Lines gets it from ResetValue.
    InitialLines.push_back(std::move(line));
}

void TTextAreaFormControlObj::FitSize(Canvas& canvas) {
    const LetterSize a = MeasureA(canvas, FixedControlFont());
    WidgetSizeRequest request{ControlWidgetKind::Memo, FixedControlFont(),
                              a.Width * ColumnCount + 5, a.Height * RowCount + 5};
    request.VerticalBar = true;
    // The vertical bar is always asked for. The horizontal bar is asked for only when long lines
    // don't wrap.
    request.HorizontalBar = !WordWrap;
    SizeTo(request);
}

void TTextAreaFormControlObj::ResetValue() {
    Lines = InitialLines;
    if (WindowControl) LoadWidget(*WindowControl);
}

bool TTextAreaFormControlObj::SubmitPair(int index, std::string& pair) {
    // Index 0 takes a snapshot of the lines, so that one submit sends the same lines even if the
    // text changes meanwhile. Each line goes out as its own name=value pair.
    if (index == 0) submitted_ = Lines;
    if (index >= static_cast<int>(submitted_.size())) {
        // The snapshot is dropped after the last line, and no line is held between submits.
        submitted_.clear();
        return false;
    }
    pair = Pair(submitted_[static_cast<std::size_t>(index)]);
    return true;
}

void TTextAreaFormControlObj::DrawOnCanvas(Canvas& canvas, int x, int y) {
    DrawFormControlBorder(canvas, x, y, x + Width(), y + Height(), false);
    const LetterSize a = MeasureA(canvas, FixedControlFont());
    const Rect clip{x + 4, y + 4, x + Width() - 4, y + Height() - 4};
    // Only as many lines as the control has rows are printed, each at the top of its row.
    const int shown = std::min(static_cast<int>(Lines.size()), RowCount);
    for (int i = 0; i < shown; ++i)
        DrawClippedText(canvas, a.Font, x + 4, y + 4 + i * a.Height,
                        WidgetLine(Lines[static_cast<std::size_t>(i)]), clip);
}

// ---- the form

ThtmlForm::ThtmlForm(TSectionList& root, const TAttributeList* attributes) : RootList(&root) {
    if (!attributes) return;
    for (const TAttribute& a : *attributes) {
        switch (a.Code) {
            case saMethod:
                // Only four characters are kept, enough for "GET" or "POST".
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
    // VisibleCount excludes hidden inputs, and EnterKeyDown reads it to decide whether Enter
    // submits.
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

void ThtmlForm::UncheckGroup(const TFormControlObj& radio) {
    // An unnamed radio button belongs to no group, so clicking it unchecks no other.
    if (radio.ControlName.empty()) return;
    const std::string name = LowerCase1252(radio.ControlName);
    for (const auto& control : Controls) {
        if (control.get() == &radio || control->Kind != FormControlKind::Radio) continue;
        // Names are compared without regard to case, and only radio buttons of this form are
        // unchecked.
        if (LowerCase1252(control->ControlName) == name)
            static_cast<TCheckBoxFormControlObj&>(*control).SetChecked(false);
    }
}

void ThtmlForm::EnterKeyDown(const TFormControlObj& sender, int key) {
    // Enter submits only from an edit box that is the form's single visible control.
    if (sender.Kind == FormControlKind::Edit && key == kEnterKey && VisibleCount == 1) Submit();
}

void ThtmlForm::Submit(const std::string& extraPair) {
    const auto& handler = RootList->Events.OnFormSubmit;
    // Without a submit handler, nothing is collected and nothing happens.
    if (!handler) return;
    std::vector<std::string> results;
    for (const auto& control : Controls) {
        std::string pair;
        for (int index = 0; control->SubmitPair(index, pair); ++index) {
            // Empty pairs mark indices that send nothing, such as options not chosen, and are
            // skipped.
            if (!pair.empty()) results.push_back(pair);
            pair.clear();
        }
    }
    if (!extraPair.empty()) results.push_back(extraPair);
    handler(ActionUrl, TargetName, EncodingType, MethodName, std::move(results));
}

// ---- making controls

FormControlKind ControlKindFor(int symbol, const TAttributeList& attributes) {
    if (symbol == sySelect) {
        const TAttribute* size = attributes.Find(saSize);
        // A SELECT with MULTIPLE or a SIZE above 1 is a list box. Without them, or with SIZE 1, it
        // is a combo box.
        return attributes.Find(saMultiple) || (size && size->Number > 1)
                   ? FormControlKind::ListBox
                   : FormControlKind::ComboBox;
    }
    if (symbol == syTextArea) return FormControlKind::TextArea;
    const std::string t = LowerTypeOf(attributes);
    if (t == "submit" || t == "reset" || t == "button") return FormControlKind::Button;
    if (t == "radio") return FormControlKind::Radio;
    if (t == "checkbox") return FormControlKind::CheckBox;
    if (t == "hidden") return FormControlKind::Hidden;
    if (t == "image") return FormControlKind::Image;
    // Any other TYPE, such as "password", "text", an unknown word or none, makes an edit box.
    return FormControlKind::Edit;
}

TFormControlObj& MakeFormControl(FormControlKind kind, TSectionList& root, ThtmlForm& form,
                                 const TAttributeList& attributes, int position, TCell* cell) {
    std::unique_ptr<TFormControlObj> control;
    switch (kind) {
        case FormControlKind::Edit:
            control = std::make_unique<TEditFormControlObj>(root, form, attributes, position);
            break;
        case FormControlKind::Button:
            control = std::make_unique<TButtonFormControlObj>(root, form, attributes, position);
            break;
        case FormControlKind::Radio:
            control =
                std::make_unique<TRadioButtonFormControlObj>(root, form, attributes, position);
            break;
        case FormControlKind::CheckBox:
            control = std::make_unique<TCheckBoxFormControlObj>(root, form, attributes, position);
            break;
        case FormControlKind::Hidden:
            control =
                std::make_unique<THiddenFormControlObj>(kind, root, form, attributes, position);
            break;
        case FormControlKind::Image:
            control =
                std::make_unique<TImageFormControlObj>(kind, root, form, attributes, position);
            break;
        case FormControlKind::ListBox:
            control = std::make_unique<TListBoxFormControlObj>(root, form, attributes, position);
            break;
        case FormControlKind::ComboBox:
            control = std::make_unique<TComboFormControlObj>(root, form, attributes, position);
            break;
        case FormControlKind::TextArea:
            control = std::make_unique<TTextAreaFormControlObj>(root, form, attributes, position);
            break;
    }
    // The cell is set before the control joins the form, and PlaceWidget later reads it for a
    // radio button's background.
    control->OwnerCell = cell;
    TFormControlObj& made = *control;
    form.AddControl(std::move(control));
    return made;
}

// ---- what controls hold

namespace {

// A list of lines of page text: its slots and each line's buffer.
std::size_t HeldLinesBytes(const std::vector<std::string>& lines) {
    // Every slot of the vector's capacity is counted, used or not, and then each line's own
    // buffer.
    std::size_t bytes = lines.capacity() * sizeof(std::string);
    for (const std::string& line : lines)
        bytes += HeldStringBytes(line);
    return bytes;
}

}  // namespace

std::size_t TFormControlObj::HeldBytes() const {
    // A fixed estimate for the object and its small fields, with only its strings counted exactly.
    constexpr std::size_t kControlBytes = 512;  // a control object with its small values
    return kControlBytes + HeldStringBytes(ControlValue) + HeldStringBytes(ControlName);
}

std::size_t TEditFormControlObj::HeldBytes() const {
    return TFormControlObj::HeldBytes() + HeldStringBytes(Text);
}

std::size_t TButtonFormControlObj::HeldBytes() const {
    return TFormControlObj::HeldBytes() + HeldStringBytes(OnClickText);
}

std::size_t TCheckBoxFormControlObj::HeldBytes() const {
    return TFormControlObj::HeldBytes() + HeldStringBytes(OnClickText);
}

std::size_t TListBoxFormControlObj::HeldBytes() const {
    std::size_t bytes = TFormControlObj::HeldBytes() + Options.capacity() * sizeof(Options[0]) +
                        SelectedItems.capacity() / 8;
    for (const auto& [text, option] : Options)
        bytes += HeldStringBytes(text) + HeldStringBytes(option.OptionValue);
    return bytes;
}

std::size_t TTextAreaFormControlObj::HeldBytes() const {
    return TFormControlObj::HeldBytes() + HeldLinesBytes(InitialLines) + HeldLinesBytes(Lines) +
           HeldLinesBytes(submitted_);
}

std::size_t ThtmlForm::HeldBytes() const {
    // Each control counts as one pointer slot in the form's list. The controls' own bytes are not
    // part of this total.
    return sizeof(ThtmlForm) + Controls.capacity() * sizeof(void*) + HeldStringBytes(MethodName) +
           HeldStringBytes(ActionUrl) + HeldStringBytes(TargetName) + HeldStringBytes(EncodingType);
}

}  // namespace htmldoc
