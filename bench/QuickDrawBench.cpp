// The pixel loop's hot paths. Goals: a full-screen fillRect or invertRect at or under 1 ns per
// pixel (about 175 us for the screen); copyBits of a 16 x 16 1-bit shape, the game's sprite
// draw, at or under 2 us.

#include <benchmark/benchmark.h>

#include "Draw/QuickDraw.h"

namespace {

constexpr int64_t screenPixels = Screen::width * Screen::height;

void BM_FillRectFullScreen(benchmark::State& state) {
    auto screen = std::make_shared<Screen>(true);
    QuickDraw qd(screen);
    const Pattern pat = state.range(0) == 0 ? Pattern::black : Pattern::gray;
    for (auto _ : state) {
        qd.fillRect(Screen::bounds, pat);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * screenPixels);
}
BENCHMARK(BM_FillRectFullScreen)->Arg(0)->Arg(1)->ArgName("gray")->Unit(benchmark::kMicrosecond);

void BM_PaintXorFullScreen(benchmark::State& state) {
    auto screen = std::make_shared<Screen>(true);
    QuickDraw qd(screen);
    qd.thePort->pnMode = Mode::patXor;
    qd.thePort->pnPat = Pattern::ltGray;
    for (auto _ : state) {
        qd.paintRect(Screen::bounds);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * screenPixels);
}
BENCHMARK(BM_PaintXorFullScreen)->Unit(benchmark::kMicrosecond);

void BM_InvertRectFullScreen(benchmark::State& state) {
    auto screen = std::make_shared<Screen>(true);
    QuickDraw qd(screen);
    for (auto _ : state) {
        qd.invertRect(Screen::bounds);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * screenPixels);
}
BENCHMARK(BM_InvertRectFullScreen)->Unit(benchmark::kMicrosecond);

// A 16 x 16 shape as the game stores it: 2 bytes per row after a 2-byte size header.
std::shared_ptr<BitMap> sprite() {
    std::vector<uint8_t> bytes{16, 16};
    for (int i = 0; i < 16; ++i) {
        bytes.push_back(static_cast<uint8_t>(0x3C ^ (i * 17)));
        bytes.push_back(static_cast<uint8_t>(0xC3 ^ (i * 5)));
    }
    return std::make_shared<BitMap>(bytes, 2, 2, Rect(0, 0, 16, 16));
}

// range(0): 1 paints in colour with srcOr (a colour port), 0 draws in black and white with
// srcXor.
void BM_CopyBitsSprite(benchmark::State& state) {
    const bool color = state.range(0) != 0;
    auto screen = std::make_shared<Screen>(color);
    QuickDraw qd(screen);
    const auto shape = sprite();
    const Rect srcRect(0, 0, 16, 16);
    const int64_t mode = color ? Mode::srcOr : Mode::srcXor;
    qd.thePort->fgColor = RGBColor(0xFFFF, 0, 0);
    int64_t h = 0;
    for (auto _ : state) {
        const Rect dstRect(h, 100, h + 16, 116);
        qd.copyBits(*shape, srcRect, dstRect, mode);
        h = (h + 7) % 496;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_CopyBitsSprite)->Arg(1)->Arg(0)->ArgName("color");

// A diagonal line across most of the screen with a square pen of range(0) pixels: 2 is the
// nasties' laser, 32 a wide pen such as a picture may set. Its cost should follow the pixels
// the stroke covers, not the pen's area at each of its points.
void BM_LineToDiagonal(benchmark::State& state) {
    auto screen = std::make_shared<Screen>(true);
    QuickDraw qd(screen);
    const int64_t pen = state.range(0);
    qd.thePort->pnSize = Point(pen, pen);
    qd.thePort->pnMode = Mode::patXor;
    for (auto _ : state) {
        qd.moveTo(10, 10);
        qd.lineTo(400, 300);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LineToDiagonal)->Arg(2)->Arg(32)->ArgName("pen")->Unit(benchmark::kMicrosecond);

}  // namespace
