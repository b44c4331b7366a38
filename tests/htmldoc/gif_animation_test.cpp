/*
 * Checks how TGIFImage plays GIFs produced by the builder header. It covers composing frames under
 * each disposal mode, transparency masks, stepping by frame delays, loop counts, frame wrapping,
 * copies, count-only loads and truncated files. Each image takes its time from a FakeClock. A test
 * moves now forward and calls Step the way a document timer would, so every frame change lands at
 * a known millisecond.
 */
#include "htmldoc/gif_animation.h"

#include <gtest/gtest.h>

#include "htmldoc/fake_canvas.h"
#include "htmldoc/image_loading.h"
#include "tests/htmldoc/gif_builder.h"

namespace htmldoc {
namespace {

using namespace gif_test;

// The returned Clock captures this, so the FakeClock must outlive any image built with it. Every
// test declares it before the image.
struct FakeClock {
    std::uint32_t now = 0;
    TGIFImage::Clock clock() {
        return [this] { return now; };
    }
};

std::unique_ptr<TGIFImage> Load(const std::vector<std::uint8_t>& bytes, FakeClock& time) {
    auto image = std::make_unique<TGIFImage>(time.clock());
    // On a failed load the decoder's Error text is reported, but the image is still returned.
    EXPECT_TRUE(image->LoadFromStream(bytes.data(), bytes.size())) << image->Error();
    return image;
}

// Setting control makes the builder write a graphic control block. The delay is in hundredths of a
// second, and disposal is the mode the frame applies once it is left.
FrameSpec Timed(FrameSpec frame, int delay, int disposal = 0) {
    frame.control = true;
    frame.delay = delay;
    frame.disposal = disposal;
    return frame;
}

// Two one-pixel frames, red then green, with the given delays (hundredths of a second).
std::vector<std::uint8_t> RedGreen(int loopCount, int delay1, int delay2) {
    // A loopCount of -1 leaves out the looping block. Indices 1 and 2 are Red and Green in the
    // builder's default global table.
    GifSpec desc;
    desc.loopCount = loopCount;
    desc.frames = {Timed(Solid(0, 0, 1, 1, 1), delay1), Timed(Solid(0, 0, 1, 1, 2), delay2)};
    return BuildGif(desc);
}

// Screen 3 x 1: frame 1 red everywhere, frame 2 green at x = 1 with the disposal under test,
// frame 3 blue at x = 2.
struct DisposalCase {
    int disposal;
    // The composed pixels once frame 3 is shown.
    std::vector<std::uint32_t> afterThird;
    // One entry per pixel: 1 means visible and 0 hidden.
    std::vector<std::uint8_t> maskAfterThird;
};

class GifDisposal : public testing::TestWithParam<DisposalCase> {};

// Disposals 0 and 1 keep frame 2's green at x = 1. Disposal 2 clears it to black and hides it in
// the mask. Disposal 3 restores the red that frame 1 left there. The mask exists because frame 3
// declares a transparent index.
TEST_P(GifDisposal, ComposesPixelByPixel) {
    const DisposalCase& c = GetParam();
    GifSpec desc;
    desc.width = 3;
    FrameSpec third = Timed(Solid(2, 0, 1, 1, 3), 1);
    third.transparent = true;  // index 0 is transparent, so the file has a mask
    desc.frames = {Timed(Solid(0, 0, 3, 1, 1), 1), Timed(Solid(1, 0, 1, 1, 2), 1, c.disposal),
                   third};
    FakeClock time;
    auto image = Load(BuildGif(desc), time);
    EXPECT_EQ(image->Picture().pixels, (std::vector<std::uint32_t>{Red, Red, Red}));
    image->SetCurrentFrame(2);
    EXPECT_EQ(image->Picture().pixels, (std::vector<std::uint32_t>{Red, Green, Red}));
    image->SetCurrentFrame(3);
    EXPECT_EQ(image->Picture().pixels, c.afterThird);
    ASSERT_NE(image->PictureMask(), nullptr);
    EXPECT_EQ(image->PictureMask()->bits, c.maskAfterThird);
}

INSTANTIATE_TEST_SUITE_P(Cases, GifDisposal,
                         testing::Values(DisposalCase{0, {Red, Green, Blue}, {1, 1, 1}},
                                         DisposalCase{1, {Red, Green, Blue}, {1, 1, 1}},
                                         DisposalCase{2, {Red, Black, Blue}, {1, 0, 1}},
                                         DisposalCase{3, {Red, Red, Blue}, {1, 1, 1}}));

TEST(GifAnimation, TransparentPixelsLeaveWhatLiesBeneath) {
    GifSpec desc;
    desc.width = 3;
    // Index 0 at x = 1 is transparent, so the red from frame 1 shows through there, while x = 2
    // gets blue.
    FrameSpec second = Timed(Solid(0, 0, 3, 1, 0), 1);
    second.pixels = {2, 0, 3};
    second.transparent = true;
    desc.frames = {Timed(Solid(0, 0, 2, 1, 1), 1), second};
    FakeClock time;
    auto image = Load(BuildGif(desc), time);
    // Frame 1 leaves x = 2 uncovered: transparent in the picture drawn.
    auto drawn = [&] { return CombineWithMask(image->Picture(), image->PictureMask()).pixels; };
    // Frame 1 covers x = 0..1 only, so CombineWithMask turns the hidden x = 2 into 0.
    EXPECT_EQ(drawn(), (std::vector<std::uint32_t>{Red, Red, 0u}));
    image->SetCurrentFrame(2);
    EXPECT_EQ(image->Picture().pixels, (std::vector<std::uint32_t>{Green, Red, Blue}));
    EXPECT_EQ(drawn(), (std::vector<std::uint32_t>{Green, Red, Blue}));

    // The canvas is given the picture with the hidden pixels made transparent, so it needs no
    // mask (and no copy through it) at each paint.
    struct PictureCanvas : FakeCanvas {
        std::vector<std::vector<std::uint32_t>> drawn;
        void drawBitmap(const Bitmap& picture, const Rect& dest, const Mask* mask) override {
            drawn.push_back(picture.pixels);
            FakeCanvas::drawBitmap(picture, dest, mask);
        }
    } canvas;
    // Draw's x, y, w, h of 10, 20, 30, 10 give the destination (10,20)-(40,30), which is x + w and
    // y + h.
    image->Draw(canvas, 10, 20, 30, 10);
    image->SetCurrentFrame(1);
    image->Draw(canvas, 10, 20, 30, 10);
    EXPECT_EQ(canvas.recordLines(), std::vector<std::string>(2, "bitmap 3x1 to (10,20)-(40,30)"));
    EXPECT_EQ(canvas.drawn,
              (std::vector<std::vector<std::uint32_t>>{{Green, Red, Blue}, {Red, Red, 0u}}));
}

// Delays of 10 and 50 hundredths: frame 1 shows for 200 ms after the start (the first step only
// ends the start), then frame 2 for 500 ms and frame 1 for 100 ms in turn.
TEST(GifAnimation, StepsByTheFrameDelays) {
    FakeClock time;
    time.now = 1000;
    auto image = Load(RedGreen(0, 10, 50), time);
    FakeCanvas canvas;
    // This draw sets the rectangle 5, 6, 7, 8 that each invalidation below must report.
    image->Draw(canvas, 5, 6, 7, 8);
    image->SetAnimate(true);
    std::vector<std::pair<int, std::uint32_t>> changes;  // time, frame
    int invalidations = 0;
    auto invalidate = [&](int x, int y, int w, int h) {
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({5, 6, 7, 8}));
        ++invalidations;
    };
    int shown = image->CurrentFrame();
    // Ticks every 50 ms from 1000 to 2700. The delays give 100 ms and 500 ms, so the changes fall
    // at +200, +700, +800, +1300 and +1400. The next change would fall at +1900, past the last
    // tick. Each change invalidates once, which gives 5.
    for (time.now = 1000; time.now <= 2700; time.now += 50) {  // the document's 50 ms timer
        image->Step(invalidate);
        if (image->CurrentFrame() != shown) {
            shown = image->CurrentFrame();
            changes.emplace_back(time.now - 1000, shown);
        }
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, std::uint32_t>>{
                           {200, 2}, {700, 1}, {800, 2}, {1300, 1}, {1400, 2}}));
    EXPECT_EQ(invalidations, 5);
}

TEST(GifAnimation, ADelayOfZeroStepsOnEveryTick) {
    FakeClock time;
    auto image = Load(RedGreen(0, 0, 0), time);
    image->SetAnimate(true);
    std::vector<int> frames;
    for (int tick = 0; tick < 5; ++tick) {
        time.now += 50;
        image->Step({});
        frames.push_back(image->CurrentFrame());
    }
    // The first tick only ends the start. With zero delays, every later tick moves on one frame.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 1, 2, 1}));
}

// The loop count is the number of plays: the animation stops on the last frame.
TEST(GifAnimation, PlaysAsOftenAsTheLoopCountSays) {
    // A loop count of -1 has no looping block and plays once. A count of n plays n times. toLast
    // counts each arrival at frame 2, and the animation stops there.
    for (int loops : {-1, 1, 3}) {
        FakeClock time;
        auto image = Load(RedGreen(loops, 10, 10), time);
        image->SetAnimate(true);
        int toLast = 0;
        // The 100-tick cap keeps the loop finite if Animating never turns false.
        for (int tick = 0; tick < 100 && image->Animating(); ++tick) {
            time.now += 100;
            const int before = image->CurrentFrame();
            image->Step({});
            if (before != 2 && image->CurrentFrame() == 2) ++toLast;
        }
        EXPECT_FALSE(image->Animating()) << loops;
        EXPECT_EQ(image->CurrentFrame(), 2) << loops;
        EXPECT_EQ(toLast, loops < 0 ? 1 : loops) << loops;
    }

    FakeClock time;
    auto image = Load(RedGreen(0, 10, 10), time);
    image->SetAnimate(true);
    // A loop count of 0 keeps the animation running after 1000 ticks.
    for (int tick = 0; tick < 1000; ++tick) {
        time.now += 100;
        image->Step({});
    }
    EXPECT_TRUE(image->Animating());
}

// Frame 2 (left in place) covers x = 1; coming back to frame 1, which covers only x = 0,
// starts from a clear picture, by the loop and by a restart alike.
TEST(GifAnimation, RestartingClearsThePicture) {
    GifSpec desc;
    desc.width = 2;
    desc.loopCount = 0;
    desc.frames = {Timed(Solid(0, 0, 1, 1, 1), 10, 1), Timed(Solid(1, 0, 1, 1, 2), 10, 1)};
    FakeClock time;
    auto image = Load(BuildGif(desc), time);
    image->SetCurrentFrame(2);
    EXPECT_EQ(image->Picture().pixels, (std::vector<std::uint32_t>{Red, Green}));
    image->SetCurrentFrame(1);
    EXPECT_EQ(image->Picture().pixels, (std::vector<std::uint32_t>{Red, Black}));

    image->SetAnimate(true);
    // With 100 ms delays, tick 1 ends the start, tick 2 shows frame 2 and tick 3 loops back to
    // frame 1. That should clear x = 1 just as SetCurrentFrame(1) did.
    for (int tick = 0; tick < 3; ++tick) {
        time.now += 100;
        image->Step({});
    }
    EXPECT_EQ(image->CurrentFrame(), 1);
    EXPECT_EQ(image->Picture().pixels, (std::vector<std::uint32_t>{Red, Black}));
}

TEST(GifAnimation, SetCurrentFrameWrapsOutOfRangeNumbers) {
    GifSpec desc;
    desc.frames = {Solid(0, 0, 1, 1, 1), Solid(0, 0, 1, 1, 2), Solid(0, 0, 1, 1, 3)};
    FakeClock time;
    auto image = Load(BuildGif(desc), time);
    // With three frames, 9 gives frame 1 and 0 gives frame 3. The blue picture confirms frame 3
    // was composed.
    image->SetCurrentFrame(9);
    EXPECT_EQ(image->CurrentFrame(), 1);
    image->SetCurrentFrame(0);
    EXPECT_EQ(image->CurrentFrame(), 3);
    EXPECT_EQ(image->Picture().pixels, std::vector<std::uint32_t>{Blue});
}

TEST(GifAnimation, LoadersTakeOnlyAnimatedFiles) {
    GifSpec desc;
    desc.frames = {Solid(0, 0, 1, 1, 1)};
    auto still = BuildGif(desc);
    bool notAnimated = false;
    // A single-frame file yields no image and sets notAnimated. So does a file that fails to
    // parse.
    EXPECT_EQ(CreateAnimatedGifFromStream(still.data(), still.size(), notAnimated), nullptr);
    EXPECT_TRUE(notAnimated);

    const std::string garbage = "GIF89a garbage";
    EXPECT_EQ(CreateAnimatedGifFromStream(reinterpret_cast<const std::uint8_t*>(garbage.data()),
                                          garbage.size(), notAnimated),
              nullptr);
    EXPECT_TRUE(notAnimated);

    desc.frames.push_back(Solid(0, 0, 1, 1, 2));
    auto animated = BuildGif(desc);
    auto image = CreateAnimatedGifFromStream(animated.data(), animated.size(), notAnimated);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(notAnimated);
    // A two-frame image is returned neither animating nor visible, and Draw paints nothing until
    // SetVisible(true). Without a transparent index it is drawn unmasked, StillBitmap equals frame
    // 1 and StillMask is null.
    EXPECT_FALSE(image->Animating());
    EXPECT_FALSE(image->Visible());
    FakeCanvas canvas;
    image->Draw(canvas, 0, 0, 1, 1);
    EXPECT_TRUE(canvas.records().empty());  // not visible yet
    image->SetVisible(true);
    image->Draw(canvas, 0, 0, 1, 1);
    ASSERT_EQ(canvas.records().size(), 1u);
    EXPECT_FALSE(canvas.records()[0].masked);
    EXPECT_EQ(image->Picture().pixels, std::vector<std::uint32_t>{Red});
    EXPECT_EQ(image->StillBitmap()->pixels, image->Frame(1).Image.pixels);
    EXPECT_EQ(image->StillMask(), nullptr);
}

TEST(GifAnimation, ACopyHasItsOwnPictureAndOutlivesTheOriginal) {
    GifSpec desc;
    desc.frames = {Solid(0, 0, 1, 1, 1), Solid(0, 0, 1, 1, 2)};
    FakeClock time;
    auto original = Load(BuildGif(desc), time);
    original->SetCurrentFrame(2);
    // The copy starts at frame 1, not the original's frame 2. It keeps working after the original
    // is destroyed.
    auto copy = original->CreateCopy();
    original.reset();
    EXPECT_EQ(copy->CurrentFrame(), 1);
    EXPECT_EQ(copy->Picture().pixels, std::vector<std::uint32_t>{Red});
    copy->SetCurrentFrame(2);
    EXPECT_EQ(copy->Picture().pixels, std::vector<std::uint32_t>{Green});
}

TEST(GifAnimation, CountingMakesNoPictures) {
    GifSpec desc;
    desc.frames = {Solid(0, 0, 2, 2, 1), Solid(0, 0, 1, 1, 2)};
    const auto bytes = BuildGif(desc);
    TGIFImage image;
    // Counting sets FrameCount but builds no pictures. Draw then paints nothing, StillBitmap is
    // null and Step has nothing to do.
    ASSERT_TRUE(image.CountFramesInStream(bytes.data(), bytes.size()));
    EXPECT_EQ(image.FrameCount(), 2);
    EXPECT_TRUE(image.Picture().pixels.empty());
    FakeCanvas canvas;
    image.Draw(canvas, 0, 0, 2, 2);
    EXPECT_TRUE(canvas.records().empty());
    EXPECT_EQ(image.StillBitmap(), nullptr);
    image.SetAnimate(true);
    image.Step({});  // nothing to step
}

TEST(GifAnimation, EveryTruncationLoadsSafely) {
    GifSpec desc;
    desc.width = 3;
    desc.height = 2;
    FrameSpec second = Timed(Solid(1, 1, 2, 1, 2), 3, 3);
    second.transparent = true;
    desc.frames = {Timed(Solid(0, 0, 3, 2, 1), 2, 2), second};
    const auto bytes = BuildGif(desc);
    FakeClock time;
    FakeCanvas canvas;
    // Tries every prefix length from 0 to the whole file. Prefixes that give no image are skipped.
    // The rest are stepped and drawn through both disposal modes, and the test passes if none of
    // this faults.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        bool notAnimated = true;
        auto image = CreateAnimatedGifFromStream(bytes.data(), n, notAnimated, time.clock());
        if (!image) continue;
        image->SetVisible(true);
        image->SetAnimate(true);
        for (int tick = 0; tick < 6; ++tick) {
            time.now += 50;
            image->Step({});
            image->Draw(canvas, 0, 0, 3, 2);
        }
    }
}

}  // namespace
}  // namespace htmldoc
