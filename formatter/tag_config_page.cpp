// The tag configuration page of the options editor: the overview grid of the style's tag
// rules, the controls that edit the selected rule, and adding and removing tags.

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "components/fly_over_button.h"
#include "components/glyphs.h"
#include "components/picture_panel.h"
#include "engine/settings_storage.h"
#include "engine/tag_rules.h"
#include "formatter/add_tag_dialog.h"
#include "formatter/dialog_support.h"
#include "formatter/message_box.h"
#include "formatter/options_dialog.h"
#include "formatter/text_codec.h"

namespace formatter {

namespace {

// Name, T, L, C and I, as the header labels and the width table give them.
constexpr int kGridColumns = 5;

// A hint becomes the panel's tooltip; with none, no tooltip is set.
QFrame* MakeGroupPanel(QWidget* parent, const char* name, const char* hint = nullptr) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    if (hint != nullptr) panel->setToolTip(QString::fromLatin1(hint));
    return panel;
}

QLabel* GroupLabel(QWidget* parent, const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// All three flags are set on each call, so a false clears a flag set earlier; SetPanelStatus
// depends on this to undo its own styling.
void SetStyleFlags(QWidget* widget, bool italic, bool bold = false, bool underline = false) {
    QFont font = widget->font();
    font.setItalic(italic);
    font.setBold(bold);
    font.setUnderline(underline);
    widget->setFont(font);
}

// Rows are 1-based and match TagTable's indices from 1 to UsedTagCount; 0, negatives and rows past
// the used count answer nullptr, and index 0 is never answered.
engine::TagRecord* Slot(int row) {
    engine::EngineData& d = engine::Data();
    if (row < 1 || row > engine::UsedTagCount(d.TagTable)) return nullptr;
    return &d.TagTable[row];
}

}  // namespace

// The list's order is the combo box's index order, which FindSymbol searches.
QStringList CommentSymbols() {
    return {"*", "#", "+", "-", "=", "_", ".", "/", "\\", "^"};
}

QString TagGridCellText(const engine::TagRecord& rule, int column, bool start, bool end) {
    const QString symbol = FromEngineText(rule.CommentSymbol);
    switch (column) {
        case 2:
            // Two digits run together: leading 1 and following 2 give "12"; a value of 10 or more
            // makes the cell longer.
            return QString::number(rule.CRLFLeading) + QString::number(rule.CRLFFollowed);
        case 3:
            // The symbol's place marks the side: '*' with both comments gives "**", start only "*
            // ", end only " *".
            if (start && end) return symbol + symbol;
            if (start) return symbol + QLatin1Char(' ');
            if (end) return QLatin1Char(' ') + symbol;
            return QStringLiteral(" ");
        case 4:
            return QString::number(rule.isSelfIndent) + QString::number(rule.isContentIndent);
        default:
            return QStringLiteral(" ");
    }
}

// Creates every control of the page; ConnectTagPage uses these pointers, so it must run after
// this.
void TFormOptions::BuildTagPage() {
    PanelTagOpt = MakeSkinPanel(this, env_.optionSkin);
    PanelTagOpt->setObjectName(QStringLiteral("PanelTagOpt"));
    auto* row = new QHBoxLayout(PanelTagOpt);
    row->setContentsMargins(6, 4, 6, 4);

    TagGrid = new QTableWidget(0, kGridColumns, PanelTagOpt);
    TagGrid->setObjectName(QStringLiteral("TagGrid"));
    TagGrid->setHorizontalHeaderLabels({QStringLiteral("Tag Overview:"), QStringLiteral("T"),
                                        QStringLiteral(" L"), QStringLiteral(" C"),
                                        QStringLiteral(" I")});
    TagGrid->verticalHeader()->hide();
    TagGrid->verticalHeader()->setDefaultSectionSize(18);
    // One whole row at a time and no editing in place: the grid only picks a rule.
    TagGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TagGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TagGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the rule's controls; the arrow keys choose a tag.
    TagGrid->setTabKeyNavigation(false);
    TagGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont bold = TagGrid->font();
    bold.setBold(true);
    TagGrid->setFont(bold);
    const int widths[kGridColumns] = {118, 24, 30, 30, 30};
    int total = 0;
    for (int c = 0; c < kGridColumns; ++c) {
        TagGrid->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    // The columns add up to 232 pixels; 24 more leave room for the scroll bar, which is always
    // shown.
    TagGrid->setFixedWidth(total + 24);
    row->addWidget(TagGrid);

    auto* groups = new QGridLayout;
    groups->setVerticalSpacing(2);
    // The group grid takes all width the tag grid leaves.
    row->addLayout(groups, 1);

    // T: the tag type.
    groups->addWidget(GroupLabel(PanelTagOpt, "T: Specify Tag Type:"), 0, 0);
    PanelText = MakeGroupPanel(PanelTagOpt, "PanelText", "T: Specify tag type:");
    auto* typeRow = new QVBoxLayout(PanelText);
    typeRow->setContentsMargins(2, 0, 2, 0);
    RBAlone = new QRadioButton(QStringLiteral("'Stand Alone' tag"), PanelText);
    RBAlone->setObjectName(QStringLiteral("RBAlone"));
    RBAsText = new QRadioButton(QStringLiteral("'As Text' Tag"), PanelText);
    RBAsText->setObjectName(QStringLiteral("RBAsText"));
    typeRow->addWidget(RBAlone);
    typeRow->addWidget(RBAsText);
    groups->addWidget(PanelText, 1, 0);

    // L: line breaks.
    groups->addWidget(GroupLabel(PanelTagOpt, "L: Number of Linebreaks:"), 2, 0);
    // A panel with one spin button and its caption.
    auto spinRow = [this](QFrame** panel, QSpinBox** spin, const char* panelName,
                          const char* spinName, const char* caption, const char* hint,
                          int maximum) {
        *panel = MakeGroupPanel(PanelTagOpt, panelName, hint);
        auto* layout = new QHBoxLayout(*panel);
        layout->setContentsMargins(2, 0, 2, 0);
        *spin = MakeSpinEdit(*panel, spinName, 0, maximum);
        layout->addWidget(*spin);
        layout->addWidget(new QLabel(QString::fromLatin1(caption), *panel));
        layout->addStretch();
    };
    const char* const linesHint = "L: Additonal linebreaks:";
    spinRow(&PanelLines1, &UpDownBefore, "PanelLines1", "UpDownBefore", "before opening tag",
            linesHint, 5);
    spinRow(&PanelLines2, &UpDownAfter, "PanelLines2", "UpDownAfter", "after closing tag",
            linesHint, 5);
    groups->addWidget(PanelLines1, 3, 0);
    groups->addWidget(PanelLines2, 4, 0);

    // C: generated comments.
    groups->addWidget(GroupLabel(PanelTagOpt, "C: Auto Comment Settings:"), 0, 1);
    auto comment = [this](QFrame** panel, QCheckBox** box, QLineEdit** edit, const char* panelName,
                          const char* boxName, const char* editName, const char* caption) {
        *panel = MakeGroupPanel(PanelTagOpt, panelName, "C: Auto Comment settings:");
        auto* layout = new QHBoxLayout(*panel);
        layout->setContentsMargins(2, 0, 2, 0);
        *box = new QCheckBox(QString::fromLatin1(caption), *panel);
        (*box)->setObjectName(QString::fromLatin1(boxName));
        *edit = new QLineEdit(*panel);
        (*edit)->setObjectName(QString::fromLatin1(editName));
        (*edit)->setMaxLength(static_cast<int>(engine::kMaxCommentText));
        layout->addWidget(*box);
        layout->addWidget(*edit, 1);
    };
    comment(&PanelAutoComm1, &CBSComment, &EditScomment, "PanelAutoComm1", "CBSComment",
            "EditScomment", "Enable Comment at start-tag:");
    comment(&PanelAutoComm2, &CBEComment, &EditEComment, "PanelAutoComm2", "CBEComment",
            "EditEComment", "Enable Comment at end-tag:");
    groups->addWidget(PanelAutoComm1, 1, 1);
    groups->addWidget(PanelAutoComm2, 2, 1);
    // Counter and indent above the symbol and the length: the comment group stays narrow
    // enough for the page to fit a window of 1024 pixels.
    PanelAutoComm3 = MakeGroupPanel(PanelTagOpt, "PanelAutoComm3", "C: Auto Comment settings:");
    auto* extras = new QGridLayout(PanelAutoComm3);
    extras->setContentsMargins(2, 0, 2, 0);
    extras->setVerticalSpacing(2);
    CBCounter = new QCheckBox(QStringLiteral("Counter"), PanelAutoComm3);
    CBCounter->setObjectName(QStringLiteral("CBCounter"));
    CBCIndent = new QCheckBox(QStringLiteral("Indent"), PanelAutoComm3);
    CBCIndent->setObjectName(QStringLiteral("CBCIndent"));
    CBSymbol = new QComboBox(PanelAutoComm3);
    CBSymbol->setObjectName(QStringLiteral("CBSymbol"));
    CBSymbol->addItems(CommentSymbols());
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setBold(true);
    CBSymbol->setFont(courier);
    UpDownLength = MakeSpinEdit(PanelAutoComm3, "UpDownLength", 20, 200, 5);
    extras->addWidget(CBCounter, 0, 0, 1, 2);
    extras->addWidget(CBCIndent, 0, 2, 1, 2);
    extras->addWidget(new QLabel(QStringLiteral("Symbol:"), PanelAutoComm3), 1, 0);
    extras->addWidget(CBSymbol, 1, 1);
    extras->addWidget(new QLabel(QStringLiteral("Length:"), PanelAutoComm3), 1, 2);
    extras->addWidget(UpDownLength, 1, 3);
    extras->setColumnStretch(4, 1);
    // Spans rows 3 and 4 of the comment column, beside the two line-break panels.
    groups->addWidget(PanelAutoComm3, 3, 1, 2, 1);

    // I: indent steps.
    groups->addWidget(GroupLabel(PanelTagOpt, "I: Number of Indent Steps for:"), 0, 2);
    const char* const indentHint = "I: Indent settings:";
    spinRow(&PanelSi, &UpDownSelfIndent, "PanelSi", "UpDownSelfIndent", "This tag itself",
            indentHint, 4);
    spinRow(&PanelCi, &UpDownContentIndent, "PanelCi", "UpDownContentIndent", "This tag's content",
            indentHint, 4);
    groups->addWidget(PanelSi, 1, 2);
    groups->addWidget(PanelCi, 2, 2);
    PanelClean = MakeGroupPanel(PanelTagOpt, "PanelClean");
    auto* cleanRow = new QHBoxLayout(PanelClean);
    CBClean = new QCheckBox(QStringLiteral("Clean tag inside"), PanelClean);
    CBClean->setObjectName(QStringLiteral("CBClean"));
    cleanRow->addWidget(CBClean);
    // Hidden, but its box is still loaded and stored with every rule.
    PanelClean->hide();

    BAddTag = MakeDialogButton(PanelTagOpt, "BAddTag", QStringLiteral("&Add a new tag"),
                               components::gkSave, components::mrNone);
    BDelTag = MakeDialogButton(PanelTagOpt, "BDelTag", QStringLiteral("R&emove tag"),
                               components::gkCancel, components::mrNone);
    // The two buttons go into rows 3 and 4 of the indent column.
    int buttonRow = 3;
    for (components::TrsFlyOverButton* b : {BAddTag, BDelTag}) {
        b->SetSpacing(4);
        b->SetMargin(6);
        b->setFixedWidth(130);
        groups->addWidget(b, buttonRow++, 2, Qt::AlignLeft);
    }
    // Only the comment column stretches; the type and indent columns keep their natural widths.
    groups->setColumnStretch(1, 1);
}

void TFormOptions::ConnectTagPage() {
    // Every handler runs inside Guarded.
    auto typeClick = [this] { Guarded([this] { TagTypeClick(); }); };
    for (QRadioButton* radio : {RBAlone, RBAsText})
        connect(radio, &QRadioButton::toggled, this, [typeClick](bool on) {
            // Only the radio that turns on calls through, so switching the type stores once, not
            // twice.
            if (on) typeClick();
        });
    for (QCheckBox* box : {CBCounter, CBSComment, CBEComment, CBCIndent, CBClean})
        connect(box, &QCheckBox::toggled, this, typeClick);
    connect(CBSymbol, &QComboBox::currentIndexChanged, this, typeClick);
    // Comment texts are stored as they are typed, so no way of leaving the field loses them.
    for (QLineEdit* edit : {EditScomment, EditEComment})
        connect(edit, &QLineEdit::textEdited, this, typeClick);
    // Spin changes go to UpDownTagsClick, which does what TagTypeClick does.
    for (QSpinBox* spin :
         {UpDownBefore, UpDownAfter, UpDownLength, UpDownSelfIndent, UpDownContentIndent})
        connect(spin, &QSpinBox::valueChanged, this,
                [this] { Guarded([this] { UpDownTagsClick(); }); });
    // FillTagGrid and SelectGridRow block this signal, so only the user's own moves store and load
    // rules.
    connect(TagGrid, &QTableWidget::currentCellChanged, this,
            [this] { Guarded([this] { TagGridClick(); }); });
    connect(BAddTag, &QAbstractButton::clicked, this,
            [this] { Guarded([this] { BAddTagClick(); }); });
    connect(BDelTag, &QAbstractButton::clicked, this,
            [this] { Guarded([this] { BDelTagClick(); }); });
}

void TFormOptions::FillTagGrid() {
    const int count = engine::UsedTagCount(engine::Data().TagTable);
    // Blocked so clearing and resizing the grid do not raise TagGridClick against a half-filled
    // grid.
    const QSignalBlocker quiet(TagGrid);
    TagGrid->clearContents();
    TagGrid->setRowCount(count);
    // Table index i goes into grid row i - 1; the other cells start blank until SetCharInLineRow
    // fills them.
    for (int i = 1; i <= count; ++i) {
        TagGrid->setItem(
            i - 1, 0, new QTableWidgetItem(FromEngineText(engine::Data().TagTable[i].SectionName)));
        for (int c = 1; c < kGridColumns; ++c)
            TagGrid->setItem(i - 1, c, new QTableWidgetItem(QStringLiteral(" ")));
        SetCharInLineRow(i);
    }
    // With no rules the edit panels and the remove button are disabled; the add button stays
    // usable.
    const bool rules = count > 0;
    for (QWidget* w : {static_cast<QWidget*>(PanelText), static_cast<QWidget*>(PanelLines1),
                       static_cast<QWidget*>(PanelLines2), static_cast<QWidget*>(PanelAutoComm1),
                       static_cast<QWidget*>(PanelAutoComm2), static_cast<QWidget*>(PanelAutoComm3),
                       static_cast<QWidget*>(PanelSi), static_cast<QWidget*>(PanelCi),
                       static_cast<QWidget*>(BDelTag)})
        w->setEnabled(rules);
}

void TFormOptions::SetCharInLineRow(int row) {
    const engine::TagRecord* rule = Slot(row);
    // Also skips rows the grid does not have yet, as when the table grew before the grid was
    // refilled.
    if (rule == nullptr || row > TagGrid->rowCount()) return;
    QString cells[kGridColumns] = {QString(), QStringLiteral(" "), QStringLiteral(" "),
                                   QStringLiteral(" "), QStringLiteral(" ")};
    if (rule->TreatAsText) {
        cells[1] = QStringLiteral("A");
        cells[3] = TagGridCellText(*rule, 3, rule->DoGenerateSComment && rule->CRLFLeading > 0,
                                   rule->DoGenerateEComment && rule->CRLFFollowed > 0);
    } else {
        cells[1] = QStringLiteral("S");
        cells[3] = TagGridCellText(*rule, 3, rule->DoGenerateSComment, rule->DoGenerateEComment);
        cells[4] = TagGridCellText(*rule, 4, false, false);
    }
    cells[2] = TagGridCellText(*rule, 2, false, false);
    for (int c = 1; c < kGridColumns; ++c)
        if (QTableWidgetItem* item = TagGrid->item(row - 1, c)) item->setText(cells[c]);
}

void TFormOptions::SetUpDownMinMax(engine::TagRecord& rule) {
    // As-text tags may have no line breaks; stand-alone tags need at least one.
    const int minimum = rule.TreatAsText ? 0 : 1;
    for (QSpinBox* spin : {UpDownBefore, UpDownAfter}) {
        // Blocked so that a raised minimum, which can also raise the value, does not fire
        // valueChanged and store into the rule.
        const QSignalBlocker quiet(spin);
        spin->setMinimum(minimum);
    }
    // A stand-alone tag always has at least one line break on each side.
    if (!rule.TreatAsText) {
        if (rule.CRLFLeading == 0) rule.CRLFLeading = 1;
        if (rule.CRLFFollowed == 0) rule.CRLFFollowed = 1;
    }
}

void TFormOptions::ShowSelectedTagProps(int row) {
    engine::TagRecord* rule = Slot(row);
    if (rule == nullptr) return;
    // TagTypeClick returns at once while loadingControls_ is set, so filling the controls stores
    // nothing back half done.
    const LoadingScope loading(loadingControls_);
    // The minimum is set first, so a stand-alone rule's 0 has become 1 before it is shown.
    SetUpDownMinMax(*rule);
    UpDownBefore->setValue(rule->CRLFLeading);
    UpDownAfter->setValue(rule->CRLFFollowed);
    UpDownLength->setValue(rule->CommentLength);
    EditScomment->setText(FromEngineText(rule->StartComment));
    EditEComment->setText(FromEngineText(rule->EndComment));
    UpDownSelfIndent->setValue(rule->isSelfIndent);
    UpDownContentIndent->setValue(rule->isContentIndent);
    CBSComment->setChecked(rule->DoGenerateSComment);
    CBEComment->setChecked(rule->DoGenerateEComment);
    // A symbol not in the list shows as the first item.
    CBSymbol->setCurrentIndex(FindSymbol(FromEngineText(rule->CommentSymbol)));
    RBAsText->setChecked(rule->TreatAsText);
    // Both radios are set, so neither keeps the state of the previous rule.
    RBAlone->setChecked(!rule->TreatAsText);
    CBCounter->setChecked(rule->EnableCounter);
    CBCIndent->setChecked(rule->Cindent);
    CBClean->setChecked(rule->CleanInside);
    SetCharInLineRow(row);
}

void TFormOptions::StoreTagProps(int row) {
    engine::TagRecord* rule = Slot(row);
    // Row 0 or a row past the used count stores nothing, as before any rule was shown.
    if (rule == nullptr) return;
    rule->CommentLength = UpDownLength->value();
    rule->isSelfIndent = UpDownSelfIndent->value();
    rule->isContentIndent = UpDownContentIndent->value();
    rule->DoGenerateSComment = CBSComment->isChecked();
    rule->DoGenerateEComment = CBEComment->isChecked();
    rule->StartComment =
        engine::CutText(ToEngineText(EditScomment->text()), engine::kMaxCommentText);
    rule->EndComment = engine::CutText(ToEngineText(EditEComment->text()), engine::kMaxCommentText);
    // Only the first byte of the chosen symbol is kept.
    rule->CommentSymbol = ToEngineText(CBSymbol->currentText()).substr(0, 1);
    rule->TreatAsText = RBAsText->isChecked();
    rule->EnableCounter = CBCounter->isChecked();
    rule->Cindent = CBCIndent->isChecked();
    // Runs before the line-break spins are read: turning a tag stand-alone raises their minimum to
    // 1, so a 0 becomes 1 in the spin and then in the rule.
    SetUpDownMinMax(*rule);
    rule->CRLFLeading = UpDownBefore->value();
    rule->CRLFFollowed = UpDownAfter->value();
    rule->CleanInside = CBClean->isChecked();
}

// The last matching item wins; no match answers 0.
int TFormOptions::FindSymbol(const QString& text) const {
    int found = 0;
    for (int i = 0; i < CBSymbol->count(); ++i)
        if (CBSymbol->itemText(i) == text) found = i;
    return found;
}

int TFormOptions::GridRow() const {
    const int row = TagGrid->currentRow();
    // The 1-based rule row, or 0 when no row is current.
    return row >= 0 && row < TagGrid->rowCount() ? row + 1 : 0;
}

void TFormOptions::SelectGridRow(int row) {
    const QSignalBlocker quiet(TagGrid);
    // Out-of-range rows clear the current cell; the blocker keeps TagGridClick from storing the
    // controls into the newly chosen rule.
    if (row < 1 || row > TagGrid->rowCount())
        TagGrid->setCurrentCell(-1, -1);
    else
        TagGrid->setCurrentCell(row - 1, 0);
}

void TFormOptions::SetPanelStatus() {
    const bool asText = RBAsText->isChecked();
    // The indent panels turn italic for an as-text tag; the chosen type is shown bold and
    // underlined.
    SetStyleFlags(PanelSi, asText);
    SetStyleFlags(PanelCi, asText);
    SetStyleFlags(RBAsText, false, asText, asText);
    SetStyleFlags(RBAlone, false, !asText, !asText);
    const bool noneBefore = UpDownBefore->value() < 1;
    const bool noneAfter = UpDownAfter->value() < 1;
    // A comment panel turns italic for an as-text tag without a line break on its side, the case
    // where SetCharInLineRow shows no marker.
    SetStyleFlags(PanelAutoComm1, noneBefore && asText);
    SetStyleFlags(PanelAutoComm2, noneAfter && asText);
    SetStyleFlags(PanelLines1, noneBefore && !asText);
    SetStyleFlags(PanelLines2, noneAfter && !asText);
}

void TFormOptions::TagGridClick() {
    const LoadingScope loading(loadingControls_);
    // Stored first, while the controls still show that rule; with shownTagRow_ at 0 nothing is
    // stored.
    StoreTagProps(shownTagRow_);  // the controls still show that rule
    const int row = GridRow();
    // With no row chosen, shownTagRow_ keeps the rule just stored.
    if (row == 0) return;
    ShowSelectedTagProps(row);
    SetPanelStatus();
    shownTagRow_ = row;
}

void TFormOptions::TagTypeClick() {
    if (loadingControls_) return;
    const int row = GridRow();
    if (row == 0) return;
    // The style counts as changed for each edit, even one that stores the same value again.
    styleModified_ = true;
    // Writes every control into the current grid row's rule, then redraws that row and the
    // styling.
    StoreTagProps(row);
    SetCharInLineRow(row);
    SetPanelStatus();
}

void TFormOptions::UpDownTagsClick() {
    TagTypeClick();
}

void TFormOptions::BAddTagClick() {
    {
        TFormAddTag dialog(messages_, env_.mainSkin, this);
        // The dialog is destroyed at the end of this block, before the style is written.
        if (dialog.exec() != components::mrOk) return;
    }
    // The new rule is saved at once, with every other pending edit; when that fails it stays
    // in the table being edited (OK may still save it).
    if (!WriteStyle()) {
        // The grid is refilled from the table, which holds the new rule, and the rule being edited
        // is chosen again.
        FillTagGrid();
        SelectGridRow(shownTagRow_);
        return;
    }
    engine::EngineData& d = engine::Data();
    // After a good write the style is read back from disk, and SetStyle redraws the page from it.
    engine::LoadStyle(d.Style.StyleName);
    SetStyle(FromEngineText(d.Style.StyleName));
    const int count = engine::UsedTagCount(d.TagTable);
    messages_.Information(
        QStringLiteral("Tag ") + FromEngineText(count > 0 ? d.TagTable[count].SectionName : "") +
        QStringLiteral(" successfully added to the current style!\r\nNow select your tag in the "
                       "\"Tag Overview\" grid to configure it."));
}

void TFormOptions::BDelTagClick() {
    const int row = GridRow();
    const engine::TagRecord* rule = Slot(row);
    if (rule == nullptr) return;
    engine::EngineData& d = engine::Data();
    const QString question = QStringLiteral("Remove tag ") + FromEngineText(rule->TagOpen) +
                             QStringLiteral(" from current style?");
    // No is the default answer, so the tag is removed only on an explicit Yes.
    if (messages_.ConfirmYesNo(question, kAnswerNo) != kAnswerYes) return;
    // The tag's section is erased from the style's files; on failure nothing is reloaded and the
    // page stays as it was.
    if (!engine::EraseTagSection(d.CurrentStyleDir, rule->SectionName)) {
        messages_.Error(QStringLiteral("The tag could not be removed from:\r\n") +
                        FromEngineText(d.CurrentStyleDir));
        return;
    }
    // Loading the style again rebuilds the table without the removed tag.
    engine::LoadStyle(d.Style.StyleName);
    SetStyle(FromEngineText(d.Style.StyleName));
}

}  // namespace formatter
