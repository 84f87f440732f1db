// The RGBA export the desktop view and the PNG writer call once per changed frame. Goal: at or
// under 0.5 ms per call for the whole 512 x 342 screen.

#include <benchmark/benchmark.h>

#include "Draw/Screen.h"

namespace {

void fillWithAllIndexes(Screen& screen) {
    const size_t colours = screen.clut.size();
    for (size_t i = 0; i < screen.pixels.size(); ++i)
        screen.pixels[i] = static_cast<uint8_t>((i * 7 + i / 512) % colours);
}

void BM_RgbaNewVector(benchmark::State& state) {
    Screen screen(state.range(0) != 0);
    fillWithAllIndexes(screen);
    for (auto _ : state) {
        auto out = screen.rgba();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * Screen::width * Screen::height);
}
BENCHMARK(BM_RgbaNewVector)->Arg(1)->Arg(0)->ArgName("color")->Unit(benchmark::kMicrosecond);

void BM_RgbaIntoBuffer(benchmark::State& state) {
    Screen screen(true);
    fillWithAllIndexes(screen);
    std::vector<uint32_t> buffer(static_cast<size_t>(Screen::width * Screen::height));
    for (auto _ : state) {
        screen.rgba(buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Screen::width * Screen::height);
}
BENCHMARK(BM_RgbaIntoBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
