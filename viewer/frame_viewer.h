#pragma once
// TFrameViewer: the browser control a window places in its client area. It shows any document
// as a top frameset: a frameset document becomes a tree of frames, anything else one frame
// with one TDocViewer. It resolves link targets across frames, keeps a history whose entries
// are whole framesets while each frame keeps its own local history, and hands its settings and
// events to every viewer of the frameset shown.
//
// Back and forward work on two levels: back undoes the most recent navigation inside a frame
// first and only then goes to the previous frameset; forward redoes the oldest undone frame
// navigation first.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "viewer/doc_viewer.h"
#include "viewer/frames.h"

namespace viewer {

enum fvOptionEnum : unsigned { fvMetaRefresh = 1 };
using TFrameViewerOptions = unsigned;  // a set of fvOptionEnum flags

class TFrameViewer : public QWidget {
    Q_OBJECT

  public:
    explicit TFrameViewer(QWidget* parent = nullptr);
    ~TFrameViewer() override;

    // ---- loading and history
    // Raises std::runtime_error "Can't locate file: " + name when the file does not exist,
    // or what the load raised (the document shown before stays). Ignored while busy.
    void LoadDocument(const std::string& name);
    // A name with an optional "#" + anchor: a new frameset, or the same one repositioned.
    void OpenFrameset(const std::string& name);
    void ReloadDocument();
    void StepBack();
    void StepForward();
    void MoveToHistoryEntry(int index);
    void ClearHistory();
    bool BackButtonEnabled() const;
    bool FwdButtonEnabled() const;
    // History entries, 0 the newest.
    int HistoryCount() const { return static_cast<int>(history_.size()); }
    int HistoryIndex() const { return historyIndex_; }
    const std::string& HistoryName(int index) const { return history_.at(index).Name; }
    const std::string& HistoryTitle(int index) const { return history_.at(index).Title; }

    // ---- what is shown
    const std::string& LoadedFileName() const;
    // The only viewer, or the one that last had the focus or that a link last filled; null in
    // a frameset where neither has happened yet.
    TDocViewer* CurrentViewer() const;
    TFrameSet& CurrentFrameSet() const { return *current_; }
    bool SearchText(const std::string& text, bool matchCase);
    void PrintPages(int fromPage, int toPage);
    virtual std::string ExpandName(const std::string& name);
    bool IsBusy() const { return ownBusy_ || viewersBusy_; }
    int SelLength() const;
    void SetSelLength(int length);
    void Repaint();
    void SetFocus();

    // ---- published properties (forwarded to the viewers of the current frameset)
    bool ViewImages() const { return viewImages_; }
    void SetViewImages(bool on);
    int ImageCacheCount() const { return imageCacheCount_; }
    void SetImageCacheCount(int count);
    bool NoSelect() const { return noSelect_; }
    void SetNoSelect(bool on);
    int HistoryMaxCount() const { return historyMaxCount_; }
    void SetHistoryMaxCount(int count);
    htmldoc::Color DefBackground() const { return defBackground_; }
    void SetDefBackground(htmldoc::Color color);
    const std::string& DefFontName() const { return defFontName_; }
    void SetDefFontName(const std::string& name);
    const std::string& DefPreFontName() const { return defPreFontName_; }
    void SetDefPreFontName(const std::string& name);
    int DefFontSize() const { return defFontSize_; }
    void SetDefFontSize(int size);
    htmldoc::Color DefFontColor() const { return defFontColor_; }
    void SetDefFontColor(htmldoc::Color color);
    htmldoc::Color DefHotSpotColor() const { return defHotSpotColor_; }
    void SetDefHotSpotColor(htmldoc::Color color);
    int CharSet() const { return charSet_; }
    void SetCharSet(int charset);
    Qt::CursorShape Cursor() const { return cursor_; }
    void SetCursor(Qt::CursorShape shape);
    double PrintMarginLeft() const { return printMargins_[0]; }
    double PrintMarginRight() const { return printMargins_[1]; }
    double PrintMarginTop() const { return printMargins_[2]; }
    double PrintMarginBottom() const { return printMargins_[3]; }
    void SetPrintMarginLeft(double cm) { SetPrintMargin(0, cm); }
    void SetPrintMarginRight(double cm) { SetPrintMargin(1, cm); }
    void SetPrintMarginTop(double cm) { SetPrintMargin(2, cm); }
    void SetPrintMarginBottom(double cm) { SetPrintMargin(3, cm); }
    const std::string& ServerRoot() const { return serverRoot_; }
    void SetServerRoot(const std::string& root);
    TFrameViewerOptions fvOptions = 0;

    // ---- events (each may be left empty)
    std::function<void(QWidget& sender, const std::string& target, const std::string& url)>
        OnHotSpotTargetCovered;
    // Before a link is followed; set handled to stop the viewer from following it.
    std::function<void(TFrameViewer&, const std::string& target, const std::string& url,
                       bool& handled)>
        OnHotSpotTargetClick;
    // A link to a frame of no name the frameset knows: a new window is wanted.
    std::function<void(TFrameViewer&, const std::string& target, const std::string& url)>
        OnBlankWindowRequest;
    std::function<void(TFrameViewer&)> OnHistoryChange;
    std::function<void(TFrameViewer&, bool processingOn)> OnProcessing;
    // Documents from elsewhere than files; the first assigned one is asked, true: answered.
    std::function<bool(TFrameViewer&, const std::string& src, std::vector<std::string>& strings)>
        OnStringsRequest;
    std::function<bool(TFrameViewer&, const std::string& src,
                       std::unique_ptr<std::istream>& stream)>
        OnStreamRequest;
    std::function<bool(TFrameViewer&, const std::string& src, std::string& buffer)> OnBufferRequest;
    std::function<bool(TFrameViewer&, const std::string& src, std::string& newName)> OnFileRequest;
    // META of any document (sender: the viewer, or the frameset whose document it is).
    std::function<void(QWidget& sender, const std::string& httpEquiv, const std::string& name,
                       const std::string& content)>
        OnMeta;
    std::function<void(QWidget& sender, const std::string& src, int loop, bool terminate)>
        OnSoundRequest;
    std::function<void(QWidget& sender, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>
        OnMouseDown;
    std::function<void(QWidget& sender, Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
    std::function<void(QWidget& sender, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>
        OnMouseUp;
    std::function<void(QWidget& sender, int& key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(QWidget& sender, int& key, Qt::KeyboardModifiers)> OnKeyUp;
    std::function<void(QWidget& sender, char& key)> OnKeyPress;
    // These reach the viewers as they stand (the sender is the viewer that raises them).
    decltype(TDocViewer::OnFormSubmit) OnFormSubmit;
    decltype(TDocViewer::OnBitmapRequest) OnBitmapRequest;
    decltype(TDocViewer::OnImageRequest) OnImageRequest;
    decltype(TDocViewer::OnScript) OnScript;
    decltype(TDocViewer::OnPrintHeader) OnPrintHeader;
    decltype(TDocViewer::OnPrintFooter) OnPrintFooter;
    decltype(TDocViewer::OnInclude) OnInclude;
    decltype(TDocViewer::OnImageClick) OnImageClick;
    decltype(TDocViewer::OnImageOver) OnImageOver;
    decltype(TDocViewer::OnObjectClick) OnObjectClick;
    decltype(TDocViewer::OnRightClick) OnRightClick;
    // The message facade for errors caught in event handlers; unset, a message box.
    std::function<void(const std::string& message)> ShowMessage;
    // Makes the timers of page refreshes (tests give a fake).
    std::function<std::unique_ptr<RefreshTimer>()> MakeRefreshTimer;
    // Hands the events above to the viewers already shown (new viewers take them anyway).
    void ForwardEvents();

    // ---- used by frames and framesets
    void HotSpotClick(TDocViewer& viewer, const std::string& url, bool& handled);
    void HotSpotCovered(TDocViewer& viewer, const std::string& url);
    void ViewerProcessing(TDocViewer& viewer, bool on);
    void AddSingleViewerHistory(const std::string& previousName, const std::string& previousTitle,
                                PositionMemo memo);
    // Copies the settings and events to a viewer a frame made.
    void ConfigureViewer(TDocViewer& viewer);
    // The memory budget shared by the documents of all frames.
    htmldoc::MemoryBudget& Budget() const { return *budget_; }
    // A budget of bytes instead, for every viewer from now on (tests fill it with small pages).
    void LimitBudgetForTests(std::size_t bytes);
    void SoundOff(QWidget& sender);
    int NextSequence() { return sequence_++; }
    std::unique_ptr<RefreshTimer> NewRefreshTimer();
    void ReportError(const std::string& message);
    // Runs work as an event handler must: any exception is shown through ShowMessage.
    void Guarded(const std::function<void()>& work);
    // What holds the pages of every frame while an event they started runs: a control's click
    // and its message box, a submission on its way, a refresh; refreshes wait for it. The
    // owner holds it too while its own handlers and message boxes run.
    const std::shared_ptr<EventHolds>& Holds() const { return holds_; }
    // The errors the window's pages said, once per page until the reader loads it again.
    ShownErrors& Errors() const { return *shownErrors_; }
    const std::string& LinkUrl() const { return linkUrl_; }
    const std::string& LinkTarget() const { return linkTarget_; }
    // The document whose text is being read (a full file name, or the name given to a request
    // event); empty between loads. Include handlers resolve relative names against its folder.
    const std::string& ReadingDocument() const { return readingDocument_; }
    void SetReadingDocument(const std::string& name) { readingDocument_ = name; }
    // A load reads its documents up to three times (the frameset test of the frame viewer,
    // the frame's, and the page itself); an include directive reaches OnInclude once per load.
    // Loads call BeginLoadReads and EndLoadReads around their reading (they nest); the answers
    // of OnInclude are kept between the outermost pair, per document being read.
    void BeginLoadReads() { ++loadReads_; }
    void EndLoadReads();
    // OnInclude through the answers kept for the load; none when OnInclude is not set.
    htmldoc::TIncludeType IncludeHandler();
    // True while a history entry refers to set.
    bool InHistory(const TFrameSet* set) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Entry {
        std::string Name;
        TFrameSet* Set = nullptr;
        std::string Title;
        PositionMemo Position = 0;
    };

    std::string GetActiveTarget() const;
    std::string GetActiveBase() const;
    TFrameSet* NewFrameSet();
    void ShowFrameSet(TFrameSet& set);
    void RemoveEntry(int index);
    void FreeFrameSetIfUnused(TFrameSet* set);
    void AddFramesetHistory(TFrameSet* old, PositionMemo memo);
    void AddSameFramesetHistory(PositionMemo memo);
    void StoreAndInsertCurrent();
    void SetProcessing(bool own, bool viewers);
    void SetPrintMargin(int which, double cm);
    void ApplyOwnColor();
    template <typename Change>
    void ForEachViewer(Change&& change);

    std::string linkUrl_, linkTarget_;
    std::vector<TDocViewer*> processingViewers_;
    bool viewImages_ = true;
    int imageCacheCount_ = 5;
    bool noSelect_ = false;
    std::vector<Entry> history_;
    int historyIndex_ = 0;
    int historyMaxCount_ = 0;
    Qt::CursorShape cursor_ = Qt::IBeamCursor;
    double printMargins_[4] = {2.0, 2.0, 2.0, 2.0};
    htmldoc::Color defBackground_ = clBtnFace;
    // What the pages of every frame of the window may hold together (documents and pictures).
    std::shared_ptr<htmldoc::MemoryBudget> budget_ = std::make_shared<htmldoc::MemoryBudget>();
    std::string defFontName_ = "Times New Roman";
    std::string defPreFontName_ = "Courier New";
    htmldoc::Color defFontColor_ = clBtnText;
    htmldoc::Color defHotSpotColor_ = 0x00FF0000u;
    int defFontSize_ = 12;
    bool ownBusy_ = false;
    bool viewersBusy_ = false;
    int charSet_ = 1;
    std::string serverRoot_;
    int sequence_ = 10;
    std::string readingDocument_;
    int loadReads_ = 0;
    std::unordered_map<std::string, std::string> includeAnswers_;
    std::size_t includeAnswerBytes_ = 0;
    TFrameSet* current_ = nullptr;
    std::shared_ptr<EventHolds> holds_ = std::make_shared<EventHolds>();
    std::shared_ptr<ShownErrors> shownErrors_ = std::make_shared<ShownErrors>();
};

}  // namespace viewer
