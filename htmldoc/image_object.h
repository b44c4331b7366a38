#pragma once
// Pictures placed in text (IMG, and the picture of an INPUT TYPE=image control). A text
// section holds one placeholder character (code 4) per picture and asks the picture for its
// size (SizeFor, at every layout), draws it (Draw) and asks it what lies under a point.
//
// The picture is fetched through the document root on the first sizing while images are
// shown: from the image cache, the viewer's image events or a file. An animated GIF joins the
// root's animations and steps on its timer. A picture that cannot be had shows the error
// picture, one whose data is still to come the pending picture, each in a sunken box of at
// least 24 x 24 with the ALT text (a 1-pixel outline in the link colour inside a link).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "htmldoc/bitmap.h"
#include "htmldoc/canvas.h"
#include "htmldoc/free_list.h"
#include "htmldoc/image_cache.h"
#include "htmldoc/indent_manager.h"

namespace htmldoc {

class TAttributeList;
class TSectionList;
class TCell;
class TFontObj;
class TMapItem;
class TFormControlObj;
class TGIFImage;
class GifPlayer;

inline constexpr char kImageChar = 4;    // placeholder of a picture in section text
inline constexpr char kControlChar = 2;  // placeholder of a form control
inline constexpr int kNotDrawn = -1000000;
// The largest width or height a picture takes, whatever a page asks for.
inline constexpr int kMaxImageSize = 32000;

// Placement (FloatingImageBox::Placement): 0 top, 1 middle, 2 bottom (baseline), 3 floating
// left, 4 floating right.
enum ImagePlacement : int {
    ipTop = 0,
    ipMiddle = 1,
    ipBottom = 2,
    ipFloatLeft = kPlaceFloatLeft,
    ipFloatRight = kPlaceFloatRight,
};

// What an image object shows.
enum class PictureKind {
    None,      // not fetched yet
    Still,     // a still picture of the image cache
    Animated,  // an animated GIF
    Error,     // the picture could not be had
    Pending,   // the data is still to come
};

// What the root's image fetch gives: a still picture or an animation, the mask of the
// picture, and the use of its cache entry. Empty when there is no picture; Delayed when the
// viewer answered that the data comes later.
struct FetchedImage {
    std::shared_ptr<const Bitmap> Picture;
    std::shared_ptr<TGIFImage> Animation;
    std::shared_ptr<const Mask> PictureMask;
    ImageUse Use;
    bool FromCache = false;
    bool Delayed = false;

    explicit operator bool() const { return Picture || Animation; }
};

class TImageObj : public FloatingImageBox {
  public:
    // Reads SRC, ALT, ALIGN, BORDER, WIDTH, HEIGHT, TRANSP, ISMAP, USEMAP and HSPACE.
    TImageObj(int position, const TAttributeList& attributes);
    // A print copy for another root: the same picture (one more user of its cache entry), an
    // animation of its own.
    TImageObj(const TImageObj& source, TSectionList& root);
    virtual ~TImageObj();
    TImageObj& operator=(const TImageObj&) = delete;

    int Pos = 0;          // character position in the section
    int GivenHeight = 0;  // HEIGHT; 0 when absent
    int GivenWidth = 0;   // WIDTH in pixels, or the percentage; 0 when absent
    bool WidthInPercent = false;
    int PictureHeight = 0;
    int PictureWidth = 0;
    bool SizeSettled = false;
    std::string Source;
    std::string Alt;
    bool BorderOff = false;
    // Asked for (1: TRANSP, a mask from the corner colour), then the kind the fetch found.
    std::uint8_t TranspKind = 0;
    bool IsMap = false;
    bool UseMap = false;
    bool HasLinkBorder = false;
    int DrawnLeft = kNotDrawn;  // where the picture was last drawn (panel x, document y)
    int DrawnDocY = kNotDrawn;
    std::string MapName;
    TSectionList* RootList = nullptr;
    TFormControlObj* ImageControl = nullptr;  // the INPUT TYPE=image it shows
    TCell* HoldingCell = nullptr;

    PictureKind Kind = PictureKind::None;
    std::shared_ptr<const Bitmap> Picture;  // still, error or pending picture
    std::shared_ptr<TGIFImage> Animation;   // the cache's, or a copy of its own
    std::shared_ptr<const Mask> PictureMask;
    ImageUse CacheUse;

    bool Floats() const { return Placement == ipFloatLeft || Placement == ipFloatRight; }
    // The error or pending picture is shown in place of the picture.
    bool IsPlaceholder() const;

    // Settles TakenWidth and TakenHeight for the available width; run: the font run at Pos.
    // Fetches the picture on the first call while the root shows images.
    virtual void SizeFor(TSectionList& root, Canvas& canvas, int availableWidth,
                         const TFontObj& run);
    // Draws with the baseline at baselineY and the line's top at lineTopY (document y).
    virtual void Draw(Canvas& canvas, int x, const TFontObj& run, int baselineY, int lineTopY);
    // The drawn picture holds the document point.
    bool Holds(int x, int docY, int& imageX, int& imageY) const;

    // Takes what the root's fetch gave: the picture, an animation (a copy of a cached one),
    // the pending picture (waiting in the root's PendingImages) or the error picture.
    void TakeFetched(TSectionList& root, FetchedImage fetched);
    // The data this object waited for has come: fetched again at the next sizing.
    void ForgetPicture();

  private:
    void FetchPicture(TSectionList& root);
    void SettleSize(int availableWidth, int naturalWidth, int naturalHeight);
    void GrowForAlt(TSectionList& root, Canvas& canvas);
    void DrawPicture(Canvas& canvas, int px, int py);
    void Unregister();

    std::unique_ptr<GifPlayer> player_;  // in the root's AnimatedGifs while set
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
    // TakenHeight and TakenWidth of the picture at position, with its placement; -1 (and the
    // placement untouched) when no picture is there.
    int HeightAt(int position, int& placement) const;
    int WidthAt(int position, int& placement) const;
    // Pos - position of the first picture at or after position; 9999 when none.
    int DistanceToNextImage(int position) const;
    bool LinkAtPoint(int x, int docY, const TSectionList& root, ImageLinkHit& hit) const;
    bool ImageAtPoint(int x, int docY, int& imageX, int& imageY, TImageObj*& image) const;
};

// The HSPACE of a picture: the absolute value, at most 20 (any int, INT_MIN included).
int ImageHSpace(int value);

}  // namespace htmldoc
