#pragma once
// TForm2: lists what the tree search found below the chosen folder, all selected; the user
// keeps a subset. OK leaves the selected files in JobFiles (and lists them in the protocol),
// Cancel leaves JobFiles empty. The search runs once per showing, right after the dialog
// appears, so switching between windows never throws the user's choice away.

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>

class QListWidget;

namespace components {
class TrsFlyOverButton;
}

namespace formatter {

class Messages;

class TForm2 : public QDialog {
    Q_OBJECT
  public:
    // addProtocol receives the lines of the kept files at once.
    TForm2(Messages& messages, const QImage& skin, QString directory,
           std::function<void(const QString&)> addProtocol, QWidget* parent = nullptr);

    int Execute() { return exec(); }

    // Searches the folder and lists the files found, all selected.
    void Search();
    bool Searched() const { return searched_; }
    void BOKClick();
    void BCancelClick();
    void BSelectClick();
    void BDeselectClick();
    // Closing the dialog in any other way is a Cancel too: JobFiles is emptied.
    void reject() override;

    QListWidget* ListBox1;
    components::TrsFlyOverButton* BOK;
    components::TrsFlyOverButton* BCancel;
    components::TrsFlyOverButton* BSelect;
    components::TrsFlyOverButton* BDeselect;

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void SelectAll(bool selected);

    Messages& messages_;
    QString directory_;
    std::function<void(const QString&)> addProtocol_;
    bool searched_ = false;
    bool searchQueued_ = false;
};

}  // namespace formatter
