// Feeds arbitrary bytes to the GIF reader, the animation (loaded, stepped and drawn) and the
// transparency finders; none of them may read out of bounds or crash.
#include <cstddef>
#include <cstdint>

#include "htmldoc/fake_canvas.h"
#include "htmldoc/gif_animation.h"
#include "htmldoc/gif_decoder.h"
#include "htmldoc/image_loading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    htmldoc::GifFile file;
    htmldoc::ReadGif(data, size, htmldoc::GifReading::CountOnly, file);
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
    return 0;
}
