/*
 * Builds a canonical 44-byte RIFF/WAVE header for mono 16-bit PCM and appends each sample as a
 * little-endian 16-bit integer. write() saves the bytes and reports failure.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {
void putLE(std::vector<uint8_t>& out, int64_t value, int64_t bytes) {
    for (int64_t k = 0; k < bytes; ++k)
        out.push_back(static_cast<uint8_t>((value >> (8 * k)) & 0xFF));
}
void putText(std::vector<uint8_t>& out, const char* text) {
    for (; *text; ++text) out.push_back(static_cast<uint8_t>(*text));
}
}  // namespace

std::vector<uint8_t> WavFile::encode(const std::vector<float>& samples, int64_t rate) {
    const auto dataBytes = static_cast<int64_t>(samples.size()) * 2;
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(44 + dataBytes));
    putText(out, "RIFF");
    // The RIFF size counts everything after its own 8-byte header: 44 - 8 = 36, plus the data.
    putLE(out, 36 + dataBytes, 4);
    putText(out, "WAVEfmt ");
    putLE(out, 16, 4);  // the format chunk's length
    putLE(out, 1, 2);   // PCM
    putLE(out, 1, 2);   // mono
    putLE(out, rate, 4);
    putLE(out, rate * 2, 4);  // bytes a second
    putLE(out, 2, 2);         // bytes a frame
    putLE(out, 16, 2);        // bits a sample
    putText(out, "data");
    putLE(out, dataBytes, 4);
    for (float v : samples) {
        const double held = std::clamp(static_cast<double>(v), -1.0, 1.0);
        // Scaling by 32767 makes -1 become -32767. Negative values come out in two's complement
        // through the shift and mask, so -0.5 becomes -16384, written as bytes 00 C0.
        putLE(out, std::lround(held * 32767), 2);
    }
    return out;
}

std::optional<std::string> WavFile::write(const std::vector<float>& samples, int64_t rate,
                                          const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = encode(samples, rate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checking after close() catches a failure to open the file as well as a failure to write it.
    if (!out) return "cannot write " + path.string();
    return std::nullopt;
}
