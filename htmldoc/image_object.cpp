/*
 * Loads, caches, budgets and draws the pictures of IMG tags in a document.
 * TSectionList::FetchImage tries the shared cache first. Otherwise it asks the viewer for a
 * bitmap, for a stream that may come later, or reads a file, and charges each picture key once
 * against the root's picture budget. A delayed picture is queued in PendingImages with its waiter,
 * and InsertImage decodes the bytes once into the cache and serves every waiter. TImageObj reads
 * its attributes, fetches on its first SizeFor, settles its size, and draws either the picture or
 * an ALT placeholder. It records the drawn box that Holds and TImageObjList's position-sorted
 * lookups and hit tests use.
 */
#include "htmldoc/image_object.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "htmldoc/attributes.h"
#include "htmldoc/fonts.h"
#include "htmldoc/gif_animation.h"
#include "htmldoc/image_loading.h"
#include "htmldoc/image_map.h"
#include "htmldoc/section_model.h"
#include "htmldoc/symbols.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {

// An animated GIF as the root's timer steps it.
class GifPlayer final : public AnimatedPicture {
  public:
    explicit GifPlayer(std::shared_ptr<TGIFImage> gif) : gif_(std::move(gif)) {}
    void SetCurrentFrame(int frame) override { gif_->SetCurrentFrame(frame); }
    void SetAnimate(bool animate) override { gif_->SetAnimate(animate); }
    void Step(DocumentHost& host) override {
        // The changed frame area arrives as position and size and is turned into an edge rectangle
        // for the host to repaint.
        gif_->Step([&host](int x, int y, int width, int height) {
            host.InvalidatePanel(Rect{x, y, x + width, y + height});
        });
    }

  private:
    std::shared_ptr<TGIFImage> gif_;
};

namespace {

// A placeholder is at least 24 pixels each way, with its icon inset 4 pixels.
constexpr int kPlaceholderMin = 24;
constexpr int kPlaceholderInset = 4;

FontSpec AltFont() {
    FontSpec desc;
    desc.family = "Arial";
    desc.pointSize = 8;
    return desc;
}

int ClampSize(int value) {
    return std::clamp(value, 0, kMaxImageSize);
}

// A WIDTH or HEIGHT in pixels: 0 (absent) unless above 0, at most kMaxImageSize.
int GivenSize(int value) {
    return value > 0 ? std::min(value, kMaxImageSize) : 0;
}

// a * b / c for sizes, where c (a natural size) may be 0.
int Proportional(int a, int b, int c, int fallback) {
    // For GivenHeight 50 over a natural 200x100, MulDiv(50, 200, 100) gives a width of 100. A zero
    // natural size uses the fallback instead.
    return c > 0 ? ClampSize(MulDiv(a, b, c)) : ClampSize(fallback);
}

bool HasGifExtension(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "a.b/c" is not a GIF. The compare is
    // case-insensitive and exact, so ".GIF" matches but ".gifs" does not.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    return LowerCase1252(std::string_view(name).substr(dot, 6)) == ".gif";
}

// What a loader gave: an animation, or a still picture with its mask.
struct LoadedImage {
    std::shared_ptr<TGIFImage> Animation;
    std::shared_ptr<const Bitmap> Picture;
    std::unique_ptr<Mask> PictureMask;
    bool TooLarge = false;  // a picture (or animation) that would not fit: not decoded

    std::size_t Bytes() const {
        return Animation ? Animation->Bytes() : PictureBytesOf(Picture.get(), PictureMask.get());
    }
};

// Image data from the viewer: an animated GIF first (not decoded when its pictures would take
// more than room bytes, nor then decoded as a still one), else a still picture. A picture whose
// claimed size passes room is not decoded at all.
LoadedImage DecodeImageData(const std::vector<std::uint8_t>& data, std::uint8_t& transparency,
                            std::size_t room) {
    LoadedImage loaded;
    if (data.empty()) return loaded;
    // The size a picture claims in its header is checked before any decoding.
    if (ClaimedPictureBytes(data.data(), data.size()) > room) {
        loaded.TooLarge = true;
        return loaded;
    }
    const int kind = ImageKindOf(data.data(), data.size());
    if (kind == ImageKindGif || kind == ImageKindGif89) {
        bool notAnimated = true;
        loaded.Animation =
            CreateAnimatedGifFromStream(data.data(), data.size(), notAnimated, {}, room);
        // TooLarge is set only when the decoder saw an animation but refused it. A GIF with one
        // frame falls through to the still loader.
        loaded.TooLarge = !loaded.Animation && !notAnimated;
        if (loaded.Animation || loaded.TooLarge) return loaded;
    }
    loaded.Picture = LoadImageStream(data.data(), data.size(), transparency, loaded.PictureMask);
    return loaded;
}

// A picture file: its claim is read from the bytes it needs, then the whole file once, when the
// picture may fit, for every decoder.
LoadedImage LoadImageFromFile(const std::string& fileName, std::uint8_t& transparency,
                              std::size_t room) {
    LoadedImage loaded;
    if (ClaimedPictureFileBytes(fileName) > room) {
        loaded.TooLarge = true;
        return loaded;
    }
    std::string bytes;
    // A file that cannot be read yields an empty result, which the image later shows as an error.
    if (!platform::ReadImageFileBytes(fileName, bytes)) return loaded;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // For files the GIF path is chosen by extension, while viewer data is chosen by the content's
    // kind.
    if (HasGifExtension(fileName)) {
        bool notAnimated = true;
        loaded.Animation = CreateAnimatedGifFromStream(data, bytes.size(), notAnimated, {}, room);
        loaded.TooLarge = !loaded.Animation && !notAnimated;
        if (loaded.Animation || loaded.TooLarge) return loaded;
    }
    loaded.Picture =
        LoadImageFileData(fileName, data, bytes.size(), transparency, loaded.PictureMask);
    return loaded;
}

// A still picture the viewer handed over, with a mask of its given colour (or of its corner
// colour when the image asked for one).
LoadedImage TakeBitmapAnswer(const BitmapAnswer& answer, std::uint8_t& transparency) {
    LoadedImage loaded;
    if (!answer.Picture || answer.Picture->empty()) return loaded;
    loaded.Picture = answer.Picture;
    // A given colour of -1 means none. A given colour masks that colour and marks the transparency
    // as GIF-style, while corner transparency is masked only when the image asked for it.
    if (answer.TransparentColor != -1) {
        loaded.PictureMask =
            MakeMask(*answer.Picture, true, static_cast<std::uint32_t>(answer.TransparentColor));
        transparency = TransparencyGif;
    } else if (transparency == TransparencyCorner) {
        loaded.PictureMask = MakeMask(*answer.Picture, false, 0);
    }
    return loaded;
}

// Puts a loaded picture into the cache and gives its first use; the picture is handed back
// even when the cache cannot take it.
FetchedImage CacheLoaded(const std::string& key, LoadedImage loaded, std::uint8_t transparency) {
    FetchedImage fetched;
    // The size is taken before the mask is moved out of loaded.
    const std::size_t bytes = loaded.Bytes();
    fetched.Animation = loaded.Animation;
    fetched.Picture = loaded.Picture;
    fetched.PictureMask = std::move(loaded.PictureMask);
    // An empty result is not cached.
    if (!fetched) return fetched;
    try {
        TBitmapItem item;
        item.Image = fetched.Picture;
        item.Animation = fetched.Animation;
        item.ImageMask = fetched.PictureMask;
        // A transparency is stored only when a mask exists.
        item.Transparency = fetched.PictureMask ? transparency : std::uint8_t{TransparencyNone};
        item.Bytes = bytes;
        fetched.Use = Images().BitmapList.AddObject(key, std::move(item));
    } catch (const std::exception&) {
    }
    return fetched;
}

void ErasePending(std::vector<PendingImage>& pending, const void* waiter) {
    std::erase_if(pending, [waiter](const PendingImage& p) { return p.Waiter == waiter; });
}

}  // namespace

int ImageHSpace(int value) {
    // The absolute value is taken in 64 bits, so even INT_MIN has a magnitude. For example -30
    // gives 20 and -7 gives 7.
    return static_cast<int>(std::min<std::int64_t>(20, std::llabs(value)));
}

// ---- the document root's pictures

bool TSectionList::ChargePicture(const std::string& key, std::size_t bytes) {
    // The first charge for a key decides and is remembered. Later calls repeat that verdict
    // without charging again, so two IMGs with the same source cost the budget once.
    const auto [at, first] = pictureCharges_.try_emplace(key, false);
    if (!first) return at->second;
    at->second = ChargePictureBytes(bytes);
    return at->second;
}

bool TSectionList::ChargePictureBytes(std::size_t bytes) {
    // A picture must fit both the document's own cap and the shared budget. Because bytes are
    // added only after that check, pictureBytes_ never passes kPictureBudget and the subtraction
    // in PictureRoom cannot wrap.
    if (!PictureMayFit(bytes) || !budget_->Take(bytes)) return false;
    pictureBytes_ += bytes;
    return true;
}

std::size_t TSectionList::PictureRoom() const {
    return std::min(kPictureBudget - pictureBytes_, budget_->Left());
}

bool TSectionList::PictureMayFit(std::size_t claimedBytes) const {
    return claimedBytes <= PictureRoom();
}

FetchedImage TSectionList::FetchImage(const std::string& name, std::uint8_t& transparency) {
    FetchedImage fetched;
    const std::string key = TStringBitmapList::KeyOf(name);
    if (key.empty()) return fetched;
    if (const auto charged = pictureCharges_.find(key);
        charged != pictureCharges_.end() && !charged->second)
        return fetched;  // past the picture budget before
    // On a cache hit the cached size is charged, and a refused charge gives no picture.
    if (ImageUse use = Images().BitmapList.GetImage(key)) {
        if (!ChargePicture(key, use->Bytes)) return fetched;
        TBitmapItem& item = *use;
        fetched.FromCache = true;
        fetched.Animation = item.Animation;
        if (item.Image) {
            // A cached GIF or PNG mask decides the transparency. A corner mask is built on the
            // first request that asks for one and is stored in the shared item, so later users
            // reuse it.
            if (item.Transparency == TransparencyGif || item.Transparency == TransparencyPng) {
                transparency = item.Transparency;
            } else if (transparency == TransparencyCorner && !item.ImageMask) {
                item.ImageMask = MakeMask(*item.Image, false, 0);
                if (item.ImageMask) item.Transparency = TransparencyCorner;
            }
            fetched.Picture = item.Image;
            fetched.PictureMask = item.ImageMask;
        }
        fetched.Use = std::move(use);
        return fetched;
    }
    LoadedImage loaded;
    // The room is fixed before loading so the decoders can refuse oversized pictures early.
    const std::size_t room = PictureRoom();
    // A bitmap callback wins over a stream callback, and without either the picture is read from a
    // file.
    if (Events.OnBitmapRequest) {
        loaded = TakeBitmapAnswer(Events.OnBitmapRequest(name), transparency);
    } else if (Events.OnImageRequest) {
        const ImageStreamAnswer answer = Events.OnImageRequest(name);
        // A deferred stream is neither charged nor cached yet, and the caller queues itself as a
        // waiter.
        if (answer.Wait) {
            fetched.Delayed = true;
            return fetched;
        }
        if (answer.Data) loaded = DecodeImageData(*answer.Data, transparency, room);
    } else {
        loaded = LoadImageFromFile(name, transparency, room);
    }
    // A picture past the budget is not kept (an animation too large was not even decoded).
    if (loaded.TooLarge) pictureCharges_.try_emplace(key, false);
    // When the charge is refused the decoded picture is dropped, and the key keeps its refusal for
    // later fetches.
    if ((loaded.Animation || loaded.Picture) && !ChargePicture(key, loaded.Bytes())) return fetched;
    return CacheLoaded(key, std::move(loaded), transparency);
}

std::shared_ptr<const Bitmap> TSectionList::FetchBackgroundImage() {
    // Fetched at most once, even when that attempt failed, because BackgroundFetched stays set.
    if (!ImagesShown || BackgroundFetched || !BackgroundName || BackgroundImage)
        return BackgroundImage;
    // Names are expanded only for file loading, so the callbacks see the name exactly as written.
    if (!Events.OnBitmapRequest && !Events.OnImageRequest)
        BackgroundName = host_->ExpandName(*BackgroundName);
    std::uint8_t transparency = TransparencyNone;
    FetchedImage fetched = FetchImage(*BackgroundName, transparency);
    if (fetched.Picture) {
        BackgroundImage = fetched.Picture;
        BackgroundUse = std::move(fetched.Use);
    } else if (fetched.Delayed) {
        // The root itself is the waiter, and InsertImage tells it apart by comparing with this.
        PendingImages.push_back({TStringBitmapList::KeyOf(*BackgroundName), this});
    }
    BackgroundFetched = true;
    return BackgroundImage;
}

bool TSectionList::InsertImage(const std::string& name, const std::vector<std::uint8_t>& data) {
    const std::string key = TStringBitmapList::KeyOf(name);
    std::vector<void*> waiters;
    // Waiters are gathered and their entries removed first, because serving them calls
    // ForgetPicture and TakeFetched, which change PendingImages.
    for (const PendingImage& p : PendingImages)
        if (p.Name == key) waiters.push_back(p.Waiter);
    if (waiters.empty()) return false;
    std::erase_if(PendingImages, [&key](const PendingImage& p) { return p.Name == key; });

    // Decoded once into the cache; each waiter then takes it from there with its own mask.
    FetchedImage loaded;
    // The data is decoded only when the cache lacks the key, and loaded keeps its use until the
    // function returns.
    if (!Images().BitmapList.Find(key)) {
        std::uint8_t transparency = TransparencyNone;
        loaded = CacheLoaded(key, DecodeImageData(data, transparency, PictureRoom()), transparency);
    }
    // When nothing could be decoded or cached, the background is left as it is and each image
    // becomes an error placeholder.
    const bool available = Images().BitmapList.Find(key) != nullptr;
    for (void* waiter : waiters) {
        std::uint8_t transparency = TransparencyNone;
        if (waiter == this) {
            if (!available) continue;
            FetchedImage fetched = FetchImage(key, transparency);
            BackgroundImage = fetched.Picture;
            BackgroundUse = fetched.Picture ? std::move(fetched.Use) : ImageUse();
            continue;
        }
        // Apart from the root, only TImageObj::TakeFetched queues waiters, so every other waiter
        // is an image.
        auto* image = static_cast<TImageObj*>(waiter);
        image->ForgetPicture();
        if (available) {
            // Each image sends its own transparency request and keeps what comes back.
            transparency = image->TranspKind;
            FetchedImage fetched = FetchImage(key, transparency);
            image->TranspKind = transparency;
            image->TakeFetched(*this, std::move(fetched));
        } else {
            image->TakeFetched(*this, FetchedImage{});
        }
    }
    return true;
}

// ---- image objects

TImageObj::TImageObj(int position, const TAttributeList& attributes) : Pos(position) {
    // Defaults are bottom alignment and 5 pixels of HSpace.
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
                // ALIGN is matched case-insensitively, and an unknown value keeps the earlier
                // placement.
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
                // Only BORDER=0 removes the link border.
                BorderOff = a.Number == 0;
                break;
            case saWidth:
                // Each WIDTH starts over. A percentage outside 1..100, such as "150%", leaves no
                // width.
                WidthInPercent = false;
                GivenWidth = 0;
                if (a.Text.find('%') != std::string::npos) {
                    if (a.Number >= 1 && a.Number <= 100) {
                        GivenWidth = a.Number;
                        WidthInPercent = true;
                    }
                } else {
                    GivenWidth = GivenSize(a.Number);
                }
                break;
            case saHeight:
                GivenHeight = GivenSize(a.Number);
                break;
            case saTransp:
                TranspKind = TransparencyCorner;
                break;
            case saIsMap:
                IsMap = true;
                break;
            case saUseMap: {
                UseMap = true;
                MapName = UpperCase1252(TrimBlanks(a.Text));
                // One leading '#' is stripped unless the name is only "#". The upper-case name is
                // later matched against TMapItem::MapName.
                if (MapName.size() > 1 && MapName[0] == '#') MapName.erase(0, 1);
                break;
            }
            case saHSpace:
                HSpace = ImageHSpace(a.Number);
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
      RootList(&root),
      Kind(source.Kind),
      Picture(source.Picture),
      PictureMask(source.PictureMask),
      CacheUse(source.CacheUse) {
    // The still picture and its cache use are shared with the copy, but an animation needs its own
    // instance, which is charged to the new root.
    if (source.Animation && root.ChargePictureBytes(source.Animation->OwnBytes())) {
        Animation = source.Animation->CreateCopy();
    } else if (source.Animation) {
        // Past the copy's picture budget: the ALT placeholder.
        Kind = PictureKind::Error;
        Picture = Images().ErrorBitmap;
        PictureMask = Images().ErrorBitmapMask;
        TranspKind = TransparencyCorner;
        CacheUse.Release();
    }
    // A picture still to come is shown as pending in the copy; only the original waits.
    if (Kind == PictureKind::Pending) Picture = Images().PendingBitmap;
}

TImageObj::~TImageObj() {
    // Unregistering leaves no pointer to this image in the root's pending or animation lists.
    Unregister();
}

void TImageObj::Unregister() {
    // An image that was never laid out or fetched has nothing registered.
    if (!RootList) return;
    ErasePending(RootList->PendingImages, this);
    if (player_) std::erase(RootList->AnimatedGifs, player_.get());
    player_.reset();
}

bool TImageObj::IsPlaceholder() const {
    return Kind == PictureKind::Error || Kind == PictureKind::Pending || Kind == PictureKind::None;
}

void TImageObj::ForgetPicture() {
    Unregister();
    // Kind None makes the next SizeFor fetch again when images are shown.
    Kind = PictureKind::None;
    Picture.reset();
    Animation.reset();
    PictureMask.reset();
    CacheUse.Release();
}

void TImageObj::FetchPicture(TSectionList& root) {
    // An IMG without SRC shows the error placeholder.
    if (Source.empty()) {
        TakeFetched(root, FetchedImage{});
        return;
    }
    if (!root.Events.OnBitmapRequest && !root.Events.OnImageRequest)
        Source = root.Host().ExpandName(Source);
    const std::string key = TStringBitmapList::KeyOf(Source);
    // When another image already waits for the same key, this one queues too without asking the
    // viewer a second time.
    const bool waiting = std::any_of(root.PendingImages.begin(), root.PendingImages.end(),
                                     [&key](const PendingImage& p) { return p.Name == key; });
    if (waiting) {
        FetchedImage pending;
        pending.Delayed = true;
        TakeFetched(root, std::move(pending));
        return;
    }
    TakeFetched(root, root.FetchImage(Source, TranspKind));
}

void TImageObj::TakeFetched(TSectionList& root, FetchedImage fetched) {
    RootList = &root;
    // An animation taken from the cache gets a copy of its own, within the document's budget.
    if (fetched.Animation && fetched.FromCache &&
        !root.ChargePictureBytes(fetched.Animation->OwnBytes()))
        fetched = FetchedImage{};
    if (fetched.Animation) {
        Kind = PictureKind::Animated;
        // The first user of a freshly loaded animation plays the cache's own instance, while users
        // served from the cache each play a copy.
        Animation = fetched.FromCache ? std::shared_ptr<TGIFImage>(fetched.Animation->CreateCopy())
                                      : fetched.Animation;
        CacheUse = std::move(fetched.Use);
        // The root's timer steps this player until Unregister removes it.
        player_ = std::make_unique<GifPlayer>(Animation);
        root.AnimatedGifs.push_back(player_.get());
    } else if (fetched.Picture) {
        Kind = PictureKind::Still;
        Picture = std::move(fetched.Picture);
        PictureMask = std::move(fetched.PictureMask);
        CacheUse = std::move(fetched.Use);
    } else if (fetched.Delayed) {
        Kind = PictureKind::Pending;
        Picture = Images().PendingBitmap;
        // The entry is queued under its key so InsertImage can find it.
        root.PendingImages.push_back({TStringBitmapList::KeyOf(Source), this});
    } else {
        Kind = PictureKind::Error;
        Picture = Images().ErrorBitmap;
        PictureMask = Images().ErrorBitmapMask;
        // The error icon is drawn through its mask, so corner transparency is set.
        TranspKind = TransparencyCorner;
    }
}

void TImageObj::SettleSize(int availableWidth, int w0, int h0) {
    if (WidthInPercent) {
        // Follows the line's width on every layout.
        PictureWidth = ClampSize(MulDiv(std::max(0, availableWidth), GivenWidth, 100));
        PictureHeight = GivenHeight > 0 ? GivenHeight : ClampSize(h0);
        return;
    }
    // A placeholder settles only when both sizes are given. Otherwise it takes the placeholder
    // bitmap's size and stays unsettled, so GrowForAlt can enlarge it and a real picture arriving
    // later can still size itself.
    const bool placeholder = !RootList->ImagesShown || IsPlaceholder();
    if (placeholder) {
        if (GivenWidth > 0 && GivenHeight > 0) {
            PictureWidth = GivenWidth;
            PictureHeight = GivenHeight;
            SizeSettled = true;
        } else {
            PictureWidth = ClampSize(w0);
            PictureHeight = ClampSize(h0);
        }
        return;
    }
    // Two given sizes are used as they are, and one given size scales the other in proportion to
    // the natural size.
    if (GivenWidth > 0 && GivenHeight > 0) {
        PictureWidth = GivenWidth;
        PictureHeight = GivenHeight;
    } else if (GivenHeight > 0) {
        PictureWidth = Proportional(GivenHeight, w0, h0, w0);
        PictureHeight = GivenHeight;
    } else if (GivenWidth > 0) {
        PictureWidth = GivenWidth;
        PictureHeight = Proportional(GivenWidth, h0, w0, h0);
    } else {
        PictureWidth = ClampSize(w0);
        PictureHeight = ClampSize(h0);
    }
    // Once settled, later layouts keep this size.
    SizeSettled = true;
}

void TImageObj::GrowForAlt(TSectionList& root, Canvas& canvas) {
    int tw = 0;
    int th = 0;
    if (!Alt.empty()) {
        const FontMeasure& m = root.Measures().For(canvas, AltFont());
        // No box is wider than kMaxImageSize, and no byte narrower than a pixel: the rest of a
        // long text cannot widen it.
        const std::string_view shown =
            std::string_view(Alt).substr(0, static_cast<std::size_t>(kMaxImageSize));
        // The text starts 24 pixels into the box, so the width gets kPlaceholderMin added. For
        // example, a 16-pixel box with 60 pixels of text grows to 84.
        tw = m.Sum(shown) + m.Metrics.overhang + 2;
        th = m.Metrics.height;
    }
    PictureWidth = ClampSize(std::max(PictureWidth, tw + kPlaceholderMin));
    PictureHeight = ClampSize(std::max(PictureHeight, std::max(kPlaceholderMin, th)));
}

void TImageObj::SizeFor(TSectionList& root, Canvas& canvas, int availableWidth,
                        const TFontObj& run) {
    RootList = &root;
    if (root.ImagesShown && Kind == PictureKind::None) FetchPicture(root);
    int w0 = 0;
    int h0 = 0;
    // With images off, the image is sized like the pending bitmap.
    if (!root.ImagesShown) {
        w0 = Images().PendingBitmap->width;
        h0 = Images().PendingBitmap->height;
    } else if (Animation) {
        w0 = Animation->Width();
        h0 = Animation->Height();
    } else if (Picture) {
        w0 = Picture->width;
        h0 = Picture->height;
    }
    const bool placeholder = !root.ImagesShown || IsPlaceholder();
    if (!SizeSettled) {
        SettleSize(availableWidth, w0, h0);
        if (placeholder && !SizeSettled) GrowForAlt(root, canvas);
    }
    TakenWidth = PictureWidth;
    TakenHeight = PictureHeight;
    // A link border needs a URL on the run and no BORDER=0, and it adds one pixel on each side.
    HasLinkBorder = !run.LinkTarget().Url.empty() && !BorderOff;
    if (HasLinkBorder) {
        TakenWidth += 2;
        TakenHeight += 2;
    }
}

void TImageObj::Draw(Canvas& canvas, int x, const TFontObj& run, int baselineY, int lineTopY) {
    if (!RootList) return;
    TSectionList& root = *RootList;
    // Document y values become view y values by subtracting ViewTop.
    const int baseline = baselineY - root.ViewTop;
    int top = lineTopY - root.ViewTop;
    // MIDDLE centres the image on the text cell, BOTTOM rests it on the baseline, and other
    // placements start at the top of the line.
    if (Placement == ipMiddle)
        top = baseline + run.FontDescent() - run.CellHeight() / 2 - TakenHeight / 2;
    else if (Placement == ipBottom)
        top = baseline - TakenHeight;
    const bool placeholder = !root.ImagesShown || IsPlaceholder();
    const int d = placeholder ? kPlaceholderInset : 0;
    const int border = HasLinkBorder ? 1 : 0;
    // Hit tests look at the picture's box (for a placeholder, the sunken box).
    DrawnLeft = x + border;
    DrawnDocY = top + border + root.ViewTop;
    // A placeholder too small to hold its inset icon skips the picture.
    if (!placeholder || (PictureWidth >= kPlaceholderMin && PictureHeight >= kPlaceholderMin)) {
        try {
            DrawPicture(canvas, x + d + border, top + d + border);
        } catch (const std::exception&) {
            // A picture that cannot be drawn leaves its place empty; the page goes on.
        }
    }
    // A plain picture needs no box or text.
    if (!placeholder && !HasLinkBorder) return;

    const Color textColor = HasLinkBorder ? run.RunFont().FontColor() : Color{0};
    // The sunken box and the ALT text use the picture height, not the height including the border.
    const int boxTop = Placement == ipBottom ? baseline - PictureHeight : top;
    if (placeholder && !Alt.empty()) {
        const FontId font = root.Measures().For(canvas, AltFont()).Id;
        DrawWrappedText(canvas, font, textColor, x + kPlaceholderMin, boxTop + d,
                        x + PictureWidth - 2, boxTop + PictureHeight - 1, Alt);
    }
    if (HasLinkBorder)
        canvas.drawRect({x, top, x + TakenWidth, top + TakenHeight}, Pen{textColor, 1, true},
                        Brush::None());
    else
        DrawBorder3D(canvas, root.PrintMode, root.BackgroundColor, x, boxTop, x + PictureWidth - 1,
                     boxTop + PictureHeight - 1, false);
}

void TImageObj::DrawPicture(Canvas& canvas, int px, int py) {
    TSectionList& root = *RootList;
    const Rect stretched{px, py, px + PictureWidth, py + PictureHeight};
    if (!root.ImagesShown) {
        const Bitmap& pending = *Images().PendingBitmap;
        canvas.drawBitmap(pending, Rect{px, py, px + pending.width, py + pending.height});
        return;
    }
    if (Animation) {
        // When printing, the current frame is drawn stretched, without stepping the animation.
        if (root.PrintMode) {
            const Mask* mask = Animation->PictureMask();
            if (mask) TranspKind = TransparencyGif;
            canvas.drawBitmap(Animation->Picture(), stretched, mask);
            return;
        }
        Animation->SetVisible(true);
        Animation->SetShown(true);
        // Marking the player tells the timer that this animation was on screen in the last paint.
        if (player_) player_->DrawnInLastPaint = true;
        Animation->Draw(canvas, px, py, PictureWidth, PictureHeight);
        return;
    }
    if (!Picture) return;
    // Pending and error bitmaps keep their natural size, and only a real still picture is
    // stretched.
    const bool natural = Kind != PictureKind::Still;
    const Rect dest = natural ? Rect{px, py, px + Picture->width, py + Picture->height} : stretched;
    // The mask is used only when transparency was asked for, or for the error icon.
    const bool masked = PictureMask && (TranspKind != 0 || Kind == PictureKind::Error);
    canvas.drawBitmap(*Picture, dest, masked ? PictureMask.get() : nullptr);
}

bool TImageObj::Holds(int x, int docY, int& imageX, int& imageY) const {
    // The box excludes the link border. For example, with DrawnLeft 100 a point at x 105 gives
    // imageX 5.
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
    // lower_bound needs the list sorted by ascending Pos.
    auto it = std::lower_bound(begin(), end(), position,
                               [](const auto& image, int p) { return image->Pos < p; });
    // Only an image exactly at the position counts.
    return it != end() && (*it)->Pos == position ? it->get() : nullptr;
}

int TImageObjList::HeightAt(int position, int& placement) const {
    const TImageObj* image = FindImage(position);
    // -1 means no image at this position.
    if (!image) return -1;
    placement = image->Placement;
    return image->TakenHeight;
}

int TImageObjList::WidthAt(int position, int& placement) const {
    const TImageObj* image = FindImage(position);
    if (!image) return -1;
    placement = image->Placement;
    return image->TakenWidth;
}

int TImageObjList::DistanceToNextImage(int position) const {
    auto it = std::lower_bound(begin(), end(), position,
                               [](const auto& image, int p) { return image->Pos < p; });
    // 9999 means no image at or after the position.
    return it == end() ? 9999 : (*it)->Pos - position;
}

bool TImageObjList::LinkAtPoint(int x, int docY, const TSectionList& root,
                                ImageLinkHit& hit) const {
    for (const auto& image : *this) {
        if (!image->Holds(x, docY, hit.ImageX, hit.ImageY)) continue;
        hit.Image = image.get();
        hit.Map = nullptr;
        // An image whose map name matches no map is still a hit, with Map left null.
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
    // The first image in list order that holds the point wins.
    for (const auto& candidate : *this)
        if (candidate->Holds(x, docY, imageX, imageY)) {
            image = candidate.get();
            return true;
        }
    return false;
}

}  // namespace htmldoc
