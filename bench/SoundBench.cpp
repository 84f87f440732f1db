// One audio buffer as the host's output pulls it: the mixer writes 512 samples at 44,100 Hz with
// a sound on each of its four channels, and the synthesiser adds a running tone sequence.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Sound/SoundKit.h"
#include "Sound/SquareWaveSynth.h"

namespace {

// Four endless sounds of different lengths and contents, one per channel.
void fillChannels(SoundKit& kit) {
    kit.sndInit();
    kit.sndMode(4);
    for (int64_t id = 1; id <= 4; ++id) {
        std::vector<uint8_t> samples(static_cast<size_t>(SoundKit::frameLength * (20 + id)));
        for (size_t s = 0; s < samples.size(); ++s)
            samples[s] = static_cast<uint8_t>((s * static_cast<size_t>(id * 37)) & 0xFF);
        kit.cache[id] =
            std::make_shared<const SoundKit::Sound>(SoundKit::Sound{100 * id, -1, samples});
        kit.sndPlay(id);
    }
}

// A long sequence of short tones, so tone changes happen inside the measured buffers.
std::vector<uint8_t> longSequence() {
    std::vector<uint8_t> bytes{0xFF, 0xFF};
    for (int64_t k = 0; k < 10000; ++k) {
        const int64_t count = 300 + (k * 97) % 3000;
        for (const int64_t word : {count, int64_t{255}, int64_t{1}}) {
            bytes.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
            bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        }
    }
    return bytes;
}

void BM_RenderAndMix512(benchmark::State& state) {
    SoundKit kit;
    fillChannels(kit);
    SquareWaveSynth synth;
    const std::vector<uint8_t> sequence = longSequence();
    synth.start(sequence);
    std::vector<float> buffer(512);
    for (auto _ : state) {
        kit.render(buffer.data(), 512, 44100.0, 0.7f);
        synth.mix(buffer.data(), 512, 44100.0, 0.7f);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        if (!synth.playing()) {
            state.PauseTiming();
            synth.start(sequence);
            state.ResumeTiming();
        }
    }
    if (!kit.busy()) state.SkipWithError("the channels fell silent");
}
BENCHMARK(BM_RenderAndMix512);

void BM_Render512(benchmark::State& state) {
    SoundKit kit;
    fillChannels(kit);
    std::vector<float> buffer(512);
    for (auto _ : state) {
        kit.render(buffer.data(), 512, 44100.0, 0.7f);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Render512);

void BM_Mix512(benchmark::State& state) {
    SquareWaveSynth synth;
    const std::vector<uint8_t> sequence = longSequence();
    synth.start(sequence);
    std::vector<float> buffer(512);
    for (auto _ : state) {
        synth.mix(buffer.data(), 512, 44100.0, 0.7f);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        if (!synth.playing()) {
            state.PauseTiming();
            synth.start(sequence);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Mix512);

}  // namespace
