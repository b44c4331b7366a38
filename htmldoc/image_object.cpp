#include "htmldoc/image_object.h"

#include <algorithm>
#include <cstdlib>

#include "htmldoc/attributes.h"
#include "htmldoc/fonts.h"
#include "htmldoc/image_map.h"
#include "htmldoc/section_model.h"
#include "htmldoc/symbols.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {

namespace {

constexpr int kPlaceholderMin = 24;
// Given sizes are kept below this, so that sums of widths cannot overflow.
constexpr int kMaxGivenSize = 32767;

FontSpec AltFont() {
    FontSpec spec;
    spec.family = "Arial";
    spec.pointSize = 8;
    return spec;
}

}  // namespace

TImageObj::TImageObj(int position, const TAttributeList& attributes) : Pos(position) {
    Placement = ipBottom;
    HSpace = 5;
    for (const TAttribute& a : attributes) {
        switch (a.Code) {
            case saSrc:
                Source = a.Text;
                break;
            case saAlt:
                Alt = a.Text;
                break;
            case saAlign: {
                const std::string v = UpperCase1252(a.Text);
                if (v == "TOP")
                    Placement = ipTop;
                else if (v == "MIDDLE" || v == "ABSMIDDLE")
                    Placement = ipMiddle;
                else if (v == "LEFT")
                    Placement = ipFloatLeft;
                else if (v == "RIGHT")
                    Placement = ipFloatRight;
                break;
            }
            case saBorder:
                BorderOff = a.Number == 0;
                break;
            case saWidth:
                if (a.Text.find('%') != std::string::npos) {
                    if (a.Number >= 1 && a.Number <= 100) {
                        GivenWidth = a.Number;
                        WidthInPercent = true;
                    }
                } else {
                    GivenWidth = std::clamp(a.Number, 0, kMaxGivenSize);
                }
                break;
            case saHeight:
                GivenHeight = std::clamp(a.Number, 1, kMaxGivenSize);
                break;
            case saTransp:
                TranspKind = 1;
                break;
            case saIsMap:
                IsMap = true;
                break;
            case saUseMap: {
                UseMap = true;
                MapName = UpperCase1252(TrimBlanks(a.Text));
                if (MapName.size() > 1 && MapName[0] == '#') MapName.erase(0, 1);
                break;
            }
            case saHSpace:
                HSpace =
                    static_cast<int>(std::min(20LL, std::llabs(static_cast<long long>(a.Number))));
                break;
            default:
                break;
        }
    }
}

TImageObj::TImageObj(const TImageObj& source, TSectionList& root)
    : FloatingImageBox(source),
      Pos(source.Pos),
      GivenHeight(source.GivenHeight),
      GivenWidth(source.GivenWidth),
      WidthInPercent(source.WidthInPercent),
      PictureHeight(source.PictureHeight),
      PictureWidth(source.PictureWidth),
      SizeSettled(source.SizeSettled),
      Source(source.Source),
      Alt(source.Alt),
      BorderOff(source.BorderOff),
      TranspKind(source.TranspKind),
      IsMap(source.IsMap),
      HasLinkBorder(source.HasLinkBorder),
      RootList(&root) {}

TImageObj::~TImageObj() = default;

void TImageObj::SizeFor(TSectionList& root, Canvas& canvas, int availableWidth,
                        const TFontObj& run) {
    RootList = &root;
    if (!SizeSettled) {
        if (WidthInPercent) {
            PictureWidth = MulDiv(availableWidth, GivenWidth, 100);
            PictureHeight = GivenHeight > 0 ? GivenHeight : kPlaceholderMin;
        } else if (GivenWidth > 0 && GivenHeight > 0) {
            PictureWidth = GivenWidth;
            PictureHeight = GivenHeight;
            SizeSettled = true;
        } else {
            PictureWidth = GivenWidth > 0 ? GivenWidth : kPlaceholderMin;
            PictureHeight = GivenHeight > 0 ? GivenHeight : kPlaceholderMin;
        }
        if (!SizeSettled) {
            // The box grows for its ALT text.
            int tw = 0;
            int th = 0;
            if (!Alt.empty()) {
                const FontMeasure& m = root.Measures().For(canvas, AltFont());
                tw = m.Sum(Alt) + m.Metrics.overhang + 2;
                th = m.Metrics.height;
            }
            PictureWidth = std::max(PictureWidth, tw + 24);
            PictureHeight = std::max(PictureHeight, std::max(kPlaceholderMin, th));
        }
    }
    TakenWidth = PictureWidth;
    TakenHeight = PictureHeight;
    HasLinkBorder = !run.LinkTarget.Url.empty() && !BorderOff;
    if (HasLinkBorder) {
        TakenWidth += 2;
        TakenHeight += 2;
    }
}

void TImageObj::Draw(Canvas& canvas, int x, const TFontObj& run, int baselineY, int lineTopY) {
    TSectionList& root = *RootList;
    const int baseline = baselineY - root.ViewTop;
    int top = lineTopY - root.ViewTop;
    if (Placement == ipMiddle)
        top = baseline + run.FontDescent - run.CellHeight / 2 - TakenHeight / 2;
    else if (Placement == ipBottom)
        top = baseline - TakenHeight;
    const int px = HasLinkBorder ? x + 1 : x;
    const int py = HasLinkBorder ? top + 1 : top;
    DrawnLeft = px;
    DrawnDocY = py + root.ViewTop;
    const FontId font = root.Measures().For(canvas, AltFont()).Id;
    const Color textColor = HasLinkBorder ? run.RunFont->FontColor() : Color{0};
    const int boxTop = Placement == ipBottom ? baseline - PictureHeight : top;
    if (!Alt.empty())
        DrawWrappedText(canvas, font, textColor, x + 24, boxTop + 4, x + PictureWidth - 2,
                        boxTop + PictureHeight - 1, Alt);
    if (HasLinkBorder)
        canvas.drawRect({x, top, x + TakenWidth, top + TakenHeight}, Pen{textColor, 1, true},
                        Brush::None());
    else
        DrawBorder3D(canvas, root.PrintMode, root.BackgroundColor, x, boxTop, x + PictureWidth - 1,
                     boxTop + PictureHeight - 1, false);
}

bool TImageObj::Holds(int x, int docY, int& imageX, int& imageY) const {
    const int w = HasLinkBorder ? TakenWidth - 2 : TakenWidth;
    const int h = HasLinkBorder ? TakenHeight - 2 : TakenHeight;
    const int dx = x - DrawnLeft;
    const int dy = docY - DrawnDocY;
    if (dx < 0 || dx >= w || dy < 0 || dy >= h) return false;
    imageX = dx;
    imageY = dy;
    return true;
}

TImageObjList::TImageObjList(const TImageObjList& source, TSectionList& root) {
    reserve(source.size());
    for (const auto& image : source)
        push_back(std::make_unique<TImageObj>(*image, root));
}

TImageObj* TImageObjList::FindImage(int position) const {
    auto it = std::lower_bound(begin(), end(), position,
                               [](const auto& image, int p) { return image->Pos < p; });
    return it != end() && (*it)->Pos == position ? it->get() : nullptr;
}

int TImageObjList::DistanceToNextImage(int position) const {
    auto it = std::lower_bound(begin(), end(), position,
                               [](const auto& image, int p) { return image->Pos < p; });
    return it == end() ? 9999 : (*it)->Pos - position;
}

bool TImageObjList::LinkAtPoint(int x, int docY, const TSectionList& root,
                                ImageLinkHit& hit) const {
    for (const auto& image : *this) {
        if (!image->Holds(x, docY, hit.ImageX, hit.ImageY)) continue;
        hit.Image = image.get();
        hit.Map = nullptr;
        if (image->UseMap)
            for (const auto& map : root.ImageMaps)
                if (map->MapName == image->MapName) {
                    hit.Map = map.get();
                    break;
                }
        return true;
    }
    return false;
}

bool TImageObjList::ImageAtPoint(int x, int docY, int& imageX, int& imageY,
                                 TImageObj*& image) const {
    for (const auto& candidate : *this)
        if (candidate->Holds(x, docY, imageX, imageY)) {
            image = candidate.get();
            return true;
        }
    return false;
}

}  // namespace htmldoc
