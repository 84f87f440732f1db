#pragma once
// SoundMeasures: the figures the sound review reports and the content tests hold, measured on
// sounds as played (SoundPlayback): loudness, weight at low frequencies, likeness of two sounds,
// cleanliness, and the pitches of tone sequences. Plain functions of their arguments, no state.
//
// Loudness is the RMS level of the loudest 100 ms of a sound, in dB relative to a full-scale
// sine (a sine swinging from -1 to 1 reads 0 dB, a full-scale square +3 dB). Weighted for
// hearing, the signal first goes through the standard A-weighting curve (0 dB at 1 kHz, -19 dB
// at 100 Hz, -1 dB at 10 kHz), which counts low rumble the way ears and small speakers do.

#include <cstdint>
#include <vector>

struct SoundMeasures {
    // The length of the window loudness is measured over, in seconds.
    static constexpr double loudnessWindow = 0.1;
    // The level reported for silence, in dB.
    static constexpr double silentDb = -120;

    // RMS of the loudest `loudnessWindow` of `samples` (at `rate` Hz) in dB against a full-scale
    // sine; `weighted` applies hearingWeighted first. A sound shorter than the window is measured
    // as if silence followed it, so a short blip reads quieter than a held note of its peak.
    static double loudness(const std::vector<float>& samples, double rate, bool weighted);

    // `samples` through the A-weighting curve (0 dB at 1 kHz), applied in the frequency domain
    // with no phase shift. The weighted sound keeps the length of the sound.
    static std::vector<float> hearingWeighted(const std::vector<float>& samples, double rate);

    // The share (0 to 1) of the energy of `samples` at frequencies below `hz`; 0 for silence.
    static double shareBelow(const std::vector<float>& samples, double rate, double hz);

    // The largest magnitude of any sample (1 is full scale).
    static double peak(const std::vector<float>& samples);

    // The mean of the samples: a steady offset from silence, as a share of full scale.
    static double dcOffset(const std::vector<float>& samples);

    // How alike two sounds are, -1 to 1: the correlation of their sonograms, each the level in
    // dB (floored 70 dB below full scale) of every third-octave band from 50 Hz to 16 kHz in
    // every 20 ms, the shorter sound followed by silence. Two sounds that rise and fall alike in
    // the same bands score near 1, however their loudness differs.
    static double likeness(const std::vector<float>& a, const std::vector<float>& b, double rate);

    // The power of each frequency bin of `count` samples zero-padded to `size` (a power of two):
    // size / 2 + 1 values, bin k at k * rate / size hertz.
    static std::vector<double> powerSpectrum(const float* samples, int64_t count, int64_t size);

    // The pitches of a tone sequence's audible tones (amplitude above 0), in hertz, in order.
    static std::vector<double> tonePitches(const std::vector<uint8_t>& sond);
};
