#pragma once
// TFormAddTag: asks for a tag to append to the current style's tag rules. The typed text is
// normalised to "<NAME>"; reserved tags (those whose content is never formatted, comments,
// server script), empty or overlong tags, tags the style has already and a full table are
// refused with a message, and the dialog stays open.

#include <QDialog>
#include <QImage>
#include <QString>

class QLineEdit;
class QTextEdit;

namespace components {
class TrsFlyOverButton;
}

namespace formatter {

class Messages;

// Upper case, without blanks, TABs, "*", "/", "\", "<" and ">", then in angle brackets.
QString NormalizeNewTag(const QString& text);
// Empty when the tag may be added; else the message that refuses it.
QString NewTagRefusal(const QString& tag);

class TFormAddTag : public QDialog {
    Q_OBJECT
  public:
    TFormAddTag(Messages& messages, const QImage& skin, QWidget* parent = nullptr);

    // Normalises the field; an accepted tag becomes the style's last rule and closes the
    // dialog with OK.
    void BOKClick();

    QTextEdit* Memo1;
    QLineEdit* ETag;
    components::TrsFlyOverButton* BOK;
    components::TrsFlyOverButton* BCancel;

  private:
    Messages& messages_;
};

}  // namespace formatter
