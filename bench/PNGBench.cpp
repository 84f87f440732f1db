// The PNG writer: encoding a whole screen at scale 1 and 2 (what the snapshot mode and the
// desktop captures pay per image), and the two checksums on their own, which dominate it since
// both are computed byte by byte without tables. Goal: a scale-1 image well under the 500 ms
// between two desktop captures; in practice a few milliseconds.

#include <benchmark/benchmark.h>

#include "Draw/Screen.h"
#include "Headless/PNG.h"

namespace {

void BM_Encode(benchmark::State& state) {
    Screen screen(true);
    for (size_t i = 0; i < screen.pixels.size(); ++i)
        screen.pixels[i] = static_cast<uint8_t>((i * 7 + i / 512) % 16);
    const int64_t scale = state.range(0);
    for (auto _ : state) {
        auto bytes = PNG::encode(screen, scale);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * Screen::height * scale *
                            (1 + Screen::width * scale * 3));
}
BENCHMARK(BM_Encode)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMillisecond);

void BM_Checksum(benchmark::State& state) {
    const std::vector<uint8_t> data(525654, 0xA5);  // the image data of one scale-1 screen
    for (auto _ : state) {
        const int64_t sum = state.range(0) == 0 ? PNG::crc32(data) : PNG::adler32(data);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
    state.SetLabel(state.range(0) == 0 ? "crc32" : "adler32");
}
BENCHMARK(BM_Checksum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
