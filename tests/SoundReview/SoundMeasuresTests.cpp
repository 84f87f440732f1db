// The sound review's measures on signals whose figures are known: sines and squares of given
// level and pitch, tone sequences of given counts.

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "SoundMeasures.h"

namespace {

constexpr double kRate = 44100;

// Length is seconds × 44100 rounded, so 0.5 s gives 22050 samples; phase offsets where the wave
// starts.
std::vector<float> sine(double hz, double amplitude, double seconds, double phase = 0) {
    std::vector<float> out(static_cast<size_t>(std::lround(seconds * kRate)));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<float>(
            amplitude *
            std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate + phase));
    }
    return out;
}

// Takes the sign of a unit sine, so the wave is +amplitude from sample 0, where the sine is 0,
// through each upper half cycle.
std::vector<float> square(double hz, double amplitude, double seconds) {
    std::vector<float> out = sine(hz, 1, seconds);
    for (float& v : out) v = static_cast<float>(v >= 0 ? amplitude : -amplitude);
    return out;
}

std::vector<float> joined(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The result keeps a's length; samples past the end of b are left as in a.
std::vector<float> sum(std::vector<float> a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] += b[i];
    return a;
}

// A glide from `from` to `to` hertz, its phase summed sample by sample.
std::vector<float> sweep(double from, double to, double seconds) {
    // The frequency moves linearly with the sample index and the phase is summed step by step, so
    // the 0.5-amplitude wave never jumps as its pitch changes.
    std::vector<float> out(static_cast<size_t>(std::lround(seconds * kRate)));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double hz =
            from + (to - from) * static_cast<double>(i) / static_cast<double>(out.size());
        phase += 2 * std::numbers::pi * hz / kRate;
        out[i] = static_cast<float>(0.5 * std::sin(phase));
    }
    return out;
}

}  // namespace

TEST(SoundMeasures, LoudnessReadsTheLoudestTenthOfASecondAgainstAFullScaleSine) {
    struct Case {
        const char* what;
        std::vector<float> samples;
        bool weighted;
        double db;
    };
    // Levels are in dB against a full-scale sine. A square has √2 times its RMS (+3.01 dB) and
    // half scale is −6.02 dB. 50 ms of half scale fills half a 100 ms window and halves its
    // energy, giving −6.02 − 3.01 = −9.03 dB.
    const Case cases[] = {
        {"full-scale 1 kHz sine", sine(1000, 1, 0.5), false, 0.0},
        {"the same, weighted: 1 kHz is the weighting's reference", sine(1000, 1, 0.5), true, 0.0},
        {"full-scale square: 3 dB above the sine", square(1000, 1, 0.5), false, 3.01},
        {"half-scale sine", sine(1000, 0.5, 0.5), false, -6.02},
        {"100 Hz sine, weighted: the curve's -19.1 dB", sine(100, 1, 0.5), true, -19.1},
        {"10 kHz sine, weighted: the curve's -2.5 dB", sine(10000, 1, 0.5), true, -2.5},
        {"the loud half of a quiet-then-loud sound",
         joined(sine(1000, 0.1, 0.3), sine(1000, 0.5, 0.3)), false, -6.02},
        {"50 ms of half scale counts over the whole window", sine(1000, 0.5, 0.05), false, -9.03},
        {"silence", std::vector<float>(4410, 0.0f), false, SoundMeasures::silentDb},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SoundMeasures::loudness(c.samples, kRate, c.weighted), c.db, 0.2) << c.what;
    }
}

TEST(SoundMeasures, ShareBelowSplitsTheEnergyAtTheGivenFrequency) {
    struct Case {
        const char* what;
        std::vector<float> samples;
        double share;
    };
    // The share is of energy, the square of the level: 0.04 / (0.04 + 0.16) = 0.2 when 100 Hz is
    // at 0.2 and 1 kHz at 0.4. Silence, having no energy, reads 0.
    const Case cases[] = {
        {"100 Hz and 1 kHz, equally loud", sum(sine(100, 0.4, 1), sine(1000, 0.4, 1)), 0.5},
        {"100 Hz at half the level of 1 kHz", sum(sine(100, 0.2, 1), sine(1000, 0.4, 1)), 0.2},
        {"1 kHz alone", sine(1000, 0.4, 1), 0.0},
        {"100 Hz alone", sine(100, 0.4, 1), 1.0},
        {"silence", std::vector<float>(1000, 0.0f), 0.0},
    };
    // 150 Hz lies between the two test pitches, so each sine falls wholly on one side.
    for (const Case& c : cases)
        EXPECT_NEAR(SoundMeasures::shareBelow(c.samples, kRate, 150), c.share, 0.01) << c.what;
}

TEST(SoundMeasures, PeakAndOffsetOfAShiftedSine) {
    // At 44100 Hz, 441 Hz is exactly 100 samples a period. One second holds whole cycles with mean
    // 0, and sample 25 hits the crest, so the shift alone sets the offset and raises the peak to
    // 0.51.
    std::vector<float> s = sine(441, 0.5, 1);
    for (float& v : s) v += 0.01f;
    EXPECT_NEAR(SoundMeasures::peak(s), 0.51, 1e-4);
    EXPECT_NEAR(SoundMeasures::dcOffset(s), 0.01, 1e-4);
}

TEST(SoundMeasures, LikenessFollowsShapeAndBandsNotLevel) {
    // Both sweeps cover the same band in opposite directions, the 120 Hz sine lies below it, and
    // the quieter copy differs from rising only in level.
    const std::vector<float> rising = sweep(300, 3000, 0.4);
    std::vector<float> quieter = rising;
    for (float& v : quieter) v *= 0.25f;
    const std::vector<float> falling = sweep(3000, 300, 0.4);
    const std::vector<float> low = sine(120, 0.5, 0.4);

    EXPECT_GT(SoundMeasures::likeness(rising, quieter, kRate), 0.95);
    EXPECT_LT(SoundMeasures::likeness(rising, falling, kRate), 0.6);
    EXPECT_LT(SoundMeasures::likeness(rising, low, kRate), 0.5);
    // likeness must give the same result whichever sound comes first.
    EXPECT_NEAR(SoundMeasures::likeness(rising, falling, kRate),
                SoundMeasures::likeness(falling, rising, kRate), 1e-9);
}

TEST(SoundMeasures, TonePitchesAreTheClockOverTheCountAndSkipRests) {
    // Pitch is 783360 / count: 1280 gives 612 Hz and 100 gives 7833.6 Hz. The count-1000 tone has
    // amplitude 0, so it is left out and two pitches remain.
    const std::vector<uint8_t> sond = {
        0xFF, 0xFF,                          // mode word
        0x05, 0x00, 0x00, 0xFF, 0x00, 0x03,  // count 1280, amplitude 255: 612 Hz
        0x03, 0xE8, 0x00, 0x00, 0x00, 0x02,  // a rest: amplitude 0
        0x00, 0x64, 0x00, 0x0A, 0x00, 0x01,  // count 100, amplitude 10: 7833.6 Hz
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // end
    };
    const std::vector<double> pitches = SoundMeasures::tonePitches(sond);
    ASSERT_EQ(pitches.size(), 2u);
    EXPECT_NEAR(pitches[0], 612.0, 0.01);
    EXPECT_NEAR(pitches[1], 7833.6, 0.01);
}
