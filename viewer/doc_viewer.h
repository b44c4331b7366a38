#pragma once
// TDocViewer: the control that shows one HTML document, plain-text file or picture in a
// scrolling window. It owns the document root, lays the document out at its own width, keeps
// its scroll bars in step, draws on its document surface, follows links, selects and finds
// text, keeps a history of the files it showed and prints. It is a plain child widget, so a
// frame can hold one as well as a main window.
//
// Loads raise std::runtime_error ("Can't locate file: " + name, or what the parse raised);
// the document shown before stays. Inside the viewer's own event handlers (clicks, keys,
// timers) every exception is caught and shown through ShowMessage.

#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/document_builder.h"
#include "htmldoc/document_host.h"
#include "htmldoc/qt_canvas.h"
#include "htmldoc/section_model.h"
#include "viewer/control_widgets.h"
#include "viewer/error_report.h"
#include "viewer/event_holds.h"
#include "viewer/scroll_arithmetic.h"

namespace htmldoc {
class TImageObj;
class TFormControlObj;
}  // namespace htmldoc

namespace viewer {

class TDocViewer;
class TPaintPanel;
class T32ScrollBar;

// What a viewer shows: an HTML page, a plain-text file, or one picture as a page.
enum LoadKind : int { ldHtml = 0, ldText = 1, ldImage = 2 };

// A view position that does not depend on the layout: the index of the top-level section at
// the view top in the high 32 bits, the pixels from its top in the low 32 bits (0 when there
// is no section). Negative values name no position.
using PositionMemo = std::int64_t;

// One history entry's view position and load kind.
struct PositionObj {
    PositionMemo Pos = 0;
    int FileType = ldHtml;
};

struct HistoryEntry {
    std::string FileName;
    std::string Title;
    PositionObj Position;
};

// What OnRightClick is told about the point clicked.
struct TRightClickParameters {
    std::string Url;  // link under the mouse, empty when none
    std::string Target;
    htmldoc::TImageObj* Image = nullptr;  // picture under the mouse
    int ImageX = 0;
    int ImageY = 0;
};

// The colours the viewer starts with: the button face behind documents, button text, blue links.
inline constexpr htmldoc::Color clBtnFace = htmldoc::SysColor(htmldoc::SystemColor::ButtonFace);
inline constexpr htmldoc::Color clBtnText = htmldoc::SysColor(htmldoc::SystemColor::ButtonText);

class TDocViewer : public QWidget, public htmldoc::DocumentHost {
    Q_OBJECT

  public:
    explicit TDocViewer(QWidget* parent = nullptr);
    ~TDocViewer() override;

    // ---- events (each may be left empty; the first argument is the viewer that raises it)
    std::function<void(TDocViewer&, const std::string& src)> OnHotSpotCovered;
    std::function<void(TDocViewer&, const std::string& src, bool& handled)> OnHotSpotClick;
    // A picture for SRC; an empty answer means none. Assigning it (and OnImageRequest, OnScript,
    // OnObjectClick) reaches the document too: it raises them itself while it loads pictures.
    std::function<htmldoc::BitmapAnswer(TDocViewer&, const std::string& src)> OnBitmapRequest;
    std::function<htmldoc::ImageStreamAnswer(TDocViewer&, const std::string& src)> OnImageRequest;
    std::function<void(TDocViewer&, const std::string& language, std::string script)> OnScript;
    // Delivered after the click that submitted has returned; the results are the handler's.
    std::function<void(TDocViewer&, const std::string& action, const std::string& target,
                       const std::string& encType, const std::string& method,
                       std::vector<std::string> results)>
        OnFormSubmit;
    std::function<void(TDocViewer&)> OnHistoryChange;
    std::function<void(TDocViewer&, bool processingOn)> OnProcessing;
    // Per printed page: the page canvas in document units, the page number, the width and
    // height of the header or footer band; set stopPrinting to end after this page.
    std::function<void(TDocViewer&, htmldoc::Canvas& canvas, int page, int width, int height,
                       bool& stopPrinting)>
        OnPrintHeader;
    std::function<void(TDocViewer&, htmldoc::Canvas& canvas, int page, int width, int height,
                       bool& stopPrinting)>
        OnPrintFooter;
    htmldoc::TIncludeType OnInclude;
    std::function<void(TDocViewer&, const std::string& src, int loop, bool terminate)>
        OnSoundRequest;
    std::function<void(TDocViewer&, const std::string& httpEquiv, const std::string& name,
                       const std::string& content)>
        OnMeta;
    std::function<void(TDocViewer&, int delay, const std::string& url)> OnMetaRefresh;
    std::function<void(TDocViewer&, htmldoc::TImageObj* image, Qt::MouseButton button,
                       Qt::KeyboardModifiers shift, int x, int y)>
        OnImageClick;
    std::function<void(TDocViewer&, htmldoc::TImageObj* image, Qt::KeyboardModifiers shift, int x,
                       int y)>
        OnImageOver;
    std::function<void(TDocViewer&, void* object, const std::string& onClick)> OnObjectClick;
    std::function<void(TDocViewer&, const TRightClickParameters& parameters)> OnRightClick;
    // The control's own mouse, key and focus events (x and y on the document surface).
    std::function<void(TDocViewer&, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>
        OnMouseDown;
    std::function<void(TDocViewer&, Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
    std::function<void(TDocViewer&, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>
        OnMouseUp;
    // key is a Qt::Key; a handler may change it (0: the viewer does nothing with it).
    std::function<void(TDocViewer&, int& key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TDocViewer&, int& key, Qt::KeyboardModifiers)> OnKeyUp;
    std::function<void(TDocViewer&, char& key)> OnKeyPress;
    std::function<void(TDocViewer&)> OnEnter;
    // The message facade: errors caught at the viewer's event entry points and sections the
    // layout dropped. Unset, a modal message box shows them.
    std::function<void(const std::string& message)> ShowMessage;

    // ---- loading (each is ignored while the viewer is processing)
    // A file name may end in "#" and an anchor name.
    void LoadDocument(const std::string& fileName);
    void LoadTextDocument(const std::string& fileName);
    void LoadImageDocument(const std::string& fileName);
    void LoadFromBuffer(std::string_view buffer);
    void LoadFromStrings(const std::vector<std::string>& lines);
    void LoadFromStream(std::istream& stream);
    virtual void ClearDocument();

    // ---- what is shown
    const std::string& PageTitle() const { return title_; }
    const std::string& LoadedFileName() const { return currentFile_; }
    int LoadedKind() const { return currentKind_; }
    const std::string& Base() const { return base_; }
    void SetBase(const std::string& base);
    const std::string& BaseTarget() const { return baseTarget_; }
    const std::string& HotSpotUrl() const { return hotSpotUrl_; }
    const std::string& HotSpotTarget() const { return hotSpotTarget_; }
    PositionMemo Position();
    void SetPosition(PositionMemo memo);
    int VScrollPos() const;
    void SetVScrollPos(int y);
    int HScrollPos() const;
    int DocumentHeight() const { return documentHeight_; }
    int SurfaceHeight() const;
    int SurfaceWidth() const;
    bool Processing() const { return processing_; }
    int SelLength();
    void SetSelLength(int length);
    std::string SelectedText();
    htmldoc::TSectionList& Root() { return root_; }
    // The memory budget the document takes from: the window's, shared by all its viewers.
    void SetBudget(std::shared_ptr<htmldoc::MemoryBudget> budget);
    htmldoc::QtCanvas& ScreenCanvas() { return screenCanvas_; }
    TPaintPanel& Surface() { return *panel_; }
    T32ScrollBar& VerticalBar() { return *vBar_; }
    QScrollBar& HorizontalBar() { return *hBar_; }

    // ---- published properties
    bool ViewImages() const { return root_.ImagesShown; }
    void SetViewImages(bool on);
    htmldoc::Color DefBackground() const { return defBackground_; }
    void SetDefBackground(htmldoc::Color color);
    THTMLBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(THTMLBorderStyle style);
    int HistoryMaxCount() const { return historyMaxCount_; }
    void SetHistoryMaxCount(int count);
    const std::string& DefFontName() const { return defFontName_; }
    void SetDefFontName(const std::string& name);
    const std::string& DefPreFontName() const { return defPreFontName_; }
    void SetDefPreFontName(const std::string& name);
    int DefFontSize() const { return root_.Defaults.BaseFontSize; }
    void SetDefFontSize(int size);
    htmldoc::Color DefFontColor() const { return defFontColor_; }
    void SetDefFontColor(htmldoc::Color color);
    htmldoc::Color DefHotSpotColor() const { return defHotSpotColor_; }
    void SetDefHotSpotColor(htmldoc::Color color);
    int ImageCacheCount() const { return imageCacheCount_; }
    void SetImageCacheCount(int count);
    bool NoSelect() const { return noSelect_; }
    void SetNoSelect(bool on);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    int CharSet() const { return root_.Defaults.DefaultCharset; }
    void SetCharSet(int charset);
    int MarginHeight() const { return marginHeight_; }
    void SetMarginHeight(int margin);
    int MarginWidth() const { return marginWidth_; }
    void SetMarginWidth(int margin);
    const std::string& ServerRoot() const { return serverRoot_; }
    void SetServerRoot(const std::string& root);
    double PrintMarginLeft = 2.0;  // centimetres
    double PrintMarginRight = 2.0;
    double PrintMarginTop = 2.0;
    double PrintMarginBottom = 2.0;
    // The cursor over text (links get the pointing hand, the rest the arrow).
    Qt::CursorShape Cursor() const { return cursor_; }
    void SetCursor(Qt::CursorShape shape) { cursor_ = shape; }
    // The frame that holds the viewer, when one does (set by the frame).
    QWidget* OwningFrame = nullptr;
    // What holds this viewer's pages while their events run (a window's viewers share one;
    // set it before loading). Refreshes wait for it.
    const std::shared_ptr<EventHolds>& Holds() const { return holds_; }
    void SetEventHolds(std::shared_ptr<EventHolds> holds) { holds_ = std::move(holds); }
    // The errors the window's pages said (shared by a frame viewer's viewers).
    const std::shared_ptr<ShownErrors>& Errors() const { return shownErrors_; }
    void SetShownErrors(std::shared_ptr<ShownErrors> errors) { shownErrors_ = std::move(errors); }
    bool TabStop() const { return focusPolicy() == Qt::StrongFocus; }
    void SetTabStop(bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); }

    // ---- interaction
    // The link (or image submit control) at a point of the document surface.
    bool LinkAtPoint(int x, int y, htmldoc::TFormControlObj*& control,
                     std::optional<htmldoc::TUrlTarget>& target);
    // Scrolls to the anchor ("#" optional, compared upper-cased); false when there is none.
    bool ShowAnchor(std::string_view name);
    // Finds text after the caret, selects it and scrolls it into view.
    bool SearchText(const std::string& text, bool matchCase);
    // The default handling of a link click (HotSpotUrl): anchors, pages and pictures.
    virtual void FollowLink();
    // A link or picture name as a full file name (blanks trimmed, the server root, the base or
    // the current file's folder put in front).
    std::string ExpandName(const std::string& name) override;
    void SelectWordAt(int x, int y);

    // ---- history (index 0 is the newest entry)
    void AddHistory(const std::string& previousName, const std::string& previousTitle,
                    int previousKind, PositionMemo previousMemo);
    void ClearHistory();
    const std::vector<HistoryEntry>& History() const { return history_; }
    int HistoryIndex() const { return historyIndex_; }

    // ---- printing
    // Prints pages fromPage..toPage of the document on the selected printer.
    void PrintPages(int fromPage, int toPage);
    // The number of the last page the last PrintPages handled.
    int PrintedPageCounter() const { return printPageCounter_; }

    // ---- layout and drawing (used by the document surface)
    void LayoutDocument();
    void RelayoutKeepingPlace();
    void ScrollTo(int y);
    bool LayingOut() const { return layingOut_; }
    // Draws the document part of a paint of rectangle area on canvas.
    void DrawDocument(htmldoc::Canvas& canvas, const htmldoc::Rect& area);
    // The colour the surface is filled with behind the document.
    htmldoc::Color SurfaceColor() const { return surfaceColor_; }

    // ---- the document's host
    void SetAnimationTimer(bool enabled, int intervalMs) override;
    void InvalidatePanel(const htmldoc::Rect& area) override;
    // Each message once per load: a page of a thousand faulty tables says it once.
    void ShowErrorMessage(const std::string& message) override;
    std::unique_ptr<htmldoc::ControlWidget> CreateWidget(htmldoc::ControlWidgetKind kind) override;
    htmldoc::WidgetSize SizeWidget(const htmldoc::WidgetSizeRequest& request) override;
    bool FocusInDocumentControl() override;
    htmldoc::Rect WidgetArea() override;

    // Surface mouse handling (x, y on the surface).
    void PanelMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PanelMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void PanelMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // A vertical scroll bar request.
    void VerticalScroll(ScrollRequest request, int trackPosition);
    // The page is scrolled to (horizontal) by the horizontal bar.
    void HScrollEvent(int& position);
    bool AutoScrolling() const { return autoScroll_.isActive(); }
    // Runs work as an event handler must: any exception is shown through ShowMessage.
    template <typename Work>
    void Guarded(Work&& work) {
        RunReportingErrors(std::forward<Work>(work),
                           [this](const std::string& message) { ReportError(message); });
    }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void LoadFile(const std::string& fileName, int kind);
    void LoadWithHistory(const std::string& fileName, int kind);
    // sourceBytes: the size of the source, checked against the budget.
    void LoadFromSource(
        std::size_t sourceBytes,
        const std::function<void(const htmldoc::ParseHandlers&, htmldoc::DocumentInfo&)>& parse);
    // Raises refusal (with the reason) when the window's budget refuses a source of sourceBytes.
    void RequireBudgetFor(std::size_t sourceBytes, const std::string& refusal) const;
    void PrepareDocument();
    void FinishLoad(const htmldoc::DocumentInfo& info);
    void RaiseMetaRefresh();
    htmldoc::ParseHandlers Handlers(bool withMeta);
    void StopSound();
    void MetaEvent(const std::string& httpEquiv, const std::string& name,
                   const std::string& content);
    void SetProcessing(bool on);
    void SyncRootEvents();
    void PlaceScrollBars();
    void ApplyDefaultsChange(bool relayout, bool repaint);
    void ChangeWithLayout(const std::function<void()>& change);
    int PositionAt(int x, int y, htmldoc::TextHit& hit);
    // A surface y as the y of the root's hit tests.
    int DocumentY(int y) const { return y + root_.ViewTop - marginHeight_; }
    void ExtendSelection(int x, int y);
    void AutoScrollStep();
    void DeliverFormSubmit();
    void FormSubmitRequest(const std::string& action, const std::string& target,
                           const std::string& encType, const std::string& method,
                           std::vector<std::string> results);
    void FormControlEntered(int documentY);
    void BackgroundChanged();
    void MoveViewTop(int y, bool scrollContents);
    void SetHScrollPos(int x);
    void ReportError(const std::string& message);
    // Scrolls for a navigation key; false for every other key.
    bool KeyScroll(int key);

    htmldoc::QtCanvas screenCanvas_;
    htmldoc::TSectionList root_;
    TPaintPanel* panel_;
    std::unique_ptr<WidgetSizer> widgetSizer_;  // sizes form controls in the panel's style
    T32ScrollBar* vBar_;
    QScrollBar* hBar_;
    int scrollBarWidth_;
    QTimer animationTimer_;
    QTimer autoScroll_;

    std::string title_, base_, explicitBase_, baseTarget_;
    std::string hotSpotUrl_, hotSpotTarget_;
    std::string currentFile_;
    int currentKind_ = ldHtml;
    int refreshDelay_ = 0;
    std::string refreshUrl_;
    bool processing_ = false;
    bool layingOut_ = false;
    int laidOutWidth_ = -1;
    int documentHeight_ = 0;
    int widestLine_ = 0;
    int caret_ = 0;
    int selectionAnchor_ = -1;
    std::vector<std::string> messagesThisLoad_;  // what the document said since it was loaded
    std::string errorPage_;                      // the page whose errors the document says
    std::shared_ptr<ShownErrors> shownErrors_ = std::make_shared<ShownErrors>();
    int hScroll_ = 0;

    bool linkClickArmed_ = false;
    bool selecting_ = false;
    bool followingLink_ = false;
    qint64 lastAutoScrollStep_ = 0;
    QPoint lastMouse_;

    struct PendingSubmit {
        std::string Action, Target, EncType, Method;
        std::vector<std::string> Results;
        EventHolds::Hold Held;  // the click that submitted goes on until it is delivered
    };
    std::optional<PendingSubmit> pendingSubmit_;
    std::shared_ptr<EventHolds> holds_ = std::make_shared<EventHolds>();

    std::vector<HistoryEntry> history_;
    int historyIndex_ = 0;
    int historyMaxCount_ = 0;

    htmldoc::Color defBackground_ = clBtnFace;
    htmldoc::Color defFontColor_ = clBtnText;
    htmldoc::Color defHotSpotColor_ = 0x00FF0000u;
    htmldoc::Color surfaceColor_ = clBtnFace;
    THTMLBorderStyle borderStyle_ = htFocused;
    std::string defFontName_ = "Times New Roman";
    std::string defPreFontName_ = "Courier New";
    int imageCacheCount_ = 5;
    bool noSelect_ = false;
    TScrollStyle scrollBars_ = ssBoth;
    int marginHeight_ = 5;
    int marginWidth_ = 10;
    std::string serverRoot_;
    Qt::CursorShape cursor_ = Qt::IBeamCursor;
    int printPageCounter_ = 0;
};

}  // namespace viewer
