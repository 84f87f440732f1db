#include "Sound/SquareWaveSynth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "Bytes.h"

SquareWaveSynth::SquareWaveSynth() = default;

std::vector<SquareWaveSynth::Tone> SquareWaveSynth::parseTones(const std::vector<uint8_t>& data) {
    std::vector<Tone> result;
    // The mode word at offset 0 is skipped; a tone needs all of its six bytes.
    const auto size = static_cast<int64_t>(data.size());
    for (int64_t at = 2; at + 6 <= size; at += 6) {
        const int64_t count = bigU16(data, at);
        if (count == 0) break;
        // Loudness past 255 would swing the output far beyond full scale; the stored sequences
        // never go above 255, so anything larger is taken as full loudness.
        result.push_back(
            Tone{count, std::min<int64_t>(bigU16(data, at + 2), 255), bigU16(data, at + 4)});
    }
    return result;
}

int64_t SquareWaveSynth::start(const std::vector<uint8_t>& data) {
    std::vector<Tone> parsed = parseTones(data);
    std::lock_guard<std::mutex> guard(lock);
    // The previous sequence ends up in `parsed` and is freed after the lock is released.
    std::swap(tones, parsed);
    current = 0;
    samplesLeft = tones.empty() ? 0 : toneSamples(tones.front().duration);
    phase = 0;
    generation += 1;
    return generation;
}

bool SquareWaveSynth::playing() {
    std::lock_guard<std::mutex> guard(lock);
    return current < static_cast<int64_t>(tones.size());
}

void SquareWaveSynth::mix(float* buffer, int64_t count, double sampleRate, float gain) {
    assert((count <= 0 || buffer != nullptr) &&
           "SquareWaveSynth::mix given no buffer for its samples");
    // Source samples per output sample; a rate that is not positive and finite, or so small that
    // the step overflows, would drive the phase to infinity and on to NaN.
    const double step = sourceRate / sampleRate;
    const bool usableRate = step > 0 && std::isfinite(step);
    assert(usableRate && "SquareWaveSynth::mix needs a positive output rate");
    if (count <= 0 || !usableRate) return;

    std::lock_guard<std::mutex> guard(lock);
    assert(current >= 0 && "SquareWaveSynth::current was set below 0");
    const int64_t toneCount = static_cast<int64_t>(tones.size());

    // The phase increment and the output level depend only on the tone, so they are worked out
    // once per tone rather than once per sample, with the same arithmetic.
    int64_t prepared = -1;
    double increment = 0;
    float level = 0;
    for (int64_t i = 0; i < count && current >= 0 && current < toneCount; ++i) {
        if (current != prepared) {
            const Tone& tone = tones[static_cast<size_t>(current)];
            assert(tone.count > 0 && "SquareWaveSynth::tones holds a tone with period count 0");
            increment = clock / static_cast<double>(tone.count) / sampleRate;
            level = static_cast<float>(tone.amplitude) / 255.0f * 0.5f * gain;
            prepared = current;
        }
        phase += increment;
        if (phase >= 1) phase -= std::floor(phase);
        buffer[i] += phase < 0.5 ? level : -level;

        samplesLeft -= step;
        if (samplesLeft <= 0) {
            // The overshoot carries into the next tone, so tone lengths do not drift.
            current += 1;
            if (current < toneCount)
                samplesLeft += toneSamples(tones[static_cast<size_t>(current)].duration);
        }
    }
}
