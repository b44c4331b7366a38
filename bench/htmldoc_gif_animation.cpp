// Composing animation frames: 100 steps of a 400 x 300 animation whose transparent frames
// cover part of the picture with each disposal method, and the picture with alpha drawn after
// every step (as the canvas draws it).
#include <benchmark/benchmark.h>

#include "htmldoc/gif_animation.h"
#include "htmldoc/image_loading.h"
#include "tests/htmldoc/gif_builder.h"

namespace {

std::vector<std::uint8_t> AnimationGif() {
    gif_test::GifSpec desc;
    desc.width = 400;
    desc.height = 300;
    desc.loopCount = 0;
    for (int i = 0; i < 10; ++i) {
        gif_test::FrameSpec frame = gif_test::Solid(i * 20, i * 10, 200, 150, 0);
        for (std::size_t p = 0; p < frame.pixels.size(); ++p)
            frame.pixels[p] = static_cast<std::uint8_t>((p / 3 + i) % 4);
        frame.control = true;
        frame.transparent = true;
        frame.disposal = i % 4;
        frame.delay = 1;
        desc.frames.push_back(frame);
    }
    return gif_test::BuildGif(desc);
}

void BM_ComposeFrames(benchmark::State& state) {
    const auto bytes = AnimationGif();
    htmldoc::TGIFImage image([] { return 0u; });
    image.LoadFromStream(bytes.data(), bytes.size());
    image.SetVisible(true);
    for (auto _ : state) {
        for (int step = 0; step < 100; ++step) {
            image.SetCurrentFrame(image.CurrentFrame() % image.FrameCount() + 1);
            const htmldoc::Bitmap drawn =
                htmldoc::CombineWithMask(image.Picture(), image.PictureMask());
            benchmark::DoNotOptimize(drawn.pixels.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ComposeFrames)->Unit(benchmark::kMillisecond);

}  // namespace
