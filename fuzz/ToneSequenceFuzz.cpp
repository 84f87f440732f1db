// Fuzzes the reading of tone sequences ("SOND" resources) and their playback through the
// square-wave synthesiser. Input: two control bytes (output rate, gain), then the sequence. The
// sequence is started and mixed into a buffer of a few thousand samples with guard samples on
// both sides. Whatever it holds: every tone read has a period count above 0 and a loudness
// within 255, no more tones are read than the bytes hold, the synthesiser's position stays
// inside the sequence, and the buffer holds finite samples within half the gain, with nothing
// written outside it.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Sound/SquareWaveSynth.h"

namespace {

constexpr std::array<double, 6> kRates = {8000, 11025, 22050, 22254.54, 44100, 48000};
constexpr int64_t kChunk = 256;  // samples per mix call, as an audio callback asks
constexpr int64_t kChunks = 8;   // bounds the work of one input
constexpr size_t kGuard = 16;    // guard samples on each side of the buffer
constexpr float kSentinel = -7.25f;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const double rate = kRates[data[0] % kRates.size()];
    const float gain = static_cast<float>(data[1]) / 255.0f;
    const std::vector<uint8_t> sequence(data + 2, data + size);

    const std::vector<SquareWaveSynth::Tone> tones = SquareWaveSynth::parseTones(sequence);
    if (sequence.size() < 2 ? !tones.empty() : tones.size() > (sequence.size() - 2) / 6) abort();
    for (const SquareWaveSynth::Tone& tone : tones) {
        if (tone.count < 1 || tone.count > 0xFFFF) abort();
        if (tone.amplitude < 0 || tone.amplitude > 255) abort();
        if (tone.duration < 0 || tone.duration > 0xFFFF) abort();
    }

    SquareWaveSynth synth;
    if (synth.start(sequence) != 1) abort();
    if (synth.tones.size() != tones.size() || synth.playing() != !tones.empty()) abort();

    // Mixing adds to what the buffer holds: it starts silent, as after the sampled-sound mixer.
    std::vector<float> buffer(kChunk + 2 * kGuard);
    for (int64_t chunk = 0; chunk < kChunks && synth.playing(); ++chunk) {
        std::fill(buffer.begin(), buffer.end(), kSentinel);
        std::fill(buffer.begin() + kGuard, buffer.end() - kGuard, 0.0f);
        synth.mix(buffer.data() + kGuard, kChunk, rate, gain);
        for (size_t i = 0; i < buffer.size(); ++i) {
            const bool inside = i >= kGuard && i < kGuard + kChunk;
            if (!inside && std::memcmp(&buffer[i], &kSentinel, sizeof(float)) != 0) abort();
            if (inside && !(std::fabs(buffer[i]) <= 0.5f * gain)) abort();
        }
        if (synth.current < 0 || synth.current > static_cast<int64_t>(synth.tones.size())) abort();
        if (!(synth.phase >= 0 && synth.phase < 1)) abort();
    }
    return 0;
}
