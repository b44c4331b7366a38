#pragma once
// Frames and framesets. A frameset document is shown as a tree of panels: a TSubFrameSet
// divides its area into rows or columns of children, a TFrame shows one document in a
// TDocViewer or, when its source is itself a frameset document, a nested TSubFrameSet. The
// top of the tree is a TFrameSet, owned by the frame viewer (frame_viewer.h), one per history
// entry. Each frame keeps a local history of what it showed.
//
// Widgets here are owned by their Qt parents: a frameset by its parent frameset or frame, a
// top frameset by the frame viewer. Framesets kept only by a history are hidden children and
// are deleted explicitly when the last entry referring to them goes.

#include <QRubberBand>
#include <QWidget>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "htmldoc/frameset_parser.h"
#include "viewer/doc_viewer.h"

namespace viewer {

class TFrameViewer;
class TFrameSet;
class TSubFrameSet;
class TFrame;

// The timer of a page refresh. The frame viewer makes them (tests give a fake).
class RefreshTimer {
  public:
    virtual ~RefreshTimer() = default;
    virtual void Start(int intervalMs, std::function<void()> fired) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
};
std::unique_ptr<RefreshTimer> MakeQtRefreshTimer();

// The extension, lower-cased and cut to five characters, is .gif, .jpg, .jpeg, .bmp or .png.
bool IsImageFile(const std::string& name);
// The extension is .txt.
bool IsTextFile(const std::string& name);
// "page.htm#here" -> ("page.htm", "#here"); the destination keeps at most 255 characters.
std::pair<std::string, std::string> SplitDestination(const std::string& text);
// The page a frame shows when its source cannot be loaded.
std::string FrameErrorPage(const std::string& name);

// A document answered by one of the frame viewer's request events.
struct DocumentRequest {
    int Kind = htmldoc::skTextFile;  // file, memory block, strings or stream
    std::string NewName;             // a file to read instead (file requests)
    std::string Buffer;
    std::vector<std::string> Strings;
    std::unique_ptr<std::istream> Stream;
};

class TFrameBase : public QWidget {
  public:
    TFrameBase(QWidget* parent, TFrameSet* master);

    TFrameSet* MasterSet;
    bool Released = false;

    virtual void CollectFrames() = 0;
    // Mouse events in this panel's coordinates; sender is the widget whose cursor follows.
    virtual void FrameMouseDown(QWidget& sender, Qt::MouseButton button, int x, int y) = 0;
    virtual void FrameMouseMove(QWidget& sender, int x, int y) = 0;
    virtual void FrameMouseUp(QWidget& sender, Qt::MouseButton button, int x, int y) = 0;
    // True when a child cannot be resized; lower/upper: the first/last one is fixed.
    virtual bool CheckNoResize(bool& lowerFixed, bool& upperFixed) = 0;
    virtual void LoadSources() = 0;
    virtual void RestoreContents(PositionMemo position) = 0;  // < 0: the saved one
    virtual void ReleaseContents() = 0;
    virtual void PlaceFrames(int left, int top, int width, int height) = 0;
    // Places the children inside the current bounds.
    virtual void LayoutContents() = 0;

    // The lowered bevel around the panel (0: none).
    int BevelWidth() const { return bevel_; }
    void SetBevel(int width);
    void SetBounds(const QRect& bounds);
    // The frameset or frame this one sits in, when it is one.
    TFrameBase* ParentFrame() const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Runs a mouse handler as an event handler must.
    void Guarded(const std::function<void()>& work);

  private:
    int bevel_ = 0;
};

class TSubFrameSet : public TFrameBase, public htmldoc::FramesetBuilder {
  public:
    TSubFrameSet(QWidget* owner, TFrameSet* master);
    ~TSubFrameSet() override;

    // ---- what the frameset parser calls
    void ApplyAttributes(const htmldoc::TAttributeList& attributes) override;
    htmldoc::FramesetBuilder& NewChildSet() override;
    void NewFrame(const htmldoc::TAttributeList* attributes, const std::string& documentName,
                  const htmldoc::DocumentInfo& info) override;
    void CompleteFrameset(const htmldoc::DocumentInfo& info) override;
    TFrame& AddFrame(const htmldoc::TAttributeList* attributes, const std::string& documentName,
                     const std::string& documentBase);

    // ---- TFrameBase
    void CollectFrames() override;
    void FrameMouseDown(QWidget& sender, Qt::MouseButton button, int x, int y) override;
    void FrameMouseMove(QWidget& sender, int x, int y) override;
    void FrameMouseUp(QWidget& sender, Qt::MouseButton button, int x, int y) override;
    bool CheckNoResize(bool& lowerFixed, bool& upperFixed) override;
    void LoadSources() override;
    void RestoreContents(PositionMemo position) override;
    void ReleaseContents() override;
    void PlaceFrames(int left, int top, int width, int height) override;
    void LayoutContents() override { SetFrameBounds(); }

    // Places the children in pixels: the computed sizes act as proportions of the inner area.
    void SetFrameBounds();
    virtual void ClearFrameset();
    // The META handler of a frameset document.
    void MetaEvent(const std::string& httpEquiv, const std::string& name,
                   const std::string& content);
    void StartRefreshTimer();
    virtual void RefreshTimerFired();
    // The inner rectangle (the client area less the outer border).
    QRect InnerRect() const;

    std::string Base, BaseTarget;
    int OuterBorder = 0;
    int BorderSize = 2;
    std::string RefreshUrl;
    int RefreshDelay = 0;
    std::string RefreshFile;
    bool Rows = false;
    std::vector<TFrameBase*> List;  // the children, in document order
    std::vector<int> Declared;      // ROWS or COLS entries
    std::vector<int> Computed;      // sizes in layout units
    std::vector<int> Edges;         // Edges[i]: end of child i in pixels, Edges[0] = 0
    std::vector<bool> Fixed;        // Fixed[i]: border i cannot be dragged
    int Total = 0;
    int HotBorder = 0;

  protected:
    bool NearBoundary(int x, int y) const;
    void FindBorder(QWidget& sender, int x, int y);
    void DrawDragLine(int x, int y);
    TFrameViewer& Viewer() const;

    std::unique_ptr<RefreshTimer> refreshTimer_;
    QRubberBand* dragLine_ = nullptr;  // a child, made on the first drag
};

class TFrameSet : public TSubFrameSet {
  public:
    explicit TFrameSet(TFrameViewer& viewer);
    ~TFrameSet() override;

    void CompleteFrameset(const htmldoc::DocumentInfo& info) override;
    void CollectFrames() override;
    void FrameMouseMove(QWidget& sender, int x, int y) override;
    void ClearFrameset() override;
    void RefreshTimerFired() override;
    void LayoutContents() override { FrameSetResize(); }

    // Loads a document: a frameset document into a tree of frames, anything else into one
    // frame. Raises when the document cannot be read.
    void LoadFramesetFile(const std::string& name, const std::string& destination);
    bool RequestEventAssigned() const;
    bool RequestDocument(const std::string& name, DocumentRequest& request);
    // The only viewer, or the one that last had the focus (may be null).
    TDocViewer* CurrentViewer() const;
    void SetActiveViewer(TDocViewer& viewer);
    // Drops every frame's local entries newer than the one shown.
    void ClearForwards();
    void RepaintFrames();
    void FrameSetResize();
    // The end of a load of the whole tree: the frames are collected and the history told.
    void FramesLoaded();
    void RegisterFrameNames(TSubFrameSet& set);
    void UnregisterFrameNames(TSubFrameSet& set);
    TFrame* FrameNamed(const std::string& name) const;
    // The frame that shows viewer, or null.
    TFrame* FrameOf(const TDocViewer* viewer) const;
    // The frameset a history entry of any frame refers to, other than skipped.
    bool LocallyReferred(const TSubFrameSet* set) const;
    void ForgetViewer(TDocViewer* viewer);

    // The frames and nested framesets one top frameset makes, over every document of its
    // tree: frames that load pages of many frames each (or their own page) stop growing here,
    // so no page makes thousands of viewers. Frames and sets past it are not made.
    static constexpr int kMaxFrames = 256;
    // Takes one frame or set from what the load under way may still make; false when none is
    // left.
    bool TakeFrame();
    // The whole budget again, less the frames shown (a frame loading a new document has
    // already put its old ones aside).
    void ResetFrameBudget();

    std::string Title;
    std::string CurrentFile;
    bool FramesetDocument = false;              // CurrentFile is a frameset document, not one page
    std::map<std::string, TFrame*> FrameNames;  // upper-cased NAME -> frame
    std::vector<TDocViewer*> Viewers;
    std::vector<TFrame*> Frames;
    TSubFrameSet* HotSet = nullptr;
    int LastInnerWidth = 0;
    int LastInnerHeight = 0;
    int NestLevel = 0;
    int FramesLeft = kMaxFrames;
    TDocViewer* ActiveViewer = nullptr;
    TFrameViewer& FrameViewer;
};

class TFrame : public TFrameBase {
  public:
    // documentBase: the BASE of the frameset document read so far.
    TFrame(TSubFrameSet& owner, const std::string& basePath, TFrameSet* master,
           const htmldoc::TAttributeList* attributes, const std::string& documentBase);
    ~TFrame() override;

    void CollectFrames() override;
    void FrameMouseDown(QWidget& sender, Qt::MouseButton button, int x, int y) override;
    void FrameMouseMove(QWidget& sender, int x, int y) override;
    void FrameMouseUp(QWidget& sender, Qt::MouseButton button, int x, int y) override;
    bool CheckNoResize(bool& lowerFixed, bool& upperFixed) override;
    void LoadSources() override;
    void RestoreContents(PositionMemo position) override;
    void ReleaseContents() override;
    void PlaceFrames(int left, int top, int width, int height) override;
    void LayoutContents() override;

    void CreateViewer();
    // A link, a refresh or a history step loads name (empty: the source again) into the frame.
    // Raises when the document cannot be read; the frame keeps what it showed.
    void LoadFrameFile(const std::string& name, const std::string& destination, bool addHistory);
    void AddFrameHistory(const std::string& name, PositionMemo position);
    void AddVisitedPosition(const std::string& name, PositionMemo position,
                            PositionMemo oldPosition);
    void GoToFrameHistory(int index);
    void RestorePosition(const std::string& name, PositionMemo position);
    void RefreshEvent(TDocViewer& sender, int delay, const std::string& url);
    void RefreshTimerTimer();
    void RepaintFrame();

    struct LocalEntry {
        std::string Name;
        TSubFrameSet* Set = nullptr;  // the nested frameset the entry showed
        PositionMemo Position = 0;
        int Sequence = 0;
    };

    TSubFrameSet* OwnerSet;
    bool NoScroll = false;
    int MarginHeight = 5;
    int MarginWidth = 10;
    std::vector<LocalEntry> LocalHistory;  // index 0 = newest
    int LocalIndex = 0;
    std::string RefreshFile;
    TDocViewer* Viewer = nullptr;
    PositionMemo SavedPosition = 0;
    TSubFrameSet* FrameSet = nullptr;
    std::string Source;
    std::string Destination;
    std::string Name;
    bool NoResize = false;

  private:
    TFrameViewer& FrameViewer() const;
    // Whether name is the document of a frame or frameset this frame sits in: a frame showing
    // it would show itself again, and again.
    bool ShowsAncestorDocument(const std::string& name) const;
    void ShowErrorPage(const std::string& name);
    void LoadRequested(DocumentRequest& request, const std::string& name,
                       const std::string& destination, bool anchorAlways);
    TSubFrameSet* BuildNestedFrameset(int kind, const std::string& name, DocumentRequest& request);
    void DropViewer();

    std::unique_ptr<RefreshTimer> refreshTimer_;
};

}  // namespace viewer
