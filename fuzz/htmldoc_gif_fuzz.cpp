// Feeds arbitrary bytes to the GIF reader, the animation (loaded, stepped and drawn) and the
// transparency finders; none of them may read out of bounds or crash. Before fuzzing, every
// prefix of a valid animated file goes through the same checks.
#include <cstddef>
#include <cstdint>

#include "htmldoc/fake_canvas.h"
#include "htmldoc/gif_animation.h"
#include "htmldoc/gif_decoder.h"
#include "htmldoc/image_loading.h"
#include "tests/htmldoc/gif_builder.h"

namespace {

void Check(const std::uint8_t* data, std::size_t size);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const auto file = gif_test::TwoFrameFile();
    for (std::size_t n = 0; n <= file.size(); ++n) {
        // A copy of exactly n bytes, so reading past the prefix is caught.
        const std::vector<std::uint8_t> prefix(file.begin(), file.begin() + static_cast<long>(n));
        Check(prefix.data(), prefix.size());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(data, size);
    return 0;
}

namespace {

void Check(const std::uint8_t* data, std::size_t size) {
    htmldoc::GifFile file;
    htmldoc::ReadGif(data, size, htmldoc::GifReading::CountOnly, file);
    // Huge pictures are legal up to the decoder's limits but only slow the search down.
    if (static_cast<long long>(file.Width) * file.Height > 1024 * 1024) return;
    htmldoc::Bitmap still;
    htmldoc::DecodeStillGif(data, size, still);
    htmldoc::GifTransparentColor(data, size);
    htmldoc::PngTransparentColor(data, size);

    std::uint32_t now = 0;
    bool notAnimated = true;
    auto image =
        htmldoc::CreateAnimatedGifFromStream(data, size, notAnimated, [&now] { return now; });
    if (image) {
        htmldoc::FakeCanvas canvas;
        image->SetVisible(true);
        image->SetAnimate(true);
        for (int tick = 0; tick < 8; ++tick) {
            now += 500;
            image->Step({});
            image->Draw(canvas, 0, 0, image->Width(), image->Height());
            htmldoc::CombineWithMask(image->Picture(), image->PictureMask());
        }
        image->SetCurrentFrame(0);
        auto copy = image->CreateCopy();
        copy->StillBitmap();
        copy->StillMask();
    }
}

}  // namespace
