/*
 * Turns a mono sound into an indexed-colour PNG spectrogram. rows() takes a Hann-windowed power
 * spectrum every hop samples and maps each log-spaced frequency band's strongest bin from decibels
 * to one of the 240 shades. It then paints the reference lines over dark pixels. png() adds the
 * palette from palette() and wraps the grid as PNG chunks, and write() saves those bytes.
 */
#include "Spectrogram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>

#include "Headless/PNG.h"
#include "SoundMeasures.h"

namespace {

// Palette: indexes 0 to 239 run from black through blue, red and yellow to white with level;
// two more mark the frequency lines.
constexpr int64_t kShades = 240;
// The two line colours take the indexes just past the shades, so palette() must emit exactly
// kShades colours before appending these two, in this order.
constexpr uint8_t kGridIndex = 240;
constexpr uint8_t kSpeakerIndex = 241;
// The level drawn black; zero power is given this level too.
constexpr double kFloorDb = -96;

std::vector<uint8_t> palette() {
    // Key colours along the level scale, joined by straight lines.
    struct Key {
        double at;
        uint8_t r, g, b;
    };
    constexpr std::array<Key, 5> keys = {{{0.0, 0, 0, 0},
                                          {0.3, 40, 20, 140},
                                          {0.6, 200, 30, 60},
                                          {0.85, 250, 200, 30},
                                          {1.0, 255, 255, 255}}};
    std::vector<uint8_t> out;
    for (int64_t i = 0; i < kShades; ++i) {
        const double t = static_cast<double>(i) / (kShades - 1);
        // k starts at 1 so that keys[k - 1] exists, and stops at the first key at or past t.
        // Example: i = 120 gives t ≈ 0.502, k = 2, and f = (0.502 - 0.3) / 0.3 ≈ 0.67 between the
        // blue and red keys.
        size_t k = 1;
        while (k + 1 < keys.size() && keys[k].at < t) ++k;
        const Key& a = keys[k - 1];
        const Key& b = keys[k];
        const double f = (t - a.at) / (b.at - a.at);
        for (auto [x, y] : {std::pair{a.r, b.r}, std::pair{a.g, b.g}, std::pair{a.b, b.b}})
            out.push_back(static_cast<uint8_t>(std::lround(x + (y - x) * f)));
    }
    for (uint8_t v : {90, 90, 90}) out.push_back(v);   // kGridIndex
    for (uint8_t v : {170, 40, 40}) out.push_back(v);  // kSpeakerIndex
    return out;
}

// The frequency at the bottom edge of image row `row` (0 at the top).
double rowHz(double row, double rate) {
    // Row `height` maps to lowestHz and row 0 to the Nyquist frequency. Example at 44100: row 96
    // gives share 0.5, so 40 × √551.25 ≈ 939 Hz.
    const double top = rate / 2;
    const double share = (Spectrogram::height - row) / Spectrogram::height;
    return Spectrogram::lowestHz * std::pow(top / Spectrogram::lowestHz, share);
}

}  // namespace

std::vector<std::vector<uint8_t>> Spectrogram::rows(const std::vector<float>& samples, double rate,
                                                    double seconds) {
    // Short sounds are padded out to `seconds`, so every picture has the same width: 2 s at 44100
    // is 88200 samples, or 345 columns after rounding up.
    const auto length =
        std::max(static_cast<int64_t>(samples.size()), static_cast<int64_t>(seconds * rate));
    const int64_t columns = (length + hop - 1) / hop;
    std::vector<std::vector<uint8_t>> image(static_cast<size_t>(height),
                                            std::vector<uint8_t>(static_cast<size_t>(columns)));
    // A full-scale sine under the Hann window peaks at fftSize / 4 in its bin: that is 0 dB.
    const double reference = std::pow(fftSize / 4.0, 2);
    std::vector<float> window(static_cast<size_t>(fftSize));
    for (int64_t c = 0; c < columns; ++c) {
        // The window is centred on its column, and samples outside the sound count as zero, so the
        // edge columns see partial windows.
        const int64_t centre = c * hop + hop / 2;
        for (int64_t i = 0; i < fftSize; ++i) {
            const int64_t at = centre - fftSize / 2 + i;
            // This is the periodic Hann window, dividing by fftSize rather than fftSize - 1.
            const double hann =
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / fftSize);
            const float value = at >= 0 && at < static_cast<int64_t>(samples.size())
                                    ? samples[static_cast<size_t>(at)]
                                    : 0.0f;
            window[static_cast<size_t>(i)] = static_cast<float>(value * hann);
        }
        const std::vector<double> power =
            SoundMeasures::powerSpectrum(window.data(), fftSize, fftSize);
        for (int64_t row = 0; row < height; ++row) {
            // The strongest bin within the row's band, or the nearest bin where the band is
            // narrower than one bin.
            const double low = rowHz(static_cast<double>(row) + 1, rate);
            const double high = rowHz(static_cast<double>(row), rate);
            // At 44100 each bin is about 21.5 Hz wide.
            const double binHz = rate / fftSize;
            auto first = static_cast<int64_t>(std::ceil(low / binHz));
            auto last = static_cast<int64_t>(std::floor(high / binHz));
            // Example: the bottom row spans 40 to about 41.3 Hz, which gives first = 2 and last =
            // 1. Both then become the bin nearest 40.7 Hz, which is bin 2.
            if (last < first) first = last = std::lround((low + high) / 2 / binHz);
            // This keeps the top row from reading past the Nyquist bin.
            last = std::min<int64_t>(last, fftSize / 2);
            double strongest = 0;
            for (int64_t k = first; k <= last; ++k)
                strongest = std::max(strongest, power[static_cast<size_t>(k)]);
            const double db = strongest > 0 ? 10 * std::log10(strongest / reference) : kFloorDb;
            // -96 dB maps to 0 and 0 dB to 1. Example: -48 dB gives 0.5, which is shade 120.
            const double share = std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
            image[static_cast<size_t>(row)][static_cast<size_t>(c)] =
                static_cast<uint8_t>(std::lround(share * (kShades - 1)));
        }
    }
    // The frequency lines, over the picture where it is dark so they never hide a sound.
    for (double hz : {100.0, 1000.0, 10000.0, 150.0}) {
        // This inverts rowHz. Example: 1000 Hz at 44100 gives share ≈ 0.51, which is row 94.
        const double share = std::log(hz / lowestHz) / std::log(rate / 2 / lowestHz);
        const auto row = static_cast<size_t>(std::lround(height - share * height));
        // A line above the Nyquist frequency gives a negative row, which wraps to a huge size_t
        // and is skipped here.
        if (row >= image.size()) continue;
        for (uint8_t& pixel : image[row]) {
            // Only pixels below shade 60 (about -72 dB) are repainted.
            if (pixel < kShades / 4) pixel = hz == 150.0 ? kSpeakerIndex : kGridIndex;
        }
    }
    return image;
}

std::vector<uint8_t> Spectrogram::png(const std::vector<float>& samples, double rate,
                                      double seconds) {
    const auto image = rows(samples, rate, seconds);
    const auto width = static_cast<int64_t>(image.front().size());
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    // PNG stores width and height as 4-byte big-endian values.
    for (int64_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
    // 8-bit palette indexes, deflate, adaptive filters, no interlace.
    for (uint8_t v : {8, 3, 0, 0, 0}) header.push_back(v);
    PNG::appendChunk(out, "IHDR", header);
    PNG::appendChunk(out, "PLTE", palette());
    std::vector<uint8_t> raw;
    for (const auto& row : image) {
        // PNG needs a filter-type byte at the start of each scanline.
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), row.begin(), row.end());
    }
    PNG::appendChunk(out, "IDAT", PNG::zlibStored(raw));
    PNG::appendChunk(out, "IEND", {});
    return out;
}

std::optional<std::string> Spectrogram::write(const std::vector<float>& samples, double rate,
                                              double seconds, const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = png(samples, rate, seconds);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked after close(), so an open, write or flush failure all report.
    if (!out) return "cannot write " + path.string();
    return std::nullopt;
}
