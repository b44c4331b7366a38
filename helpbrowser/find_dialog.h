#pragma once
// The find dialog of the help browser: the text to find and whether its case must match. It
// stays open while the user finds one match after the other; every "Find Next" calls OnFind.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace helpbrowser {

class TFindDialog : public QDialog {
    Q_OBJECT

  public:
    explicit TFindDialog(QWidget* parent = nullptr);

    QLineEdit* FindText;
    QCheckBox* MatchCase;
    QPushButton* FindNext;
    std::function<void()> OnFind;
};

}  // namespace helpbrowser
