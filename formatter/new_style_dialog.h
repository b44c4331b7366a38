#pragma once
// TFormNewStyle: asks for the name under which the settings being edited become a new style.
// The name is cleaned (blanks around it dropped; blanks, "\", "/" and "." become "_") and must
// differ from every existing style without regard to case; OK is offered only for such a name.

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;

namespace components {
class TrsFlyOverButton;
}

namespace formatter {

// The cleaned name, or empty when it is empty or names an existing style.
QString CheckNewStyle(const QString& text, const QStringList& existing);

class TFormNewStyle : public QDialog {
    Q_OBJECT
  public:
    TFormNewStyle(const QStringList& existing, const QImage& skin, QWidget* parent = nullptr);

    // The accepted name after OK (never empty then).
    QString NewStyleName() const { return newStyleName_; }

    void EditStyleChange();
    void BOKClick();

    QListWidget* LBExist;
    QLineEdit* EditStyle;
    components::TrsFlyOverButton* BOK;
    components::TrsFlyOverButton* BCancel;

  private:
    QStringList existing_;
    QString newStyleName_;
};

}  // namespace formatter
