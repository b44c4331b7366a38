#pragma once
// Pictures placed in text (IMG, and the picture of an INPUT TYPE=image control). A text
// section holds one placeholder character (code 4) per picture and asks the picture for its
// size (SizeFor, at every layout), draws it (Draw) and asks it what lies under a point.
//
// Until pictures are fetched from the image cache, every picture is shown as its placeholder
// box: the given WIDTH and HEIGHT, or a box of at least 24 x 24 that grows for its ALT text,
// drawn as a sunken frame with the ALT text (a 1-pixel outline in the link colour inside a
// link).

#include <memory>
#include <string>
#include <vector>

#include "htmldoc/canvas.h"
#include "htmldoc/free_list.h"
#include "htmldoc/indent_manager.h"

namespace htmldoc {

class TAttributeList;
class TSectionList;
class TCell;
class TFontObj;
class TMapItem;
class TFormControlObj;

inline constexpr char kImageChar = 4;    // placeholder of a picture in section text
inline constexpr char kControlChar = 2;  // placeholder of a form control
inline constexpr int kNotDrawn = -1000000;

// Placement (FloatingImageBox::Placement): 0 top, 1 middle, 2 bottom (baseline), 3 floating
// left, 4 floating right.
enum ImagePlacement : int {
    ipTop = 0,
    ipMiddle = 1,
    ipBottom = 2,
    ipFloatLeft = kPlaceFloatLeft,
    ipFloatRight = kPlaceFloatRight,
};

class TImageObj : public FloatingImageBox {
  public:
    // Reads SRC, ALT, ALIGN, BORDER, WIDTH, HEIGHT, TRANSP, ISMAP, USEMAP and HSPACE.
    TImageObj(int position, const TAttributeList& attributes);
    // A print copy for another root.
    TImageObj(const TImageObj& source, TSectionList& root);
    virtual ~TImageObj();
    TImageObj& operator=(const TImageObj&) = delete;

    int Pos = 0;  // character position in the section
    int GivenHeight = 0;
    int GivenWidth = 0;
    bool WidthInPercent = false;
    int PictureHeight = 0;
    int PictureWidth = 0;
    bool SizeSettled = false;
    std::string Source;
    std::string Alt;
    bool BorderOff = false;
    int TranspKind = 0;
    bool IsMap = false;
    bool UseMap = false;
    bool HasLinkBorder = false;
    int DrawnLeft = kNotDrawn;  // where the picture was last drawn (panel x, document y)
    int DrawnDocY = kNotDrawn;
    std::string MapName;
    TSectionList* RootList = nullptr;
    TFormControlObj* ImageControl = nullptr;  // the INPUT TYPE=image it shows
    TCell* HoldingCell = nullptr;

    bool Floats() const { return Placement == ipFloatLeft || Placement == ipFloatRight; }

    // Settles TakenWidth and TakenHeight for the available width; run: the font run at Pos.
    virtual void SizeFor(TSectionList& root, Canvas& canvas, int availableWidth,
                         const TFontObj& run);
    // Draws with the baseline at baselineY and the line's top at lineTopY (document y).
    virtual void Draw(Canvas& canvas, int x, const TFontObj& run, int baselineY, int lineTopY);
    // The drawn picture holds the document point.
    bool Holds(int x, int docY, int& imageX, int& imageY) const;
};

// What LinkAtPoint found.
struct ImageLinkHit {
    TImageObj* Image = nullptr;
    const TMapItem* Map = nullptr;  // the client-side map of the image, when it has one
    int ImageX = 0;
    int ImageY = 0;
};

// The pictures of one section, in position order.
class TImageObjList : public TFreeList<TImageObj> {
  public:
    TImageObjList() = default;
    TImageObjList(const TImageObjList& source, TSectionList& root);
    TImageObjList(TImageObjList&&) = default;
    TImageObjList& operator=(TImageObjList&&) = default;

    TImageObj* FindImage(int position) const;
    // Pos - position of the first picture at or after position; 9999 when none.
    int DistanceToNextImage(int position) const;
    bool LinkAtPoint(int x, int docY, const TSectionList& root, ImageLinkHit& hit) const;
    bool ImageAtPoint(int x, int docY, int& imageX, int& imageY, TImageObj*& image) const;
};

}  // namespace htmldoc
