#pragma once
// Animated GIF pictures: every image of the file decoded once, composed into a running picture
// by each image's disposal method and stepped by a millisecond clock.
//
// The image objects call Draw() to put the picture, stretched to their size, over the page
// background already painted (where the picture is transparent the page shows through); the
// document's 50 ms timer calls Step() for every animation drawn in the last paint.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "htmldoc/bitmap.h"
#include "htmldoc/canvas.h"
#include "htmldoc/gif_decoder.h"

namespace htmldoc {

class TGIFImage {
  public:
    // Milliseconds of a clock that may wrap around.
    using Clock = std::function<std::uint32_t()>;
    // Asks the window to repaint (and erase) an area: x, y, width, height.
    using Invalidate = std::function<void(int, int, int, int)>;

    // Without a clock the steady system clock is used.
    explicit TGIFImage(Clock clock = {});

    // Full loads; false (and the image empty) on failure, with the reason in Error().
    bool LoadFromStream(const std::uint8_t* data, std::size_t size);
    bool LoadFromFile(const std::string& fileName);
    // Counting loads: the images are counted and checked, no pixels decoded.
    bool CountFramesInStream(const std::uint8_t* data, std::size_t size);
    bool CountFramesInFile(const std::string& fileName);
    const std::string& Error() const { return error_; }

    // A fresh copy for a print copy of the document: same images, its own picture, at frame 1.
    std::unique_ptr<TGIFImage> CreateCopy() const;

    void Clear();

    bool Animated() const { return FrameCount() > 1; }
    bool Empty() const { return empty_; }
    bool CountOnly() const { return countOnly_; }
    int Width() const { return file_ ? file_->Width : 0; }
    int Height() const { return file_ ? file_->Height : 0; }
    int FrameCount() const { return file_ ? static_cast<int>(file_->Frames.size()) : 0; }
    int LoopCount() const { return file_ ? file_->LoopCount : 1; }
    int ColorBits() const { return file_ ? file_->ColorBits : 0; }
    bool Transparent() const { return file_ && file_->Transparent; }
    int Speed() const { return speed_; }
    // 1-based.
    int CurrentFrame() const { return current_; }
    const TFrame& Frame(int n) const { return file_->Frames.at(static_cast<std::size_t>(n - 1)); }
    int LoopNumber() const { return loopNumber_; }
    bool Animating() const { return animating_; }
    bool Visible() const { return visible_; }
    bool Shown() const { return shown_; }
    void SetShown(bool shown) { shown_ = shown; }

    void SetAnimate(bool on);
    void SetCurrentFrame(int n);
    void SetVisible(bool on) { visible_ = on; }
    // Advances the animation when the current frame's time is up, and invalidates where the
    // picture was last drawn.
    void Step(const Invalidate& invalidate);

    // Remembers where the picture goes and draws it there, stretched, with its mask; nothing
    // is drawn while not visible, empty or counted only.
    void Draw(Canvas& canvas, int x, int y, int width, int height);

    // Bytes of decoded pictures: the images of the file (shared by every copy), and what each
    // copy holds of its own (the composed picture, its mask and its painting form, and what
    // frames of disposal 3 save). Known after a counting load too, before any pixel is decoded.
    std::size_t FileBytes() const;
    std::size_t OwnBytes() const;
    std::size_t Bytes() const { return FileBytes() + OwnBytes(); }

    // The composed current picture (black where nothing is drawn) and, for a transparent file,
    // its mask.
    const Bitmap& Picture() const { return picture_; }
    const Mask* PictureMask() const {
        return Transparent() && !countOnly_ ? &pictureMask_ : nullptr;
    }

    // Copies of the first image and its mask, made on the first request; nullptr when empty
    // or counted only (the mask also when the file is not transparent).
    std::shared_ptr<const Bitmap> StillBitmap();
    std::shared_ptr<const Mask> StillMask();

  private:
    struct Saved {
        Bitmap picture;
        Mask mask;
    };

    bool Load(const std::uint8_t* data, std::size_t size, GifReading reading);
    bool LoadFile(const std::string& fileName, GifReading reading);
    void StartPicture();
    void ComposeFrame();
    void DisposeFrame(int n);
    void ShowFrame(int n);
    int IntervalOf(int n) const;

    Clock clock_;
    std::shared_ptr<const GifFile> file_;  // shared with copies; never changed once read
    std::string error_;
    bool empty_ = true;
    bool countOnly_ = false;
    int current_ = 1;
    int speed_ = 100;
    bool visible_ = true;
    bool animating_ = false;
    bool shown_ = false;
    bool skipNextStep_ = true;
    int loopNumber_ = 1;
    std::uint32_t lastStepTime_ = 0;
    std::uint32_t interval_ = 1;
    int lastX_ = 0, lastY_ = 0, lastWidth_ = 0, lastHeight_ = 0;

    Bitmap picture_;
    Mask pictureMask_;  // only for a transparent file: 1 where a frame shows
    // A transparent file's picture as it is painted: the pixels its mask hides fully
    // transparent. Made at the first paint of each frame, not at every paint.
    Bitmap painted_;
    bool paintedStale_ = true;
    std::vector<Saved> saved_;  // per frame, for disposal 3
    std::shared_ptr<const Bitmap> stillBitmap_;
    std::shared_ptr<const Mask> stillMask_;
};

// The loaders the image fetch tries first for GIF data: a file of more than one image comes
// back loaded, with animation and drawing off and notAnimated false. A file of one image, or
// one that cannot be read, gives nullptr with notAnimated true (the caller decodes it as a
// still picture); a file counted as animated whose full load fails gives nullptr with
// notAnimated false, and the image cache drops its unused entries. A file whose decoded
// pictures (Bytes()) would pass maxBytes is not decoded: nullptr, notAnimated false.
std::unique_ptr<TGIFImage> CreateAnimatedGifFromStream(
    const std::uint8_t* data, std::size_t size, bool& notAnimated, TGIFImage::Clock clock = {},
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
std::unique_ptr<TGIFImage> CreateAnimatedGifFromFile(
    const std::string& fileName, bool& notAnimated, TGIFImage::Clock clock = {},
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace htmldoc
