/*
 * Adds a new tag to the current style's tag table. NormalizeNewTag reduces the typed text to a
 * bare name wrapped in angle brackets. NewTagRefusal then checks it against the length limit,
 * forbidden tags, duplicates and the slot limit. BOKClick runs both, and only when nothing is
 * refused copies DefaultTag into the next free slot with opening and closing text built from the
 * name. The read-only memo shows kInfoLines, centred, with no line ever wrapped.
 */
#include "formatter/add_tag_dialog.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "components/fly_over_button.h"
#include "components/picture_panel.h"
#include "engine/engine_data.h"
#include "engine/tag_rules.h"
#include "engine/text_routines.h"
#include "formatter/dialog_support.h"
#include "formatter/message_box.h"
#include "formatter/text_codec.h"

namespace formatter {

namespace {

// One memo line per entry; the empty entries give blank lines.
const char* const kInfoLines[] = {
    "",
    "Please type in the pure name of your new tag, ",
    "without any arguments, blanks or slashes.",
    "",
    "Examples: <A> or <TABLE> and not e.g. <A HREF> or </TABLE>",
    "",
    "The following tags are not allowed to add, or will be overruled:",
    "<SCRIPT>,<STYLE>,<PRE>,<%...%>, <!-- ... -->, <TEXTAREA>",
    "",
    "Your new tag will be added to the current style only. ",
    "You may add up to 40 new tags.",
    "",
    "The tag will appear at the end (!) of your tag list.",
};

}  // namespace

QString NormalizeNewTag(const QString& text) {
    QString tag = FromEngineText(engine::UpperCaseText(ToEngineText(text)));
    // Since every '<' and '>' is stripped before wrapping, input such as " < a / > " ends as "<A>"
    // only if the engine's case conversion made it upper case. An all-stripped input ends as "<>",
    // which NewTagRefusal rejects as shorter than 3.
    for (const QChar c : {QLatin1Char(' '), QLatin1Char('\t'), QLatin1Char('*'), QLatin1Char('/'),
                          QLatin1Char('\\'), QLatin1Char('<'), QLatin1Char('>')})
        tag.remove(c);
    return QLatin1Char('<') + tag + QLatin1Char('>');
}

QString NewTagRefusal(const QString& tag) {
    const engine::EngineData& d = engine::Data();
    const std::string key = ToEngineText(tag);
    // A tag whose closing ("</" + name) the rule's fields cannot hold whole would be cut into
    // another tag, and one with a "]" cannot name its section of tag.ini: refused.
    if (key.size() < 3 || key.size() + 1 > engine::kMaxTagText ||
        key.find(']') != std::string::npos)
        return QStringLiteral("Tag: ") + tag + QStringLiteral(" is invalid and cannot be added.");
    // Tags matched by FindNoFormatPair, comments and "<%" server tags are refused.
    if (engine::FindNoFormatPair(key) != 0 || tag.contains(QStringLiteral("<!--")) ||
        tag.contains(QStringLiteral("<%")))
        return QStringLiteral("Tag: ") + tag +
               QStringLiteral(" is not allowed to add.\r\nPlease read information above.");
    // Table slots are numbered from 1, so slots 1..count are compared. Stored opening tags are
    // compared in upper case against the key, so "<a>" and "<A>" count as the same tag.
    const int count = engine::UsedTagCount(d.TagTable);
    for (int i = 1; i <= count; ++i)
        if (engine::UpperCaseText(d.TagTable[i].TagOpen) == key)
            return QStringLiteral("Tag: ") + tag +
                   QStringLiteral(" already exists in the current style.");
    // The duplicate test comes first, so a duplicate typed into a full table is reported as a
    // duplicate.
    if (count >= engine::kTagSlots)
        return QStringLiteral("Tag cannot be added. Maximum of ") +
               QString::number(engine::kTagSlots) + QStringLiteral(" tags reached.");
    return {};
}

TFormAddTag::TFormAddTag(Messages& messages, const QImage& skin, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("FormAddTag"));
    setWindowTitle(QStringLiteral("Add new tag to style: ") +
                   FromEngineText(engine::Data().Style.StyleName));
    components::TQelPanel* panel = nullptr;
    QVBoxLayout* layout = MakeDialogBody(this, skin, &panel);
    Memo1 = new QTextEdit(panel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QStringList lines;
    for (const char* line : kInfoLines)
        lines << QString::fromLatin1(line);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    // Every line centred and whole: a line is never broken, so no tag of the text is split,
    // and the memo is kept wide enough for its longest line.
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setNonBreakableLines(true);
    all.mergeBlockFormat(centred);
    const QFontMetrics metrics(Memo1->font());
    int longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // The width is the longest line plus the document margin on both sides, the frame on both
    // sides, the scroll bar and 16 pixels to spare. This keeps non-breakable lines from being
    // clipped.
    Memo1->setMinimumWidth(longest + 2 * static_cast<int>(Memo1->document()->documentMargin()) +
                           2 * Memo1->frameWidth() +
                           Memo1->verticalScrollBar()->sizeHint().width() + 16);
    layout->addWidget(Memo1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Enter new tag:"), panel));
    ETag = new QLineEdit(panel);
    ETag->setObjectName(QStringLiteral("ETag"));
    layout->addWidget(ETag);
    // OK is given mrNone so a click does not close the dialog by itself; BOKClick closes it with
    // mrOk only after the tag is stored.
    AddOkCancelRow(layout, panel, &BOK, &BCancel, components::mrNone, components::mrCancel);
    BOK->SetCaption(QStringLiteral(" &Add tag"));
    resize(420, 380);
    components::DialogKeyRouter::Install(this);
    connect(BOK, &QAbstractButton::clicked, this,
            [this] { RunGuarded(messages_, [this] { BOKClick(); }); });
}

void TFormAddTag::BOKClick() {
    const QString tag = NormalizeNewTag(ETag->text());
    // The normalized form is written back, so the user sees exactly the text that was checked and
    // stored.
    ETag->setText(tag);
    const QString refusal = NewTagRefusal(tag);
    if (!refusal.isEmpty()) {
        messages_.Error(refusal);
        return;
    }
    engine::EngineData& d = engine::Data();
    // NewTagRefusal ensured count < kTagSlots, so slot is at most kTagSlots.
    const int slot = engine::UsedTagCount(d.TagTable) + 1;
    engine::TagRecord rule = d.DefaultTag;
    rule.SectionName = ToEngineText(tag);
    rule.TagOpen = rule.SectionName;
    rule.TagClose = rule.SectionName;
    // For example, "<AHREF>" becomes "</AHREF>". Since the refusal ensured key.size() + 1 <=
    // kMaxTagText, the cut below never shortens it.
    engine::ReplaceInText(rule.TagClose, "<", "</", engine::kReplaceAll);
    rule.TagClose = engine::CutText(rule.TagClose, engine::kMaxTagText);
    rule.Index = slot;
    d.TagTable[slot] = rule;
    d.TagTable.TagCount = slot;
    done(components::mrOk);
}

}  // namespace formatter
