#pragma once
// WavFile: a mono sound as a WAV file (RIFF, 16-bit signed PCM, little-endian), the form every
// audio player and sox read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct WavFile {
    // The whole file for `samples` (1 is full scale; values beyond are held at full scale) at
    // `rate` samples a second.
    static std::vector<uint8_t> encode(const std::vector<float>& samples, int64_t rate);

    // Writes encode(samples, rate) at `path`, replacing any file there. Returns nothing on
    // success, else a message saying what failed.
    static std::optional<std::string> write(const std::vector<float>& samples, int64_t rate,
                                            const std::filesystem::path& path);
};
