#pragma once
// TSubmitForm: shows what a page's form would send (its action, its method and the name=value
// results) instead of sending it anywhere.

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace helpbrowser {

class TSubmitForm : public QDialog {
    Q_OBJECT

  public:
    explicit TSubmitForm(QWidget* parent = nullptr);

    QLineEdit* ActionText;
    QLineEdit* MethodText;
    QListWidget* ResultBox;
    QPushButton* Button1;  // "&Close"

    // Fills the dialog (texts are the document's Windows-1252 bytes, each cut to kMaxShownText
    // characters) and shows it, not modal.
    void ShowResults(const std::string& action, const std::string& method,
                     const std::vector<std::string>& results);
    void Button1Click() { close(); }
};

}  // namespace helpbrowser
