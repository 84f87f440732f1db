#pragma once
// ReviewPage: the sound review's loudness table and the page that shows every sound with its
// player, spectrogram and figures. The table is plain text (loudness.txt, also printed by the
// tool); the page is one HTML file that refers to the WAV and PNG files beside it by their keys.

#include <cstdint>
#include <string>
#include <vector>

#include "SoundPlayback.h"

class ReviewPage {
public:
    // The figures of one sound as played.
    struct Row {
        std::string key;  // PlayedSound::key(), also the stem of its files
        int64_t id = 0;
        bool sampled = false;
        std::string name;
        int64_t channels = 0;  // 0 for a tone sequence
        double seconds = 0;
        double peak = 0;                     // largest sample, 1 = full scale
        double dcOffset = 0;                 // mean sample, 1 = full scale
        double loudness = 0;                 // loudest 100 ms, dB against a full-scale sine
        double weighted = 0;                 // the same, weighted for hearing
        double lowShare = 0;                 // share of the energy below 150 Hz
        double lowestHz = 0, highestHz = 0;  // a tone sequence's pitch range; 0 for samples
    };

    // Measures `sound`; `sond` is the tone sequence's bytes, for its pitches (empty for a
    // sampled sound).
    static Row measure(const PlayedSound& sound, const std::vector<uint8_t>& sond);

    // The loudness table: one line a sound, then the spread of the sampled sounds' loudness.
    static std::string table(const std::vector<Row>& rows);

    // The whole HTML page.
    static std::string html(const std::vector<Row>& rows);
};
