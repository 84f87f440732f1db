/*
 * Tests the square-wave synthesiser using byte sequences built here in its stored form. That form
 * is a 0xFF 0xFF mode word, then six-byte tones of big-endian count, amplitude and duration, then
 * a zero-count tone that ends the list. start parses the bytes and puts current and phase back to
 * 0. mix adds the wave into caller buffers at any output rate, moving on to the next tone as each
 * tone's ticks run out. The tests read the synth's public fields to check timing, pitch, phase and
 * refused input.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Sound/SquareWaveSynth.h"

namespace {

using Tone = SquareWaveSynth::Tone;

// Appends the low 16 bits of value high byte first, so 1280 becomes 0x05, 0x00, as the literal
// byte cases below spell that count.
void putWord(std::vector<uint8_t>& bytes, int64_t value) {
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
}

// A sequence as stored: mode word, the tones, and the zero-count end marker.
std::vector<uint8_t> sequence(const std::vector<Tone>& tones) {
    std::vector<uint8_t> bytes{0xFF, 0xFF};
    for (const Tone& tone : tones) {
        putWord(bytes, tone.count);
        putWord(bytes, tone.amplitude);
        putWord(bytes, tone.duration);
    }
    // Six zero bytes make a tone of count 0, which ends parsing.
    bytes.insert(bytes.end(), 6, 0);
    return bytes;
}

// Mixes into silence in buffers of 512 until the sequence ends (or `limit` samples); returns
// every sample produced while it played.
std::vector<float> playOut(SquareWaveSynth& synth, double rate, int64_t limit = 1'000'000) {
    std::vector<float> out;
    while (synth.playing() && static_cast<int64_t>(out.size()) < limit) {
        std::vector<float> buffer(512, 0.0f);
        synth.mix(buffer.data(), 512, rate, 1.0f);
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    // Trailing samples after the end were not touched and are still 0.
    while (!out.empty() && out.back() == 0.0f) out.pop_back();
    return out;
}

bool sameTones(const std::vector<Tone>& a, const std::vector<Tone>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].count != b[i].count || a[i].amplitude != b[i].amplitude ||
            a[i].duration != b[i].duration)
            return false;
    }
    return true;
}

}  // namespace

TEST(SquareWaveSynthTest, ParsesTonesUpToTheEndMarkerOrTheLastWholeTone) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<Tone> tones;
    };
    // A short mode word yields no tones. A count of 0 ends the list even when the tone's other
    // words are set. A partial trailing tone is dropped. Words read as unsigned, so 0xFFFF is
    // 65535. An amplitude above 255 is held at 255.
    const std::vector<Case> cases = {
        {"no bytes", {}, {}},
        {"half a mode word", {0xFF}, {}},
        {"mode word only", {0xFF, 0xFF}, {}},
        {"first tone has count 0", {0xFF, 0xFF, 0, 0, 0, 255, 0, 3, 5, 0, 0, 255, 0, 3}, {}},
        {"stored form", sequence({{1280, 255, 3}, {640, 128, 5}}), {{1280, 255, 3}, {640, 128, 5}}},
        {"no end marker", {0xFF, 0xFF, 5, 0, 0, 255, 0, 3}, {{1280, 255, 3}}},
        {"five bytes of a second tone",
         {0xFF, 0xFF, 5, 0, 0, 255, 0, 3, 2, 0x80, 0, 1, 0},
         {{1280, 255, 3}}},
        {"words are unsigned", {0xFF, 0xFF, 0xFF, 0xFF, 0, 200, 0xFF, 0xFE}, {{65535, 200, 65534}}},
        {"loudness past 255 is full loudness",
         {0xFF, 0xFF, 5, 0, 0x12, 0x34, 0, 3},
         {{1280, 255, 3}}},
        {"tones after the end marker are ignored",
         {0xFF, 0xFF, 5, 0, 0, 9, 0, 1, 0, 0, 0, 0, 0, 0, 5, 0, 0, 9, 0, 1},
         {{1280, 9, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameTones(SquareWaveSynth::parseTones(c.bytes), c.tones)) << c.name;
    }
}

TEST(SquareWaveSynthTest, ToneLastsItsDurationAtTheSourceRate) {
    struct Case {
        int64_t duration;
        double rate;
        size_t samples;  // ceil(duration / 60.15 s * rate)
    };
    // One tick is 1/60.15 s and the source rate is 22254.54 samples a second, so a tone holds
    // duration × 369.98 source samples. The last, partly used output sample still counts, hence
    // the ceiling.
    const std::vector<Case> cases = {
        {1, 22254.54, 370},  // 369.98 source samples, one per output sample
        {3, 44100.0, 2200},  // 2199.50
        {2, 44100.0, 1467},  // 1466.33
        {5, 48000.0, 3991},  // 3990.02
    };
    for (const Case& c : cases) {
        SquareWaveSynth synth;
        synth.start(sequence({{1280, 255, c.duration}}));
        // samplesLeft counts source samples whatever the output rate, so duration 3 gives 1109.95.
        EXPECT_DOUBLE_EQ(synth.samplesLeft, static_cast<double>(c.duration) * 22254.54 / 60.15);
        const std::vector<float> out = playOut(synth, c.rate);
        EXPECT_EQ(out.size(), c.samples) << "duration " << c.duration << " at " << c.rate;
        // Once the sequence is over, current stands one past the only tone.
        EXPECT_EQ(synth.current, 1);
    }
}

TEST(SquareWaveSynthTest, SquareWaveChangesSignAtTheTonesFrequency) {
    struct Case {
        int64_t count;
        double rate;
    };
    for (const Case c :
         std::vector<Case>{{1280, 44100.0}, {640, 22050.0}, {100, 48000.0}, {4000, 44100.0}}) {
        SquareWaveSynth synth;
        // 60 ticks outlast the 20000-sample buffer at every rate here (21995 samples even at 22050
        // Hz), so no tone change falls inside it.
        synth.start(sequence({{c.count, 255, 60}}));
        std::vector<float> buffer(20000, 0.0f);
        synth.mix(buffer.data(), static_cast<int64_t>(buffer.size()), c.rate, 1.0f);

        EXPECT_FLOAT_EQ(buffer[0], 0.5f) << "the wave starts in its upper half";
        // The frequency is 783360 / count hertz, so count 1280 at 44100 Hz gives 612 Hz and a half
        // period of about 36.03 samples.
        const double halfPeriod = c.rate / (783360.0 / static_cast<double>(c.count)) / 2;
        std::vector<size_t> changes;
        for (size_t i = 1; i < buffer.size(); ++i) {
            ASSERT_FLOAT_EQ(std::fabs(buffer[i]), 0.5f) << "full loudness swings by 0.5";
            if ((buffer[i] > 0) != (buffer[i - 1] > 0)) changes.push_back(i);
        }
        // Eleven or more sign changes give enough gaps for the spacing and average checks to mean
        // something.
        ASSERT_GT(changes.size(), 10u) << "count " << c.count;
        for (size_t k = 1; k < changes.size(); ++k) {
            // Gaps are whole samples, so each may miss the fractional half period by under one
            // sample, but no more.
            EXPECT_LT(std::fabs(static_cast<double>(changes[k] - changes[k - 1]) - halfPeriod), 1.0)
                << "count " << c.count << " change " << k;
        }
        // Averaged over many half periods, the spacing must match the exact half period to 0.02
        // samples, so rounding may not build up.
        const double average = static_cast<double>(changes.back() - changes.front()) /
                               static_cast<double>(changes.size() - 1);
        EXPECT_NEAR(average, halfPeriod, 0.02) << "count " << c.count;
    }
}

TEST(SquareWaveSynthTest, OvershootCarriesIntoTheNextTone) {
    // Ten tones of one tick at 44,100 Hz last 733.17 samples each. With the overshoot carried
    // the sequence ends after ceil(7331.67) samples; starting each tone afresh would take 7340.
    std::vector<Tone> tones;
    // Amplitude 51 is a fifth of 255, so odd tones swing by 0.1 against 0.5 for even ones, and the
    // loudness tells which tone is playing.
    for (int64_t k = 0; k < 10; ++k) tones.push_back({1280, k % 2 == 0 ? 255 : 51, 1});
    SquareWaveSynth synth;
    synth.start(sequence(tones));
    const std::vector<float> out = playOut(synth, 44100.0);
    EXPECT_EQ(out.size(), 7332u);

    // Each tone starts where its share of the total time says, recognisable by its loudness.
    for (int64_t k = 1; k < 10; ++k) {
        // Tone k begins at the first sample at or after k × 733.17, e.g. 734 for k = 1 and 1467
        // for k = 2.
        const auto boundary =
            static_cast<size_t>(std::ceil(static_cast<double>(k) * 44100.0 / 60.15));
        const float before = std::fabs(out[boundary - 1]);
        const float after = std::fabs(out[boundary]);
        EXPECT_NE(before, after) << "tone " << k << " starts at sample " << boundary;
        EXPECT_FLOAT_EQ(after, k % 2 == 0 ? 0.5f : 0.1f) << "tone " << k;
    }
}

TEST(SquareWaveSynthTest, PhaseRunsOnAcrossTones) {
    // Two tones of one tick at the same pitch sound exactly like one tone of two ticks; a phase
    // reset at the join would restart the wave in its upper half.
    SquareWaveSynth split;
    split.start(sequence({{1000, 255, 1}, {1000, 255, 1}}));
    SquareWaveSynth whole;
    whole.start(sequence({{1000, 255, 2}}));
    // 1400 samples pass the join at 733.17 but stop before the end at 1466.33. 733.17 is not a
    // whole number of 28.15-sample half periods, so a restarted wave would change sign at other
    // samples.
    std::vector<float> a(1400, 0.0f), b(1400, 0.0f);
    split.mix(a.data(), 1400, 44100.0, 1.0f);
    whole.mix(b.data(), 1400, 44100.0, 1.0f);
    EXPECT_EQ(split.current, 1) << "the join lies inside the compared stretch";
    EXPECT_EQ(a, b);
}

TEST(SquareWaveSynthTest, MixAddsAndStopsAtTheEndOfTheSequence) {
    SquareWaveSynth synth;
    synth.start(sequence({{1280, 255, 1}}));
    // Gain 0.5 scales the ±0.5 swing to ±0.25 on top of the 0.25 already there, so only 0.5 or 0.0
    // show that mix added rather than overwrote.
    std::vector<float> buffer(1000, 0.25f);
    // At the source rate one output sample is one source sample, so the single tick ends after
    // ceil(369.98) = 370 samples.
    synth.mix(buffer.data(), 1000, 22254.54, 0.5f);
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (i < 370) {
            ASSERT_TRUE(buffer[i] == 0.5f || buffer[i] == 0.0f)
                << "sample " << i << " is " << buffer[i];
        } else {
            ASSERT_EQ(buffer[i], 0.25f) << "sample " << i << " lies after the end";
        }
    }
    EXPECT_FALSE(synth.playing());

    // Once over, further buffers pass through untouched.
    std::vector<float> next(64, -0.125f);
    synth.mix(next.data(), 64, 44100.0, 1.0f);
    EXPECT_EQ(next, std::vector<float>(64, -0.125f));
}

TEST(SquareWaveSynthTest, SilentTonesStillTakeTheirTime) {
    struct Case {
        const char* name;
        int64_t amplitude;
        float gain;
    };
    for (const Case& c : {Case{"amplitude 0", 0, 1.0f}, Case{"gain 0", 255, 0.0f}}) {
        SquareWaveSynth synth;
        synth.start(sequence({{1280, c.amplitude, 1}, {1280, 255, 1}}));
        std::vector<float> buffer(400, 0.75f);
        synth.mix(buffer.data(), 400, 22254.54, c.gain);
        // current 1 after 400 samples shows the silent first tone still used up its 369.98
        // samples.
        EXPECT_EQ(synth.current, 1) << c.name;
        for (size_t i = 0; i < 370; ++i) ASSERT_EQ(buffer[i], 0.75f) << c.name << " sample " << i;
    }
}

TEST(SquareWaveSynthTest, StartReplacesTheSequenceAndCountsGenerations) {
    SquareWaveSynth synth;
    // Each start returns a count one higher than the last, beginning at 1.
    EXPECT_EQ(synth.start(sequence({{1280, 255, 3}, {640, 255, 3}})), 1);
    std::vector<float> buffer(1500, 0.0f);
    // 1500 samples pass the first tone's 1109.95 and leave the second partly played, so the
    // restart has state to clear.
    synth.mix(buffer.data(), 1500, 22254.54, 1.0f);
    ASSERT_EQ(synth.current, 1);
    ASSERT_NE(synth.phase, 0.0);

    EXPECT_EQ(synth.start(sequence({{100, 40, 2}})), 2);
    EXPECT_TRUE(sameTones(synth.tones, {{100, 40, 2}}));
    EXPECT_EQ(synth.current, 0);
    EXPECT_EQ(synth.phase, 0.0);
    // Two ticks give 739.97 source samples.
    EXPECT_DOUBLE_EQ(synth.samplesLeft, 2 * 22254.54 / 60.15);

    // A sequence without tones still counts as started, and is over at once.
    EXPECT_EQ(synth.start({0xFF, 0xFF, 0, 0, 0, 0, 0, 0}), 3);
    EXPECT_FALSE(synth.playing());
    EXPECT_EQ(synth.samplesLeft, 0.0);
    std::vector<float> quiet(32, 0.0f);
    synth.mix(quiet.data(), 32, 44100.0, 1.0f);
    EXPECT_EQ(quiet, std::vector<float>(32, 0.0f));
}

TEST(SquareWaveSynthTest, EmptyingTheTonesSilencesIt) {
    SquareWaveSynth synth;
    synth.start(sequence({{1280, 255, 30}}));
    ASSERT_TRUE(synth.playing());
    {
        // The tones are changed only while synth.lock is held.
        std::lock_guard<std::mutex> guard(synth.lock);
        synth.tones.clear();
    }
    EXPECT_FALSE(synth.playing());
    std::vector<float> buffer(256, 0.0f);
    synth.mix(buffer.data(), 256, 44100.0, 1.0f);
    EXPECT_EQ(buffer, std::vector<float>(256, 0.0f));
}

TEST(SquareWaveSynthTest, UnusableRateIsRefused) {
    SquareWaveSynth synth;
    synth.start(sequence({{1280, 255, 3}}));
    std::vector<float> buffer(16, 0.0f);
#ifdef NDEBUG
    for (const double rate : {0.0, -44100.0, std::nan(""), 1e-320}) {
        synth.mix(buffer.data(), 16, rate, 1.0f);
        EXPECT_EQ(buffer, std::vector<float>(16, 0.0f)) << "rate " << rate;
    }
    // Nothing moved, so the sequence plays on normally at a good rate.
    EXPECT_EQ(synth.current, 0);
    synth.mix(buffer.data(), 16, 44100.0, 1.0f);
    // 0.5 at the first sample shows the refused calls moved neither phase nor tone.
    EXPECT_EQ(buffer[0], 0.5f);
#else
    EXPECT_DEATH(synth.mix(buffer.data(), 16, 0.0, 1.0f), "positive output rate");
#endif
}
