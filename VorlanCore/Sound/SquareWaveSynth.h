#pragma once
// SquareWaveSynth: plays tone sequences, runs of square-wave tones each with its own pitch,
// loudness and length. The game thread starts a sequence with `start`; the audio thread adds the
// signal to the buffer the sampled-sound mixer has just written, through `mix`.
//
// A tone sequence in bytes (big-endian): a mode word (not read), then six bytes per tone:
// `count` (the tone is 783,360 / count Hz), `amplitude` (0 to 255) and `duration` (ticks of
// 1/60.15 s). The list ends at the first tone whose count is 0, or where fewer than six bytes
// remain.

#include <cstdint>
#include <mutex>
#include <vector>

class SquareWaveSynth {
public:
    // One tone of a sequence, as stored.
    struct Tone {
        int64_t count = 0;      // period count: the frequency is 783,360 / count Hz; never 0 here
        int64_t amplitude = 0;  // 0 to 255
        int64_t duration = 0;   // ticks of 1/60.15 s
    };

    // The time base of tone lengths: samples per second at which `samplesLeft` is counted, and
    // ticks per second in which durations are given.
    static constexpr double sourceRate = 22254.54;
    static constexpr double tickRate = 60.15;
    // The clock of the square wave: a tone of period count n has the frequency clock / n.
    static constexpr double clock = 783360.0;

    // Length of a tone of `duration` ticks, in samples at sourceRate.
    static double toneSamples(int64_t duration) {
        return static_cast<double>(duration) * sourceRate / tickRate;
    }

    SquareWaveSynth();

    // The tones of a byte sequence, up to its end marker or its last complete tone. Never fails:
    // bytes too short for a mode word give no tones, a loudness above 255 is taken as 255.
    static std::vector<Tone> parseTones(const std::vector<uint8_t>& data);

    // Replaces whatever is playing with the sequence in `data` and returns the new generation
    // (1 for the first sequence ever started, then 2, 3, ...). Called on the game thread.
    int64_t start(const std::vector<uint8_t>& data);

    // Adds `count` samples at `sampleRate` (Hz, above 0) to `buffer`, scaled by `gain` (0 to 1);
    // a tone at full amplitude and full gain swings by 0.5. Stops at the end of the sequence,
    // leaving the rest of the buffer as it was. Called on the audio thread.
    void mix(float* buffer, int64_t count, double sampleRate, float gain);

    // Whether a sequence still has tones to play; takes the lock. For the game thread, which
    // must not hold the lock when it calls this.
    bool playing();

    // Guards every field below. The game takes it to read `tones` and `current` (the sequence is
    // over when current >= tones.size()) and to stop a sequence by emptying `tones`.
    std::mutex lock;
    std::vector<Tone> tones;
    int64_t current = 0;     // index of the tone playing; tones.size() when the sequence is over
    double samplesLeft = 0;  // time left in the current tone, in samples at sourceRate
    double phase = 0;        // square-wave phase, 0 <= phase < 1; kept across tones
    int64_t generation = 0;  // number of sequences started so far
};
