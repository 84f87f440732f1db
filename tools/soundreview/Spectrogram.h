#pragma once
// Spectrogram: a picture of a sound's spectrum over time, for reviewing sounds by eye. Time runs
// left to right at a fixed scale, so sounds drawn side by side compare; frequency runs up on a
// logarithmic scale from 40 Hz to 22.05 kHz, the way pitch is heard. Brightness is the level of
// each moment and band from -96 dB (black) to 0 dB (white) against a full-scale sine; faint grey
// lines mark 100 Hz, 1 kHz and 10 kHz, and a red one 150 Hz, the lowest that small speakers play.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct Spectrogram {
    // The analysis: Hann windows of `fftSize` samples, one column every `hop` samples.
    static constexpr int64_t fftSize = 2048;
    static constexpr int64_t hop = 256;
    static constexpr int64_t height = 192;
    static constexpr double lowestHz = 40;

    // The image's columns, top row first: `height` rows of palette indexes each, one column per
    // `hop` samples of a sound at `rate`, for at least `seconds` (the sound's own length if it is
    // longer). Exposed for tests.
    static std::vector<std::vector<uint8_t>> rows(const std::vector<float>& samples, double rate,
                                                  double seconds);

    // The spectrogram as an 8-bit indexed PNG file.
    static std::vector<uint8_t> png(const std::vector<float>& samples, double rate, double seconds);

    // Writes png(...) at `path`. Returns nothing on success, else what failed.
    static std::optional<std::string> write(const std::vector<float>& samples, double rate,
                                            double seconds, const std::filesystem::path& path);
};
