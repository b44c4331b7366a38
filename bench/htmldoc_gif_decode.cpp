// Decoding a 1000 x 1000 GIF of 256 colours: the decoder's speed in pixels per second, and that
// it stays linear in the picture size.
#include <benchmark/benchmark.h>

#include <random>

#include "htmldoc/gif_decoder.h"
#include "tests/htmldoc/gif_builder.h"

namespace {

// Noise in short runs, so the code table fills and restarts as in real photographs.
std::vector<std::uint8_t> PictureGif(int side) {
    gif_test::GifSpec desc;
    desc.width = desc.height = side;
    desc.globalBits = 8;
    desc.globalColors.resize(256);
    for (int i = 0; i < 256; ++i)
        desc.globalColors[i] = static_cast<std::uint32_t>(i * 0x010101);
    gif_test::FrameSpec frame = gif_test::Solid(0, 0, side, side, 0);
    std::mt19937 random(1);
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
        std::fill_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                    std::min<std::size_t>(4, frame.pixels.size() - i),
                    static_cast<std::uint8_t>(random()));
    desc.frames = {frame};
    return gif_test::BuildGif(desc);
}

void BM_DecodeGif(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const auto bytes = PictureGif(side);
    for (auto _ : state) {
        htmldoc::GifFile file;
        htmldoc::ReadGif(bytes.data(), bytes.size(), htmldoc::GifReading::Full, file);
        benchmark::DoNotOptimize(file.Frames.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(side) * side);
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeGif)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
