#pragma once
// TFormBrowser: the help browser's main window. A picture panel with Back, Fwd and Reload, the
// last followed link and the language choice; the frame viewer that shows the help pages; a
// status line; the File, Edit and History menus. It shows the start page of the language kept
// in help.ini, hands mail, web, sound, program and media links to other programs through the
// launcher, keeps the History menu in step with the viewer, finds text, prints with a header
// and a footer, shows form submissions in the submit dialog and opens dropped files.
//
// Every handler runs guarded: whatever it raises (a page that cannot be loaded, say) is shown
// as a message and the window goes on.

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/elided_label.h"
#include "helpbrowser/find_dialog.h"
#include "helpbrowser/language.h"
#include "helpbrowser/launcher.h"
#include "helpbrowser/message_facade.h"
#include "helpbrowser/submit_dialog.h"
#include "viewer/frame_viewer.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace components {
class TQelPanel;
}

namespace helpbrowser {

// The modal questions the window asks; tests answer them without showing anything.
class BrowserDialogs {
  public:
    virtual ~BrowserDialogs() = default;
    // A page to open, starting in folder; "" when the user cancels.
    virtual std::string ChooseFile(QWidget* parent, const std::string& folder);
    // The print dialog on the selected printer; false when cancelled. A chosen page range
    // sets from and to, otherwise they stay as they are.
    virtual bool ChoosePages(QWidget* parent, int& from, int& to);
};

struct BrowserSetup {
    // The folder of help.ini and the language folders (the program's own folder).
    std::string ProgramDir;
    // Each may be left null: the window then uses the desktop's, message boxes and the
    // standard dialogs. The window does not own them.
    Launcher* OutsidePrograms = nullptr;
    Messages* UserMessages = nullptr;
    BrowserDialogs* Dialogs = nullptr;
};

class TFormBrowser : public QMainWindow {
    Q_OBJECT

  public:
    explicit TFormBrowser(BrowserSetup setup, QWidget* parent = nullptr);
    ~TFormBrowser() override;

    // ---- the form's controls
    components::TQelPanel* QelPanel1;
    QPushButton* BackButton;
    QPushButton* FwdButton;
    QPushButton* ReloadButton;
    QLineEdit* Edit2;  // the last followed link
    QWidget* Panel1;
    QRadioButton* RBEng;
    QRadioButton* RBGer;
    viewer::TFrameViewer* FrameViewer;
    QFrame* Panel2;  // the status line
    components::ElidedLabel* StatusText;
    QPushButton* Button1;  // "Print", not shown
    QMenu* File1;
    QAction* Open1;
    QAction* Print1;
    QAction* Exit1;
    QMenu* Edit1;
    QAction* Find1;
    QMenu* HistoryMenuItem;
    std::array<QAction*, 6> HistoryItems{};
    TFindDialog* FindDialog;
    TSubmitForm* SubmitForm;

    const std::string& ProgramDir() const { return programDir_; }
    const std::string& Language() const { return language_; }

    // Brings the window back from the task bar and to the front (a second start asks this).
    void Wake();

    // ---- handlers, named after what raises them
    void LoadLang();
    void RBLangClick(QRadioButton* button);
    void HotSpotTargetClick(const std::string& target, const std::string& url, bool& handled);
    void HotSpotTargetChange(const std::string& target, const std::string& url);
    void WindowRequest(const std::string& target, const std::string& url);
    void BackButtonClick();
    void FwdButtonClick();
    void ReloadClick();
    void Open1Click();
    void Exit1Click() { close(); }
    void File1Click();
    void Edit1Click();
    void Find1Click();
    void FindDialogFind();
    void Print1Click();
    void Button1Click();
    void HistoryClick(int tag);
    void HistoryChange();
    void ProcessingHandler(bool processingOn);
    void SubmitEvent(const std::string& action, const std::string& method,
                     std::vector<std::string> results);
    void PrintHeader(viewer::TDocViewer& sender, htmldoc::Canvas& canvas, int page, int width);
    void PrintFooter(htmldoc::Canvas& canvas, int page, int width);
    void FrameViewerObjectClick(void* object, const std::string& onClick);
    std::string FrameViewerInclude(const std::string& command,
                                   const std::vector<std::string>& params);
    // A file dropped on the window: loaded by its full path.
    void LoadDroppedFile(const std::string& path);

    // Runs a handler's work: whatever it raises is shown, nothing leaves it.
    void Guarded(const std::function<void()>& work);

  protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildToolPanel();
    void BuildStatusLine();
    void BuildMenus();
    void SetUpFrameViewer();
    LanguageFiles LanguageIni() const;
    bool FileLoaded() const;

    std::string programDir_;
    std::string language_;
    bool shown_ = false;
    // While a clicked link is being followed: the address box's text before the click.
    bool linkFollowing_ = false;
    QString addressShown_;
    std::unique_ptr<DesktopLauncher> ownLauncher_;
    std::unique_ptr<Messages> ownMessages_;
    std::unique_ptr<BrowserDialogs> ownDialogs_;
    Launcher* launcher_;
    Messages* messages_;
    BrowserDialogs* dialogs_;
};

}  // namespace helpbrowser
