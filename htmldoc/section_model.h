#pragma once
// The document model: a document is a list of sections stacked from top to bottom (TCell); the
// document root (TSectionList) is such a list that also holds what belongs to the document as a
// whole: default fonts and colours, the selection, the background, forms and their controls,
// animated pictures, image maps, pictures waiting for data and the viewer's events.
//
// All positions of a document form one linear character space: every section occupies
// CharCount positions from FirstPos, assigned in document order by each layout. Coordinates
// are document pixels, y growing downwards from the document top; drawing subtracts the
// root's ViewTop. In hit tests y is relative to the section's (or the cell's) top.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/canvas.h"
#include "htmldoc/document_host.h"
#include "htmldoc/fonts.h"
#include "htmldoc/free_list.h"
#include "htmldoc/image_cache.h"
#include "htmldoc/indent_manager.h"
#include "htmldoc/measure.h"
#include "htmldoc/memory_budget.h"
#include "htmldoc/url_target.h"

namespace htmldoc {

class TCell;
class TSectionList;
class TImageObj;
class TFormControlObj;
class ThtmlForm;
class TMapItem;
class SelTextCount;
class AnimatedPicture;
struct FetchedImage;

// Raised by a section's layout when it cannot be laid out (a table with too many columns);
// the cell shows the message and drops the section.
class EProcessError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What PositionAtPoint tells besides the position.
struct TextHit {
    int CaretX = 0;
    int LineTop = 0;  // relative to the cell's top after TCell::PositionAtPoint
    int LineHeight = 0;
    TCell* Cell = nullptr;
    bool InText = false;
};

// A link found under a point: its target, or a form control (an image control) to submit.
struct LinkHit {
    std::optional<TUrlTarget> Target;
    TFormControlObj* Control = nullptr;
};

class TSectionBase {
  public:
    TSectionBase() = default;
    virtual ~TSectionBase();
    TSectionBase& operator=(const TSectionBase&) = delete;

    TSectionList* RootList = nullptr;
    int ContentHeight = 0;  // room the section takes in the flow
    int PaintHeight = 0;    // band used by drawing and hit tests; >= ContentHeight
    int TopY = 0;           // document y of the top, from the last layout or drawing
    int FirstPos = 0;       // first document position
    int CharCount = 0;      // positions taken (0 without text)

    // The print copy of this section for another root (the virtual copy constructor).
    virtual std::unique_ptr<TSectionBase> CreateClone(TSectionList& root) const;
    // Adds the selected part of the section to the root's TextSink.
    virtual void CopySelectionText();
    // Lays the section out at y with the cell's indents; returns the height it takes in the
    // flow; maxWidth receives the width it needs; pos is the document position counter.
    virtual int ComputeLayout(Canvas& canvas, int y, IndentManager& indents, int& maxWidth,
                              int& pos);
    // Draws at document (x, y) within clip (panel coordinates); returns the y below it.
    virtual int DrawSection(Canvas& canvas, const Rect& clip, IndentManager& indents, int x, int y);
    virtual bool UrlAtPoint(Canvas& canvas, int x, int y, LinkHit& hit);
    virtual bool ImageAtPoint(int x, int y, TImageObj*& image, int& imageX, int& imageY);
    // The document position under the point, or -1.
    virtual int PositionAtPoint(Canvas& canvas, int x, int y, TextHit& hit);
    // The first document position from position on where text starts, or -1.
    virtual int SearchFrom(int position, std::string_view text, bool matchCase);
    // The document point of a position (x from the cell's left edge at layout).
    virtual bool PointOfPosition(Canvas& canvas, int position, int& x, int& y);
    virtual bool CharAtPosition(int position, char& ch, TSectionBase*& section);
    virtual void RefreshFonts();
    virtual void RecalcSpacing();
    // The narrowest and widest width the section can be laid out in.
    virtual void MeasureWidths(Canvas& canvas, int& minWidth, int& maxWidth);
    // About the bytes the section holds as laid out (what the window's budget counts).
    virtual std::size_t HeldBytes() const;
    // The text of the page the section keeps beside its characters (link addresses, picture
    // names and ALT texts): it does not change once the document is built.
    virtual std::size_t KeptTextBytes() const { return 0; }

    // Joins the section to a document: RootList := root, then RecalcSpacing.
    void AttachToRoot(TSectionList& root);
    // Called by TCell::AddSection before attaching (text sections end their text there).
    virtual void PrepareForCell() {}

  protected:
    // For CreateClone: copies ContentHeight only.
    TSectionBase(const TSectionBase& source) : ContentHeight(source.ContentHeight) {}
};

// An ordered list of sections laid out from top to bottom: the document body, or the content
// of a table cell.
class TCell : public TFreeList<TSectionBase> {
  public:
    explicit TCell(TSectionList* root);
    // A print copy: every section cloned for root.
    TCell(TSectionList& root, const TCell& source);
    virtual ~TCell();
    TCell(const TCell&) = delete;
    TCell& operator=(const TCell&) = delete;

    TSectionList* RootList = nullptr;
    int TopY = 0;
    int FirstPos = 0;
    int CharCount = 0;
    IndentManager Indents;
    bool HasBackground = false;
    Color BackgroundColor = 0;

    // Appends a section (null is ignored) and attaches it to the cell's root.
    void AddSection(std::unique_ptr<TSectionBase> section);
    void RefreshFonts();
    // About the bytes the cell and its sections hold as laid out.
    std::size_t HeldBytes() const;
    // The page text its sections keep beside their characters.
    std::size_t KeptTextBytes() const;
    // The section whose ContentHeight band holds y, with its top and index; null past the end.
    TSectionBase* SectionAtY(int y, int& top, int& index);

    // Lays all sections out from y at width; returns the height including floats that reach
    // below the last section. A section that raises EProcessError is reported through the
    // host's message box and removed.
    virtual int ComputeLayout(Canvas& canvas, int y, int width, int& maxWidth, int& pos);
    virtual void MeasureWidths(Canvas& canvas, int& minWidth, int& maxWidth);
    // Draws the sections from document (x, y); returns the y below the last one.
    virtual int DrawContents(Canvas& canvas, const Rect& clip, int clipWidth, int x, int y);
    virtual bool UrlAtPoint(Canvas& canvas, int x, int y, LinkHit& hit);
    bool ImageAtPoint(int x, int y, TImageObj*& image, int& imageX, int& imageY);
    int PositionAtPoint(Canvas& canvas, int x, int y, TextHit& hit);
    int SearchFrom(int position, std::string_view text, bool matchCase);
    bool PointOfPosition(Canvas& canvas, int position, int& x, int& y);
    bool CharAtPosition(int position, char& ch, TSectionBase*& section);
    // Adds the selected text of the sections to the root's TextSink.
    void CopySelection();

  private:
    // What the last layout and the last width measure of the cell worked out, kept for the
    // rest of one layout of the document (within it the content cannot change): a cell laid
    // out again at the same place, width and first position keeps its layout, and a cell
    // measures its widths once, so nested tables cost in proportion to their cells.
    struct LayoutMemo {
        unsigned Generation = 0;  // 0: nothing kept
        const Canvas* OnCanvas = nullptr;
        int Y = 0, Width = 0, Pos = 0, Height = 0, MaxWidth = 0;
    };
    struct WidthsMemo {
        unsigned Generation = 0;
        const Canvas* OnCanvas = nullptr;
        int Min = 0, Max = 0;
    };
    // The layout under way in the root (0 outside one, and for the root itself).
    unsigned ActiveLayout() const;
    void ForgetMemos() { layoutMemo_.Generation = widthsMemo_.Generation = 0; }
    LayoutMemo layoutMemo_;
    WidthsMemo widthsMemo_;

    // First section whose drawing band may hold y (bands of PaintHeight, in order).
    std::size_t FirstBandAt(int y) const;
    // Section tops relative to the cell top and the running maximum of band bottoms, kept by
    // the last layout for binary searches: one per section and one more, whose top is the
    // bottom of the last section.
    struct Band {
        int Top = 0;
        int Bottom = 0;
    };
    std::vector<Band> bands_;
    bool UpToDate() const { return bands_.size() == size() + 1; }
};

// An anchor of the document: an upper-cased NAME and the section that holds it. Entries go
// when their section is freed, so an anchor never outlives its section.
struct TNameEntry {
    std::string Name;
    const TSectionBase* Section = nullptr;
};

class TNameList {
  public:
    void Add(std::string upperName, const TSectionBase* section);
    // The section of the first anchor with that (upper-cased) name, or null.
    const TSectionBase* Find(std::string_view upperName) const;
    void Forget(const TSectionBase* section);
    void Clear() { entries_.clear(); }
    const std::vector<TNameEntry>& Entries() const { return entries_; }

  private:
    std::vector<TNameEntry> entries_;
};

// A picture that animates (an animated GIF). The GIF code implements it.
class AnimatedPicture {
  public:
    virtual ~AnimatedPicture() = default;
    virtual void SetCurrentFrame(int frame) = 0;
    virtual void SetAnimate(bool animate) = 0;
    // Advances the frame when its delay is over and asks the host to repaint its rectangle.
    virtual void Step(DocumentHost& host) = 0;
    bool DrawnInLastPaint = false;
};

// A picture name whose data is still to come, and what waits for it (an image, or the root
// itself for the background).
struct PendingImage {
    std::string Name;  // upper-cased, trimmed
    void* Waiter = nullptr;
};

class TSectionList : public TCell {
  public:
    // screen: the canvas on which font runs read their metrics when they are made (the
    // viewer's screen canvas); host: the viewer, or null for a NullDocumentHost.
    explicit TSectionList(Canvas& screen, DocumentHost* host = nullptr);
    // A print copy: sections cloned, settings copied, no background picture, empty forms,
    // pictures, maps and pending list, no timer and no controls; a memory budget of its own
    // (it lives for one print job).
    TSectionList(const TSectionList& source, DocumentHost* host = nullptr);
    ~TSectionList() override;

    // Settings block (copied by the clone).
    bool ImagesShown = true;
    bool PrintMode = false;
    int ViewTop = 0;
    bool ViewTopChanged = false;
    int SelectionStart = 0;
    int SelectionEnd = 0;
    FontDefaults Defaults;  // default font names (33 characters at most), size, colours
    ViewerEvents Events;
    Color BackgroundColor = 0x00FFFFFFu;

    // Background picture (BODY BACKGROUND); the picture is the image cache's.
    std::shared_ptr<const Bitmap> BackgroundImage;
    ImageUse BackgroundUse;
    std::optional<std::string> BackgroundName;
    bool BackgroundFetched = false;

    TFreeList<ThtmlForm> Forms;
    std::vector<AnimatedPicture*> AnimatedGifs;  // not owned
    SelTextCount* TextSink = nullptr;            // receives CopySelectionText while set
    int ClipBottom = 0;
    TFreeList<TMapItem> ImageMaps;
    bool HasAnimationTimer = true;                             // false in a print copy
    std::optional<std::vector<TFormControlObj*>> AllControls;  // absent in a print copy
    std::vector<PendingImage> PendingImages;
    TNameList NameList;  // anchors, filled by the builder
    // Counts the layouts of the whole document; within one the content cannot change, so a
    // table laid out twice at the same widths keeps its row heights.
    unsigned LayoutGeneration = 0;
    // True while ComputeLayout of the whole document runs.
    bool LayingOut() const { return layingOut_; }

    Canvas& ScreenCanvas() const { return *screen_; }
    DocumentHost& Host() const { return *host_; }
    void SetHost(DocumentHost* host);
    // Per-canvas character widths and font metrics (see measure.h).
    MeasureCache& Measures() { return measures_; }
    // The buffer a section's text grows in while the section is read (it holds the text of a
    // paragraph once every paragraph, so the text is copied once, at its end, instead of at
    // every doubling of a string of its own). Take gives it away; GiveBack keeps the larger.
    std::string TakeTextBuffer() { return std::move(textBuffer_); }
    void GiveBackTextBuffer(std::string&& buffer) {
        if (buffer.capacity() > textBuffer_.capacity()) textBuffer_ = std::move(buffer);
        textBuffer_.clear();
    }

    // Called by the viewer after each ClearDocument, before the next document is built.
    void ApplyViewerDefaults(const std::string& fontName, const std::string& fixedFontName,
                             int fontSize, Color fontColor, Color linkColor, Color background);
    void ChangeBackgroundColor(Color color);
    void SetBackgroundName(const std::string& name);
    void SetViewTop(int y);
    void ClearDocument();
    // Characters the selection copy would give (placeholders count as nothing).
    int CountSelectedText();
    // The height of the first n sections; the last section is never counted.
    int HeightOfFirstSections(int n) const;
    // Controls whose lines were not drawn give up their widgets (a focused one stays, off the
    // window), so a page holds widgets only for the controls in view.
    void HideUndrawnControls();
    // One step of the animation timer.
    void AnimationTick();

    // Pictures (image_object.cpp). FetchImage gives the picture of a name from the image
    // cache, the viewer's events or a file, and puts what it loaded into the cache;
    // transparency is in/out (in: TransparencyCorner asks for a corner-colour mask; out: the
    // kind of the mask given).
    FetchedImage FetchImage(const std::string& name, std::uint8_t& transparency);
    // Whether the document may hold the picture of the cache entry under key: its bytes count
    // once, at the first picture of the key, and within kPictureBudget (image_cache.h) in all.
    // A key refused once stays refused for the document.
    bool ChargePicture(const std::string& key, std::size_t bytes);
    // Whether the document may hold bytes more of a picture of its own (an animation's copy);
    // they count when it may.
    bool ChargePictureBytes(std::size_t bytes);
    // The bytes of decoded pictures the document holds.
    std::size_t PictureBytes() const { return pictureBytes_; }
    // Whether the picture a source claims (its width and height as its header gives them) may
    // be decoded: its bytes must fit in the document's picture budget and in the window's.
    // Nothing is taken; the decoded picture is charged as it comes.
    bool PictureMayFit(std::size_t claimedBytes) const;
    // The bytes of pictures the document may still take.
    std::size_t PictureRoom() const;

    // The memory budget of the window the document is shown in, shared by its documents (a
    // document of its own until the viewer gives one). What the document took goes back at
    // ClearDocument.
    void SetBudget(std::shared_ptr<MemoryBudget> budget);
    MemoryBudget& Budget() const { return *budget_; }
    const std::shared_ptr<MemoryBudget>& SharedBudget() const { return budget_; }
    // The bytes the document counts as laid out (sections, text, lines, tables, controls and
    // every text of the page they keep), pictures apart; LayoutDocument charges them to the
    // budget.
    std::size_t DocumentBytes() const { return documentBytes_; }
    // Text of the document that its viewer keeps outside it (its title, base): counted with
    // the document from the next layout on, until ClearDocument.
    void KeepOutside(std::size_t bytes) { keptOutside_ = bytes; }
    // The BODY BACKGROUND picture, fetched once per document while images are shown.
    std::shared_ptr<const Bitmap> FetchBackgroundImage();
    // The data of a picture answered with "wait" has come: every picture waiting for the name
    // (and the background) takes it. True when something waited for it; the viewer then lays
    // the document out again and repaints.
    bool InsertImage(const std::string& name, const std::vector<std::uint8_t>& data);

    int ComputeLayout(Canvas& canvas, int y, int width, int& maxWidth, int& pos) override;
    // The whole document from position 0 (what the viewer calls).
    int LayoutDocument(Canvas& canvas, int y, int width, int& maxWidth);
    int DrawContents(Canvas& canvas, const Rect& clip, int clipWidth, int x, int y) override;

    // The selected text, lines ended by CR LF, list levels as leading blanks.
    std::string SelectedText();

  private:
    // Counts the document as laid out now against the budget.
    void ChargeDocument();
    // What the document keeps of the page's text outside its sections: controls, forms, image
    // maps, anchors, picture names and what its viewer keeps.
    std::size_t HeldPageTextBytes();
    // Runs the selection copy into sink (TextSink is set for the walk only).
    void CopySelectionInto(SelTextCount& sink);

    bool layingOut_ = false;
    Canvas* screen_;
    DocumentHost* host_;
    NullDocumentHost nullHost_;
    MeasureCache measures_;
    std::string textBuffer_;
    std::size_t pictureBytes_ = 0;
    std::shared_ptr<MemoryBudget> budget_ = std::make_shared<MemoryBudget>();
    std::size_t documentBytes_ = 0;
    std::size_t keptOutside_ = 0;
    // KeptTextBytes of the sections, counted once for the number of sections it was counted at.
    std::size_t keptText_ = 0;
    std::size_t keptTextSections_ = 0;
    std::map<std::string, bool, std::less<>> pictureCharges_;  // cache key -> held (or refused)
};

// Cuts a default font name to the 33 characters the root keeps.
std::string CutFontName(const std::string& name);

}  // namespace htmldoc
