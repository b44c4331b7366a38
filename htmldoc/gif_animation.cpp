/*
 * Decodes a GIF and plays it. Load reads the frames into a GifFile that copies share. StartPicture
 * and ComposeFrame build a full-size picture for the current frame. Step, driven by a clock and
 * the frame delays, disposes of the current frame and composes the next. Draw paints that picture,
 * keeping a masked copy for transparent images, and records where it painted so that Step can
 * invalidate that rectangle. CreateAnimated counts frames first and fully decodes only files with
 * more than one frame whose size is within a byte limit.
 */
#include "htmldoc/gif_animation.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>

#include "htmldoc/geometry.h"
#include "htmldoc/image_loading.h"
#include "platform/image_library.h"

namespace htmldoc {

namespace {

// Truncated to 32 bits, so the value wraps; Step's unsigned subtraction still gives the right
// elapsed time across the wrap.
std::uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Calls f for every row of a frame's area: (offset of the row in the frame, offset in the
// picture).
template <typename F>
void ForEachRow(const TFrame& frame, int pictureWidth, F&& f) {
    // A frame covers a sub-rectangle of the picture; for a 3-wide frame at Left 2, Top 1 in a
    // 10-wide picture, row 0 gives (0, 12) and row 1 gives (3, 22).
    for (int y = 0; y < frame.Height; ++y)
        f(static_cast<std::size_t>(y) * frame.Width,
          static_cast<std::size_t>(frame.Top + y) * pictureWidth + frame.Left);
}

}  // namespace

TGIFImage::TGIFImage(Clock clock) : clock_(clock ? std::move(clock) : Clock(SteadyMilliseconds)) {}

// Leaves animating_, visible_ and speed_ untouched; skipNextStep_ makes the first Step that fires
// after a load keep the current frame and only re-read its interval.
void TGIFImage::Clear() {
    file_.reset();
    empty_ = true;
    countOnly_ = false;
    current_ = 1;
    loopNumber_ = 1;
    skipNextStep_ = true;
    picture_ = Bitmap();
    pictureMask_ = Mask();
    painted_ = Bitmap();
    paintedStale_ = true;
    saved_.clear();
    stillBitmap_.reset();
    stillMask_.reset();
}

// error_ is cleared after Clear, and Clear never touches it, so a failure message survives the
// final Clear. With CountOnly no picture is composed, so Draw, Step and StillBitmap then do
// nothing.
bool TGIFImage::Load(const std::uint8_t* data, std::size_t size, GifReading reading) {
    Clear();
    error_.clear();
    try {
        auto file = std::make_shared<GifFile>();
        if (!ReadGif(data, size, reading, *file, &error_)) return false;
        file_ = std::move(file);
        countOnly_ = reading == GifReading::CountOnly;
        empty_ = false;
        if (!countOnly_) {
            saved_.resize(file_->Frames.size());
            StartPicture();
            ComposeFrame();
        }
        return true;
    } catch (const std::bad_alloc&) {
        error_ = "not enough memory for the GIF picture";
    } catch (const std::exception& e) {
        error_ = e.what();
    }
    Clear();
    return false;
}

bool TGIFImage::LoadFile(const std::string& fileName, GifReading reading) {
    Clear();
    std::string bytes;
    if (!platform::ReadImageFileBytes(fileName, bytes)) {
        error_ = "cannot read " + fileName;
        return false;
    }
    return Load(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), reading);
}

bool TGIFImage::LoadFromStream(const std::uint8_t* data, std::size_t size) {
    return Load(data, size, GifReading::Full);
}
bool TGIFImage::LoadFromFile(const std::string& fileName) {
    return LoadFile(fileName, GifReading::Full);
}
bool TGIFImage::CountFramesInStream(const std::uint8_t* data, std::size_t size) {
    return Load(data, size, GifReading::CountOnly);
}
bool TGIFImage::CountFramesInFile(const std::string& fileName) {
    return LoadFile(fileName, GifReading::CountOnly);
}

// Shares the decoded file instead of decoding it again and composes its own picture from it; play
// state such as animating_ and the loop number is not copied.
std::unique_ptr<TGIFImage> TGIFImage::CreateCopy() const {
    auto copy = std::make_unique<TGIFImage>(clock_);
    copy->file_ = file_;
    copy->empty_ = empty_;
    copy->countOnly_ = countOnly_;
    copy->speed_ = speed_;
    copy->visible_ = visible_;
    if (!empty_ && !countOnly_) {
        copy->saved_.resize(saved_.size());
        copy->StartPicture();
        copy->ComposeFrame();
    }
    return copy;
}

void TGIFImage::StartPicture() {
    // The mask starts at 0, so pixels that no frame has covered stay unpainted; paintedStale_
    // makes Draw rebuild its masked copy.
    picture_ = Bitmap(Width(), Height(), 0xFF000000u);
    if (Transparent()) pictureMask_ = Mask(Width(), Height(), 0);
    paintedStale_ = true;
}

// Four bytes per frame pixel, plus one per mask pixel for transparent frames.
std::size_t TGIFImage::FileBytes() const {
    if (!file_) return 0;
    std::size_t bytes = 0;
    for (const TFrame& frame : file_->Frames)
        bytes += static_cast<std::size_t>(frame.Width) * frame.Height * (frame.Transparent ? 5 : 4);
    return bytes;
}

std::size_t TGIFImage::OwnBytes() const {
    if (!file_) return 0;
    // For a 100 by 50 transparent picture: 5000 * 9 = 45000 bytes, before the saved areas of
    // disposal-3 frames.
    const std::size_t perPixel = Transparent() ? 4 + 1 + 4 : 4;  // picture, mask, painted
    std::size_t bytes = static_cast<std::size_t>(Width()) * Height() * perPixel;
    for (const TFrame& frame : file_->Frames)
        if (frame.Disposal == 3)
            bytes += static_cast<std::size_t>(frame.Width) * frame.Height * (Transparent() ? 5 : 4);
    return bytes;
}

// Frames are numbered from 1, so frame n keeps its saved area in saved_[n - 1].
void TGIFImage::ComposeFrame() {
    if (countOnly_ || FrameCount() == 0) return;
    paintedStale_ = true;
    const TFrame& frame = Frame(current_);
    const bool masked = Transparent();
    const int width = picture_.width;
    // The area under a disposal-3 frame is saved before it is drawn, so DisposeFrame can put it
    // back.
    if (frame.Disposal == 3) {
        Saved& saved = saved_[static_cast<std::size_t>(current_ - 1)];
        saved.picture = Bitmap(frame.Width, frame.Height);
        if (masked) saved.mask = Mask(frame.Width, frame.Height);
        ForEachRow(frame, width, [&](std::size_t from, std::size_t to) {
            std::copy_n(&picture_.pixels[to], frame.Width, &saved.picture.pixels[from]);
            if (masked) std::copy_n(&pictureMask_.bits[to], frame.Width, &saved.mask.bits[from]);
        });
    }
    // Only pixels whose mask bit is set are written and marked in the picture's mask; an opaque
    // frame copies whole rows.
    if (frame.Transparent) {
        ForEachRow(frame, width, [&](std::size_t from, std::size_t to) {
            for (int x = 0; x < frame.Width; ++x) {
                if (!frame.ImageMask.bits[from + x]) continue;
                picture_.pixels[to + x] = frame.Image.pixels[from + x];
                pictureMask_.bits[to + x] = 1;
            }
        });
    } else {
        ForEachRow(frame, width, [&](std::size_t from, std::size_t to) {
            std::copy_n(&frame.Image.pixels[from], frame.Width, &picture_.pixels[to]);
            if (masked) std::fill_n(&pictureMask_.bits[to], frame.Width, std::uint8_t{1});
        });
    }
}

// Disposal 2 refills the frame's area as StartPicture fills it and clears the mask there; disposal
// 3 restores the saved area; any other value leaves the frame so the next one composes over it.
void TGIFImage::DisposeFrame(int n) {
    if (countOnly_ || FrameCount() == 0) return;
    paintedStale_ = true;
    const TFrame& frame = Frame(n);
    const bool masked = Transparent();
    const int width = picture_.width;
    if (frame.Disposal == 2) {
        ForEachRow(frame, width, [&](std::size_t, std::size_t to) {
            std::fill_n(&picture_.pixels[to], frame.Width, 0xFF000000u);
            if (masked) std::fill_n(&pictureMask_.bits[to], frame.Width, std::uint8_t{0});
        });
    } else if (frame.Disposal == 3) {
        const Saved& saved = saved_[static_cast<std::size_t>(n - 1)];
        if (saved.picture.width != frame.Width) return;  // never composed
        ForEachRow(frame, width, [&](std::size_t from, std::size_t to) {
            std::copy_n(&saved.picture.pixels[from], frame.Width, &picture_.pixels[to]);
            if (masked) std::copy_n(&saved.mask.bits[from], frame.Width, &pictureMask_.bits[to]);
        });
    }
}

// Leaves the current frame and composes frame n; coming back to frame 1 starts from a clear
// picture, so nothing of the last play stays behind.
void TGIFImage::ShowFrame(int n) {
    // Disposal must run before current_ changes, because it reads the leaving frame's own saved
    // area.
    DisposeFrame(current_);
    if (n == 1 && current_ != 1) StartPicture();
    current_ = n;
    ComposeFrame();
}

// With Delay 10 and speed 200: MulDiv(10, 100, 200) = 5; a zero delay, or -1 from a zero speed,
// becomes 1, so the interval is never 0.
int TGIFImage::IntervalOf(int n) const {
    const int delay = FrameCount() > 0 ? Frame(n).Delay : 0;
    return std::max(1, MulDiv(delay, 100, speed_));
}

void TGIFImage::SetAnimate(bool on) {
    if (on == animating_) return;
    animating_ = on;
    loopNumber_ = 1;
    if (on && FrameCount() > 1) {
        // The timer restarts from now; a single-frame image keeps its old interval.
        interval_ = static_cast<std::uint32_t>(IntervalOf(current_));
        lastStepTime_ = clock_();
    }
}

void TGIFImage::SetCurrentFrame(int n) {
    if (n == current_ || empty_ || countOnly_ || FrameCount() == 0) return;
    // With 5 frames, 6 wraps to 1 and 0 or -3 go to 5.
    if (n > FrameCount()) n = 1;
    if (n <= 0) n = FrameCount();
    ShowFrame(n);
}

void TGIFImage::Step(const Invalidate& invalidate) {
    if (!animating_ || empty_ || countOnly_ || FrameCount() == 0) return;
    const std::uint32_t now = clock_();
    if (now - lastStepTime_ < interval_) return;
    lastStepTime_ = now;
    // With LoopCount 2: at the end of the first play loopNumber_ goes from 1 to 2; at the end of
    // the second play 2 >= 2 stops the animation on the last frame. A LoopCount of 0 loops
    // forever.
    if (LoopCount() > 0 && current_ == FrameCount()) {
        if (loopNumber_ >= LoopCount()) {
            animating_ = false;
            return;
        }
        ++loopNumber_;
    }
    if (skipNextStep_) {
        skipNextStep_ = false;
    } else {
        // With 4 frames, 4 % 4 + 1 = 1 wraps back to the first frame; the rectangle invalidated is
        // the one from the last Draw.
        ShowFrame(current_ % FrameCount() + 1);
        if (invalidate) invalidate(lastX_, lastY_, lastWidth_, lastHeight_);
    }
    interval_ = static_cast<std::uint32_t>(IntervalOf(current_));
}

// The rectangle is recorded even when nothing is drawn, so Step still invalidates the place the
// image occupies.
void TGIFImage::Draw(Canvas& canvas, int x, int y, int width, int height) {
    lastX_ = x;
    lastY_ = y;
    lastWidth_ = width;
    lastHeight_ = height;
    if (!visible_ || empty_ || countOnly_ || FrameCount() == 0) return;
    const Rect dest{x, y, x + width, y + height};
    if (!Transparent()) {
        canvas.drawBitmap(picture_, dest);
        return;
    }
    if (paintedStale_) {
        // The painting form of this frame, made once: paints between two frames reuse it.
        painted_.width = picture_.width;
        painted_.height = picture_.height;
        painted_.pixels.resize(picture_.pixels.size());
        // Pixels outside the mask are set to 0; this copy is rebuilt only after StartPicture,
        // ComposeFrame or DisposeFrame marks it stale.
        for (std::size_t i = 0; i < picture_.pixels.size(); ++i)
            painted_.pixels[i] = pictureMask_.bits[i] ? picture_.pixels[i] : 0u;
        paintedStale_ = false;
    }
    canvas.drawBitmap(painted_, dest);
}

std::shared_ptr<const Bitmap> TGIFImage::StillBitmap() {
    if (empty_ || countOnly_ || FrameCount() == 0) return nullptr;
    // The first frame's own image, not the composed picture, copied once and cached until Clear.
    if (!stillBitmap_) stillBitmap_ = std::make_shared<const Bitmap>(Frame(1).Image);
    return stillBitmap_;
}

std::shared_ptr<const Mask> TGIFImage::StillMask() {
    if (empty_ || countOnly_ || FrameCount() == 0 || !Frame(1).Transparent) return nullptr;
    if (!stillMask_) stillMask_ = std::make_shared<const Mask>(Frame(1).ImageMask);
    return stillMask_;
}

namespace {

// Counts first, so that still files never pay for a full decode here.
template <typename Source>
std::unique_ptr<TGIFImage> CreateAnimated(bool& notAnimated, TGIFImage::Clock clock,
                                          std::size_t maxBytes, const Source& read) {
    // Null with notAnimated true means a still or unreadable file; null with notAnimated false
    // means too large or a failed full decode.
    notAnimated = true;
    auto image = std::make_unique<TGIFImage>(std::move(clock));
    if (!read(*image, GifReading::CountOnly) || image->FrameCount() <= 1) return nullptr;
    // Load's Clear keeps animating_ and visible_, so these settings survive the full reload that
    // follows.
    image->SetAnimate(false);
    image->SetVisible(false);
    notAnimated = false;
    if (image->Bytes() > maxBytes) return nullptr;
    if (read(*image, GifReading::Full)) return image;
    // A failed full decode purges unused entries of the shared bitmap list before answering null.
    Images().BitmapList.PurgeUnused();
    return nullptr;
}

}  // namespace

std::unique_ptr<TGIFImage> CreateAnimatedGifFromStream(const std::uint8_t* data, std::size_t size,
                                                       bool& notAnimated, TGIFImage::Clock clock,
                                                       std::size_t maxBytes) {
    return CreateAnimated(
        notAnimated, std::move(clock), maxBytes, [&](TGIFImage& image, GifReading reading) {
            return reading == GifReading::Full ? image.LoadFromStream(data, size)
                                               : image.CountFramesInStream(data, size);
        });
}

std::unique_ptr<TGIFImage> CreateAnimatedGifFromFile(const std::string& fileName, bool& notAnimated,
                                                     TGIFImage::Clock clock, std::size_t maxBytes) {
    return CreateAnimated(
        notAnimated, std::move(clock), maxBytes, [&](TGIFImage& image, GifReading reading) {
            return reading == GifReading::Full ? image.LoadFromFile(fileName)
                                               : image.CountFramesInFile(fileName);
        });
}

}  // namespace htmldoc
