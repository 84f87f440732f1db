/*
 * Turns measured sounds into the review's two reports. measure fills one Row from a played sound's
 * samples through SoundMeasures; table and html then lay out the same rows in the order given,
 * with the loudest-to-quietest spread of the sampled sounds in unweighted and weighted loudness.
 * The text table alone shows the DC offset, and the page links each row to the key's WAV and PNG
 * files beside it.
 */
#include "ReviewPage.h"

#include <algorithm>
#include <cstdio>

#include "SoundMeasures.h"

namespace {

// Output longer than 255 characters is cut short by snprintf, which still ends the text with a
// NUL.
std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// The levels of the loudest and the quietest sampled sound, in one measure.
struct Spread {
    // The starting values lie outside any real level (toDb floors levels at -120 dB), so with no
    // sampled rows the report reads loudest -1e9, quietest 1e9.
    double loudest = -1e9, quietest = 1e9;
};

Spread spreadOf(const std::vector<ReviewPage::Row>& rows, bool weighted) {
    Spread s;
    for (const auto& row : rows) {
        // Tone sequences never count toward the spread; only sampled sounds are compared with each
        // other.
        if (!row.sampled) continue;
        const double level = weighted ? row.weighted : row.loudness;
        s.loudest = std::max(s.loudest, level);
        s.quietest = std::min(s.quietest, level);
    }
    return s;
}

std::string pitchText(const ReviewPage::Row& row) {
    // Empty for a sampled sound, and for a tone sequence with no audible tone, whose highestHz
    // stays 0.
    if (row.sampled || row.highestHz <= 0) return "";
    return format("%.0f-%.0f Hz", row.lowestHz, row.highestHz);
}

}  // namespace

ReviewPage::Row ReviewPage::measure(const PlayedSound& sound, const std::vector<uint8_t>& sond) {
    constexpr double rate = SoundPlayback::outputRate;
    Row row;
    row.key = sound.key();
    row.id = sound.id;
    row.sampled = sound.sampled;
    row.name = sound.name;
    row.channels = sound.channels;
    // At a rate of 44,100 Hz, for example, 22,050 samples give 0.50 seconds.
    row.seconds = static_cast<double>(sound.samples.size()) / rate;
    row.peak = SoundMeasures::peak(sound.samples);
    row.dcOffset = SoundMeasures::dcOffset(sound.samples);
    row.loudness = SoundMeasures::loudness(sound.samples, rate, false);
    row.weighted = SoundMeasures::loudness(sound.samples, rate, true);
    // The 150 Hz cut matches the "<150Hz" column and the red line the page describes.
    row.lowShare = SoundMeasures::shareBelow(sound.samples, rate, 150);
    const std::vector<double> pitches = SoundMeasures::tonePitches(sond);
    // Only when at least one tone is audible; otherwise both pitch fields stay 0.
    if (!pitches.empty()) {
        row.lowestHz = *std::min_element(pitches.begin(), pitches.end());
        row.highestHz = *std::max_element(pitches.begin(), pitches.end());
    }
    return row;
}

std::string ReviewPage::table(const std::vector<Row>& rows) {
    std::string out =
        "Loudness as played: the loudest 100 ms, dB against a full-scale sine, at full volume.\n"
        "Sampled sounds through the mixer in the game's channel mode (ch), tone sequences\n"
        "through the synthesiser; 'weighted' is A-weighted for hearing.\n\n";
    out += format("%-26s %3s %6s %6s %7s %9s %9s %6s  %s\n", "sound", "ch", "secs", "peak", "dc",
                  "loud dB", "weighted", "<150Hz", "pitch");
    for (const Row& row : rows) {
        // The channel count is formatted into a temporary string whose c_str stays valid until the
        // whole outer expression ends, so the outer format reads it safely; tone sequences show
        // "-".
        out +=
            format("%-26s %3s %6.2f %6.3f %7.4f %9.1f %9.1f %5.0f%%  %s\n", row.key.c_str(),
                   row.sampled ? format("%lld", static_cast<long long>(row.channels)).c_str() : "-",
                   row.seconds, row.peak, row.dcOffset, row.loudness, row.weighted,
                   100 * row.lowShare, pitchText(row).c_str());
    }
    // Two summary lines, unweighted then weighted; each begins with a line feed, so the final one
    // ends the last line.
    for (bool weighted : {false, true}) {
        const Spread s = spreadOf(rows, weighted);
        out += format("\nsampled sounds %s: loudest %.1f dB, quietest %.1f dB, spread %.1f dB",
                      weighted ? "weighted" : "unweighted", s.loudest, s.quietest,
                      s.loudest - s.quietest);
    }
    out += "\n";
    return out;
}

std::string ReviewPage::html(const std::vector<Row>& rows) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Vorlan: the sounds as played</title>\n<style>body{font-family:sans-serif;"
        "background:#111;color:#ddd}td,th{padding:2px 8px;text-align:right}"
        "td.l,th.l{text-align:left}img{display:block}audio{height:28px}</style></head><body>\n"
        "<h1>The sounds as played</h1>\n<p>Each sampled sound plays alone through the mixer in "
        "the channel mode the game plays it in (ch), each tone sequence through the "
        "synthesiser, at 44.1 kHz and full volume. Loudness is the RMS level of the loudest "
        "100 ms in dB against a full-scale sine; <i>weighted</i> applies the A-weighting curve. "
        "The spectrograms share one time scale (2 s across); frequency runs from 40 Hz to "
        "22 kHz, with grey lines at 100 Hz, 1 kHz and 10 kHz and a red one at 150 Hz.</p>\n";
    for (bool weighted : {false, true}) {
        const Spread s = spreadOf(rows, weighted);
        out += format(
            "<p>Sampled sounds, %s: loudest %.1f dB, quietest %.1f dB, spread "
            "%.1f dB.</p>\n",
            weighted ? "weighted" : "unweighted", s.loudest, s.quietest, s.loudest - s.quietest);
    }
    out +=
        "<table>\n<tr><th class=l>sound</th><th>ch</th><th>s</th><th>peak</th>"
        "<th>loud dB</th><th>weighted</th><th>&lt;150 Hz</th><th class=l>pitch</th>"
        "<th class=l>listen and look</th></tr>\n";
    for (const Row& row : rows) {
        // The same columns as the text table except the DC offset.
        out += format(
            "<tr><td class=l>%s</td><td>%s</td><td>%.2f</td><td>%.3f</td>"
            "<td>%.1f</td><td>%.1f</td><td>%.0f%%</td><td class=l>%s</td>",
            row.key.c_str(),
            row.sampled ? format("%lld", static_cast<long long>(row.channels)).c_str() : "-",
            row.seconds, row.peak, row.loudness, row.weighted, 100 * row.lowShare,
            pitchText(row).c_str());
        // The key is both the name shown and the stem of the files the player and the image load.
        out += "<td class=l><audio controls preload=none src=\"" + row.key +
               ".wav\"></audio><img alt=\"\" src=\"" + row.key + ".png\"></td></tr>\n";
    }
    out += "</table>\n</body></html>\n";
    return out;
}
