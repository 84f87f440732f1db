// Sections: loudness and its weighting; spectra (a radix-2 FFT underneath); envelopes and
// likeness; tone sequences.

#include "SoundMeasures.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <complex>
#include <numbers>

#include "Sound/SquareWaveSynth.h"

namespace {

using Complex = std::complex<double>;

// An in-place iterative radix-2 FFT; `data.size()` is a power of two.
void fft(std::vector<Complex>& data) {
    const size_t n = data.size();
    assert((n & (n - 1)) == 0 && "fft needs a power-of-two length");
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(length);
        const Complex unit(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += length) {
            Complex w(1, 0);
            for (size_t k = 0; k < length / 2; ++k) {
                const Complex even = data[start + k];
                const Complex odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= unit;
            }
        }
    }
}

int64_t powerOfTwoAtLeast(int64_t n) {
    int64_t size = 1;
    while (size < n) size <<= 1;
    return size;
}

// The gain of the A-weighting curve at `hz` (IEC 61672), 1 at 1 kHz: four zeros at 0 Hz against
// two poles at 20.6 Hz, one at 107.7 Hz, one at 737.9 Hz and two at 12,194 Hz.
double aWeight(double hz) {
    const double f2 = hz * hz;
    const double p1 = 20.598997 * 20.598997, p2 = 107.65265 * 107.65265, p3 = 737.86223 * 737.86223,
                 p4 = 12194.217 * 12194.217;
    const double gain = p4 * f2 * f2 / ((f2 + p1) * std::sqrt((f2 + p2) * (f2 + p3)) * (f2 + p4));
    return gain * std::pow(10.0, 2.0 / 20);  // the curve is -2.0 dB at 1 kHz before this
}

// The RMS of a full-scale sine, the reference of every level in dB.
const double kSineRms = 1 / std::numbers::sqrt2;

double toDb(double rms) {
    return rms <= 0 ? SoundMeasures::silentDb
                    : std::max(SoundMeasures::silentDb, 20 * std::log10(rms / kSineRms));
}

}  // namespace

// ---- Loudness and its weighting ---------------------------------------------------------------

std::vector<float> SoundMeasures::hearingWeighted(const std::vector<float>& samples, double rate) {
    // Filtered whole in the frequency domain with the curve's exact gains and no phase shift.
    // The silence padded on makes room for the filter's response on either side of the sound,
    // so nothing wraps around from its end to its start.
    const auto count = static_cast<int64_t>(samples.size());
    const auto pad = static_cast<int64_t>(0.25 * rate);
    const int64_t size = powerOfTwoAtLeast(count + 2 * pad);
    std::vector<Complex> data(static_cast<size_t>(size));
    for (int64_t i = 0; i < count; ++i)
        data[static_cast<size_t>(pad + i)] = samples[static_cast<size_t>(i)];
    fft(data);
    for (int64_t k = 0; k < size; ++k) {
        const int64_t bin = k <= size / 2 ? k : size - k;
        data[static_cast<size_t>(k)] *=
            aWeight(static_cast<double>(bin) * rate / static_cast<double>(size));
    }
    // The inverse transform: the forward one of the conjugates, conjugated and scaled.
    for (Complex& value : data) value = std::conj(value);
    fft(data);
    std::vector<float> out(samples.size());
    for (int64_t i = 0; i < count; ++i) {
        out[static_cast<size_t>(i)] = static_cast<float>(data[static_cast<size_t>(pad + i)].real() /
                                                         static_cast<double>(size));
    }
    return out;
}

double SoundMeasures::loudness(const std::vector<float>& samples, double rate, bool weighted) {
    const std::vector<float> signal = weighted ? hearingWeighted(samples, rate) : samples;
    const auto window = static_cast<size_t>(std::lround(loudnessWindow * rate));
    // Running sums of squares give every window's energy in one pass.
    std::vector<double> sums(signal.size() + 1, 0.0);
    for (size_t i = 0; i < signal.size(); ++i)
        sums[i + 1] = sums[i] + double(signal[i]) * double(signal[i]);
    double loudest = 0;
    if (signal.size() <= window) {
        loudest = sums.back();
    } else {
        for (size_t end = window; end <= signal.size(); ++end)
            loudest = std::max(loudest, sums[end] - sums[end - window]);
    }
    return toDb(std::sqrt(loudest / static_cast<double>(window)));
}

// ---- Spectra ----------------------------------------------------------------------------------

std::vector<double> SoundMeasures::powerSpectrum(const float* samples, int64_t count,
                                                 int64_t size) {
    std::vector<Complex> data(static_cast<size_t>(size));
    for (int64_t i = 0; i < std::min(count, size); ++i) data[static_cast<size_t>(i)] = samples[i];
    fft(data);
    std::vector<double> power(static_cast<size_t>(size / 2 + 1));
    for (size_t k = 0; k < power.size(); ++k) power[k] = std::norm(data[k]);
    return power;
}

double SoundMeasures::shareBelow(const std::vector<float>& samples, double rate, double hz) {
    const auto count = static_cast<int64_t>(samples.size());
    const int64_t size = powerOfTwoAtLeast(std::max<int64_t>(count, 2));
    const std::vector<double> power = powerSpectrum(samples.data(), count, size);
    double below = 0, total = 0;
    for (size_t k = 0; k < power.size(); ++k) {
        // The bins at 0 Hz and at half the rate stand for one frequency, the others for two.
        const double weight = k == 0 || k + 1 == power.size() ? 1 : 2;
        total += weight * power[k];
        if (static_cast<double>(k) * rate / static_cast<double>(size) < hz)
            below += weight * power[k];
    }
    return total > 0 ? below / total : 0;
}

double SoundMeasures::peak(const std::vector<float>& samples) {
    double result = 0;
    for (float v : samples) result = std::max(result, std::abs(double(v)));
    return result;
}

double SoundMeasures::dcOffset(const std::vector<float>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float v : samples) sum += v;
    return sum / static_cast<double>(samples.size());
}

// ---- Likeness ----------------------------------------------------------------------------------

namespace {

constexpr double kSonogramStep = 0.02;
constexpr int64_t kSonogramBands = 26;  // third octaves from 50 Hz: up to 16 kHz
constexpr double kSonogramFloorDb = -70;

// Band levels in dB, frame after frame (kSonogramBands values a frame), of Hann-windowed frames
// `kSonogramStep` apart.
std::vector<double> sonogram(const std::vector<float>& samples, double rate, int64_t frames) {
    const auto step = static_cast<int64_t>(std::lround(kSonogramStep * rate));
    const int64_t size = powerOfTwoAtLeast(2 * step);
    std::vector<double> levels;
    std::vector<float> window(static_cast<size_t>(size));
    // A full-scale sine under the Hann window peaks at size / 4 in its bin: that is 0 dB.
    const double reference = std::pow(static_cast<double>(size) / 4, 2);
    for (int64_t f = 0; f < frames; ++f) {
        for (int64_t i = 0; i < size; ++i) {
            const int64_t at = f * step + i - size / 2;
            const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                     static_cast<double>(size));
            const double value = at >= 0 && at < static_cast<int64_t>(samples.size())
                                     ? samples[static_cast<size_t>(at)]
                                     : 0.0;
            window[static_cast<size_t>(i)] = static_cast<float>(value * hann);
        }
        const std::vector<double> power = SoundMeasures::powerSpectrum(window.data(), size, size);
        std::vector<double> bands(static_cast<size_t>(kSonogramBands), 0.0);
        for (size_t k = 1; k < power.size(); ++k) {
            const double hz = static_cast<double>(k) * rate / static_cast<double>(size);
            const auto band = static_cast<int64_t>(std::floor(3 * std::log2(hz / 50)));
            if (band >= 0 && band < kSonogramBands) bands[static_cast<size_t>(band)] += power[k];
        }
        for (double energy : bands) {
            const double db = energy > 0 ? 10 * std::log10(energy / reference) : kSonogramFloorDb;
            levels.push_back(std::max(db, kSonogramFloorDb));
        }
    }
    return levels;
}

// Pearson correlation of two series of one length; 0 when either does not vary.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    if (n == 0) return 0;
    auto at = [](const std::vector<double>& v, size_t i) { return v[i]; };
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < n; ++i) {
        meanA += at(a, i);
        meanB += at(b, i);
    }
    meanA /= static_cast<double>(n);
    meanB /= static_cast<double>(n);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = at(a, i) - meanA, y = at(b, i) - meanB;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

}  // namespace

double SoundMeasures::likeness(const std::vector<float>& a, const std::vector<float>& b,
                               double rate) {
    const auto step = static_cast<double>(std::lround(kSonogramStep * rate));
    const auto frames =
        static_cast<int64_t>(std::ceil(static_cast<double>(std::max(a.size(), b.size())) / step));
    return correlation(sonogram(a, rate, frames), sonogram(b, rate, frames));
}

// ---- Tone sequences ---------------------------------------------------------------------------

std::vector<double> SoundMeasures::tonePitches(const std::vector<uint8_t>& sond) {
    std::vector<double> pitches;
    for (const auto& tone : SquareWaveSynth::parseTones(sond)) {
        if (tone.amplitude > 0)
            pitches.push_back(SquareWaveSynth::clock / static_cast<double>(tone.count));
    }
    return pitches;
}
