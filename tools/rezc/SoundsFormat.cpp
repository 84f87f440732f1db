// The "sound" source format: the game's sounds written as recipes. A file holds blocks of two
// kinds, usually one of each for the same sound id; assets/README.md is the user's description.
//
//   sampled 1 "Crystal" priority 350 [loops 0]     an SMSD resource in the `sounds` image:
//     length 0.3                                   seconds, rounded up to whole 370-sample frames
//     level 0.7                                    peak of the finished sound (0 to 1 of full
//     scale) echo 0.08 0.4                                delay (s) and feedback of an echo on the
//     mix square freq 1568 > 3136 for 0.1 ...          a layer: a wave, its pitch, filter, grit
//                                                  (crush, hold) and envelope
//     melody triangle step 0.06 notes C6 E6 G6 ... one layer per note, one step apart
//   tones 1                                        a SOND resource in the `app` image:
//     1280 255 3                                   period count (or note), amplitude, ticks
//     rest 2 / slide C5 C7 6 200 1                 silence; 6 tones from C5 to C7
//
// A label "@name" on a "sampled" or "tones" line names the sound id in the group SoundId
// (Names.h); when both blocks of an id carry labels, they must agree.
//
// Sampled sounds are rendered here, at 22,254.54 samples a second, 8-bit unsigned. Every step
// of the sample path is integer arithmetic (fixed-point phases, a sine table and 2^x computed
// from series at fixed precision, noise from a xorshift generator with a fixed seed), so the
// same recipe gives the same bytes on every machine and with every compiler.
//
// Sections: fixed-point arithmetic; numbers and notes; the recipe model; the parser;
// the renderer; tone sequences; the entry point; the WAV review writer.

#include "SoundsFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Names.h"
#include "SourceFormat.h"
#include "SourceText.h"
#include "Truncate.h"

namespace {

// ---- Fixed-point arithmetic ---------------------------------------------------------------
// Q16 means a value scaled by 2^16, Q30 by 2^30. Frequencies are held in millihertz, times in
// microseconds until they become sample counts.

constexpr int64_t kOne16 = int64_t(1) << 16;
constexpr int64_t kOne30 = int64_t(1) << 30;
constexpr int64_t kMicro = 1000000;

// The source rate of every sampled sound, 22,254.54 Hz, in millihertz; and the clock of the
// square-wave synthesiser (a tone of period count n sounds at clock / n), in millihertz.
constexpr int64_t kRateMilliHz = 22254540;
constexpr int64_t kToneClockMilliHz = 783360000;
constexpr int64_t kFrameLength = 370;          // the mixer's frame, in samples
constexpr int64_t kHighestMilliHz = 11000000;  // below half the source rate

// Division rounding half away from zero; `b` is positive.
int64_t divRound(int64_t a, int64_t b) { return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b); }

int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// 2^x for x in Q16, as Q16. The fraction's power comes from the exponential series of
// f x ln 2 in Q30, which converges to well below the result's precision.
int64_t exp2Q16(int64_t x) {
    if (x < -40 * kOne16) return 0;
    const int64_t whole = std::min<int64_t>(floorDiv(x, kOne16), 30);
    const int64_t fraction = x - floorDiv(x, kOne16) * kOne16;  // 0 .. 65535
    constexpr int64_t ln2Q30 = 744261118;
    const int64_t y = fraction * ln2Q30 >> 16;
    int64_t term = kOne30, sum = kOne30;
    for (int64_t k = 1; k <= 12; ++k) {
        term = (term * y >> 30) / k;
        sum += term;
    }
    const int64_t shift = whole - 14;  // Q30 -> Q16 is a shift of 14 to the right
    if (shift >= 0) return sum << shift;
    if (shift < -62) return 0;
    return (sum + (int64_t(1) << (-shift - 1))) >> -shift;
}

// log2(num / den) as Q16, for positive num and den below 2^32: the whole part by normalising,
// the fraction one bit at a time by squaring.
int64_t log2Q16(int64_t num, int64_t den) {
    int64_t whole = 0;
    while (num >= den * 2) {
        den *= 2;
        ++whole;
    }
    while (num < den) {
        num *= 2;
        --whole;
    }
    int64_t v = num * kOne30 / den;  // in [2^30, 2^31)
    int64_t fraction = 0;
    for (int64_t bit = 15; bit >= 0; --bit) {
        v = v * v >> 30;
        if (v >= 2 * kOne30) {
            v >>= 1;
            fraction |= int64_t(1) << bit;
        }
    }
    return whole * kOne16 + fraction;
}

// One cycle of a sine in 4096 steps, Q15, from the Taylor series of a quarter wave in Q28.
constexpr int64_t kSineSteps = 4096;
std::array<int64_t, kSineSteps> makeSineTable() {
    constexpr int64_t piQ28 = 843314857;
    constexpr int64_t quarter = kSineSteps / 4;
    std::array<int64_t, quarter + 1> q{};
    for (int64_t j = 0; j <= quarter; ++j) {
        const int64_t x = piQ28 * j / (2 * quarter);
        const int64_t x2 = x * x >> 28;
        int64_t term = x, sum = x;
        for (int64_t k = 1; k <= 7; ++k) {
            term = -(term * x2 >> 28) / ((2 * k) * (2 * k + 1));
            sum += term;
        }
        q[static_cast<size_t>(j)] = std::min<int64_t>(divRound(sum, int64_t(1) << 13), 32767);
    }
    std::array<int64_t, kSineSteps> table{};
    for (int64_t i = 0; i < kSineSteps; ++i) {
        const int64_t j = i % quarter;
        const int64_t part = i / quarter;
        const int64_t value =
            (part % 2 == 0) ? q[static_cast<size_t>(j)] : q[static_cast<size_t>(quarter - j)];
        table[static_cast<size_t>(i)] = part < 2 ? value : -value;
    }
    return table;
}

const std::array<int64_t, kSineSteps>& sineTable() {
    static const std::array<int64_t, kSineSteps> table = makeSineTable();
    return table;
}

// The sine of a 32-bit phase (a whole cycle is 2^32), Q15.
int64_t sineOf(uint32_t phase) { return sineTable()[phase >> 20]; }

// The phase step of a frequency, 2^32 per cycle.
int64_t phaseStep(int64_t milliHz) { return (milliHz << 32) / kRateMilliHz; }

// A time in microseconds as a number of samples.
int64_t samplesOf(int64_t micros) { return divRound(micros * 2225454, 100000000); }

// The Marsaglia xorshift generator: a fixed sequence from a fixed seed.
uint32_t xorshift(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// ---- Numbers and notes --------------------------------------------------------------------

// A decimal number with up to six decimals, in millionths: "0.25" -> 250000, "-3" -> -3000000.
std::optional<int64_t> parseMicro(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int64_t whole = 0, fraction = 0, scale = kMicro, digits = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        ++digits;
        if (!point) {
            whole = whole * 10 + (c - '0');
            if (whole > 1000000000000) return std::nullopt;
        } else {
            if (scale == 1) return std::nullopt;  // more than six decimals
            scale /= 10;
            fraction += (c - '0') * scale;
        }
    }
    if (digits == 0) return std::nullopt;
    const int64_t value = whole * kMicro + fraction;
    return negative ? -value : value;
}

std::optional<int64_t> parseInteger(std::string_view text) {
    const auto micro = parseMicro(text);
    if (!micro || *micro % kMicro != 0 || text.find('.') != std::string_view::npos)
        return std::nullopt;
    return *micro / kMicro;
}

// A note name, "A4" (440 Hz), "C#5", "Bb3", as its frequency in millihertz on the equal-tempered
// scale; absent when the text is not a note.
std::optional<int64_t> parseNote(std::string_view text) {
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return std::nullopt;
    static constexpr int64_t offsets[] = {0, 2, 3, 5, 7, 8, 10};  // A B C D E F G from A
    int64_t semitone = offsets[text[0] - 'A'];
    if (text[0] >= 'C') semitone -= 12;  // C to G lie below the A of their octave
    size_t k = 1;
    if (text[k] == '#') {
        ++semitone;
        ++k;
    } else if (text[k] == 'b') {
        --semitone;
        ++k;
    }
    if (k + 1 != text.size() || text[k] < '0' || text[k] > '9') return std::nullopt;
    semitone += (text[k] - '4') * 12;
    return divRound(440000 * exp2Q16(divRound(semitone * kOne16, 12)), kOne16);
}

using Token = LineToken;

const std::string kGroup = "SoundId";  // the group the labels of block lines name

// ---- The recipe model ---------------------------------------------------------------------

enum class Wave { square, triangle, saw, sine, noise };

std::optional<Wave> waveNamed(std::string_view name) {
    if (name == "square") return Wave::square;
    if (name == "triangle") return Wave::triangle;
    if (name == "saw") return Wave::saw;
    if (name == "sine") return Wave::sine;
    if (name == "noise") return Wave::noise;
    return std::nullopt;
}

// One layer of a sampled sound: a wave with its pitch, envelope and filter, played once or
// repeated. Times in microseconds, frequencies in millihertz, levels in millionths.
struct Layer {
    Wave wave = Wave::square;
    int64_t line = 0;
    int64_t at = 0, length = 0;
    int64_t freq0 = 0, freq1 = 0;  // 0: none given (noise then changes every sample)
    bool linearGlide = false;      // the pitch moves linearly in hertz, else by equal ratios
    int64_t volume = kMicro;
    int64_t duty = kMicro / 2;
    int64_t attack = 2000, decay = 0, sustain = kMicro, release = 10000;
    int64_t vibratoRate = 0, vibratoDepth = 0;  // hertz and semitones, in millionths
    int64_t tremoloRate = 0, tremoloDepth = 0;  // hertz and a share of the level
    int64_t lowpass0 = 0, lowpass1 = 0;         // cut-off in millihertz; 0: no filter
    int64_t seed = 0;                           // 0: derived from the layer's place
    int64_t repeats = 1, every = 0;
    int64_t crushBits = 0, hold = 1;  // 0: no bit-crushing
};

struct SampledSound {
    int64_t id = 0, priority = 0, loops = 0, line = 0;
    std::string name;
    int64_t length = 0;      // microseconds; 0 = not given
    int64_t level = 800000;  // peak, in millionths of full scale
    int64_t echoDelay = 0, echoFeedback = 0;
    std::vector<Layer> layers;
    bool bad = false;  // an error was reported; the sound is not written
};

struct Tone {
    int64_t count = 0, amplitude = 0, ticks = 0;
};

struct ToneList {
    int64_t id = 0, line = 0;
    std::vector<Tone> tones;
    bool bad = false;
};

// ---- The parser ---------------------------------------------------------------------------

class SoundsCompiler {
public:
    SoundsCompiler(const SourceFile& source, ImageSet& images, Diagnostics& diagnostics)
        : source_(source), images_(images), diagnostics_(diagnostics) {}

    void run() {
        forEachLine(source_.text, [this](std::string_view line, int64_t number) {
            std::vector<Token> tokens;
            std::string comment;
            if (!splitStatement(line, tokens, &comment))
                fail(number, "unterminated \"");
            else if (!tokens.empty())
                handle(tokens, comment, number);
        });
        finish();
    }

private:
    void error(int64_t line, const std::string& message) {
        diagnostics_.error(source_.name, line, message);
    }

    // Reports an error and keeps the block being read from being written.
    void fail(int64_t line, const std::string& message) {
        error(line, message);
        if (sound_) sound_->bad = true;
        if (tones_) tones_->bad = true;
    }

    // The same, for the readers that return whether they succeeded.
    bool refuse(int64_t line, const std::string& message) {
        fail(line, message);
        return false;
    }

    void handle(std::vector<Token> tokens, const std::string& comment, int64_t line) {
        // Labels may stand anywhere on a block's first line; the rest reads as if they were not
        // there.
        std::vector<std::string> labels;
        for (auto it = tokens.begin(); it != tokens.end();) {
            if (it->quoted || !isLabel(it->text)) {
                ++it;
                continue;
            }
            if (const auto problem = labelProblem(it->text))
                error(line, *problem);
            else
                labels.push_back(it->text.substr(1));
            it = tokens.erase(it);
        }
        if (tokens.empty()) {
            if (!labels.empty())
                error(line, "a label stands on the 'sampled' or 'tones' line it names");
            return;
        }
        const std::string& head = tokens[0].text;
        if (tokens[0].quoted) return fail(line, "a line starts with a word, not a quoted text");
        if (head == "sampled" || head == "tones") {
            if (head == "sampled")
                startSampled(tokens, line);
            else
                startTones(tokens, line);
            // A block refused at its first line has no id to name (the refusal is reported).
            if (sound_ && !sound_->bad) nameSound(labels, sound_->id, comment, line);
            if (tones_ && !tones_->bad) nameSound(labels, tones_->id, comment, line);
            return;
        }
        if (!labels.empty())
            return fail(line, "a label stands on a 'sampled' or 'tones' line, naming its sound id");
        if (sound_) return sampledStatement(tokens, line);
        if (tones_) return toneStatement(tokens, line);
        error(line,
              "expected 'sampled ID \"NAME\" priority P' or 'tones ID', found '" + head + "'");
    }

    // Gives sound `id` the names of a block line's labels.
    void nameSound(const std::vector<std::string>& labels, int64_t id, const std::string& comment,
                   int64_t line) {
        if (labels.empty()) return;
        NameTable& names = images_.names();
        names.describe(kGroup, "sound ids, the SMSD and SOND resources of the .sound sources");
        for (const std::string& label : labels)
            names.add(kGroup, label, id, comment, source_.name, line, diagnostics_);
    }

    // ---- values

    std::optional<int64_t> integerIn(const Token& token, int64_t low, int64_t high,
                                     const std::string& what, int64_t line) {
        const auto value = token.quoted ? std::nullopt : parseInteger(token.text);
        if (!value || *value < low || *value > high) {
            fail(line, what + " '" + token.text + "' is not a whole number from " +
                           std::to_string(low) + " to " + std::to_string(high));
            return std::nullopt;
        }
        return value;
    }

    // A decimal in millionths, within [low, high] (also millionths).
    std::optional<int64_t> decimalIn(const Token& token, int64_t low, int64_t high,
                                     const std::string& what, int64_t line) {
        const auto value = token.quoted ? std::nullopt : parseMicro(token.text);
        if (!value || *value < low || *value > high) {
            fail(line, what + " '" + token.text + "' is not a number from " + decimalText(low) +
                           " to " + decimalText(high));
            return std::nullopt;
        }
        return value;
    }

    static std::string decimalText(int64_t micro) {
        std::string text = std::to_string(micro / kMicro);
        int64_t fraction = micro % kMicro;
        if (fraction == 0) return text;
        std::string digits = std::to_string(kMicro + fraction).substr(1);
        while (digits.back() == '0') digits.pop_back();
        return text + "." + digits;
    }

    // A pitch in a sampled sound: hertz, or a note name. Millihertz.
    std::optional<int64_t> frequency(const Token& token, int64_t line) {
        const auto note = token.quoted ? std::nullopt : parseNote(token.text);
        const auto hz = token.quoted || note ? std::nullopt : parseMicro(token.text);
        const int64_t milliHz = note ? *note : hz ? *hz / 1000 : 0;
        if (milliHz < 1000 || milliHz > kHighestMilliHz) {
            fail(line, "'" + token.text +
                           "' is neither a note (A4, C#5, Bb3) nor a frequency from 1 to 11000 Hz");
            return std::nullopt;
        }
        return milliHz;
    }

    // A pitch in a tone list: a period count as stored, or a note name.
    std::optional<int64_t> toneCount(const Token& token, int64_t line) {
        if (const auto note = parseNote(token.text); note && !token.quoted) {
            const int64_t count = divRound(kToneClockMilliHz, *note);
            if (count < 1 || count > 65535) {
                fail(line, "note " + token.text + " is outside the synthesiser's range");
                return std::nullopt;
            }
            return count;
        }
        return integerIn(token, 1, 65535, "period count", line);
    }

    // ---- sampled sounds

    void startSampled(const std::vector<Token>& tokens, int64_t line) {
        finish();
        sound_ = std::make_unique<SampledSound>();
        sound_->line = line;
        if (tokens.size() != 5 && tokens.size() != 7) {
            return fail(line, "expected 'sampled ID \"NAME\" priority P [loops L]'");
        }
        if (!tokens[2].quoted) return fail(line, "the sound's name must be \"quoted\"");
        if (tokens[2].text.empty() || tokens[2].text.size() > 255)
            return fail(line, "a name has 1 to 255 characters");
        sound_->name = tokens[2].text;
        if (tokens[3].text != "priority") return fail(line, "expected 'priority P' after the name");
        if (tokens.size() == 7 && tokens[5].text != "loops")
            return fail(line, "expected 'loops L' after the priority");
        const auto id = integerIn(tokens[1], -32768, 32767, "id", line);
        const auto priority = integerIn(tokens[4], -32768, 32767, "priority", line);
        const auto loops =
            tokens.size() == 7 ? integerIn(tokens[6], -32768, 32767, "loops", line) : 0;
        if (!id || !priority || !loops) return;
        sound_->id = *id;
        sound_->priority = *priority;
        sound_->loops = *loops;
    }

    void sampledStatement(const std::vector<Token>& tokens, int64_t line) {
        const std::string& head = tokens[0].text;
        SampledSound& sound = *sound_;
        auto arguments = [&](size_t n) {
            if (tokens.size() == n + 1) return true;
            fail(line, head + " takes " + std::to_string(n) + " value(s)");
            return false;
        };
        if (head == "length") {
            if (!arguments(1)) return;
            if (auto v = decimalIn(tokens[1], 10000, 30 * kMicro, "length", line))
                sound.length = *v;
        } else if (head == "level") {
            if (!arguments(1)) return;
            if (auto v = decimalIn(tokens[1], 10000, kMicro, "level", line)) sound.level = *v;
        } else if (head == "echo") {
            if (!arguments(2)) return;
            const auto delay = decimalIn(tokens[1], 1000, 2 * kMicro, "echo delay", line);
            const auto feedback = decimalIn(tokens[2], 0, 950000, "echo feedback", line);
            if (delay && feedback) {
                sound.echoDelay = *delay;
                sound.echoFeedback = *feedback;
            }
        } else if (head == "melody") {
            melody(tokens, line);
        } else if (const auto wave = waveNamed(head)) {
            Layer layer;
            layer.wave = *wave;
            layer.line = line;
            if (layerOptions(tokens, 1, layer, nullptr)) sound.layers.push_back(layer);
        } else {
            fail(line, "unknown statement '" + head +
                           "' (length, level, echo, melody, square, triangle, saw, sine, noise)");
        }
    }

    // `melody WAVE step S notes N... [options]`: one layer per note, `step` apart; "-" rests.
    void melody(const std::vector<Token>& tokens, int64_t line) {
        const auto wave = tokens.size() > 1 ? waveNamed(tokens[1].text) : std::nullopt;
        if (!wave || *wave == Wave::noise)
            return fail(line, "expected 'melody WAVE step S notes ...' with a tonal wave");
        Layer pattern;
        pattern.wave = *wave;
        pattern.line = line;
        struct Melody {
            int64_t step = 0;
            std::vector<int64_t> notes;  // millihertz; 0 = rest
        } tune;
        if (!layerOptions(tokens, 2, pattern, &tune.notes, &tune.step)) return;
        if (tune.step == 0 || tune.notes.empty())
            return fail(line, "a melody needs 'step S' and 'notes ...'");
        if (pattern.length == 0) pattern.length = tune.step;
        if (!envelopeFits(pattern, line)) return;
        for (size_t k = 0; k < tune.notes.size(); ++k) {
            if (tune.notes[k] == 0) continue;
            Layer note = pattern;
            note.at = pattern.at + static_cast<int64_t>(k) * tune.step;
            note.freq0 = note.freq1 = tune.notes[k];
            sound_->layers.push_back(note);
        }
    }

    bool envelopeFits(const Layer& layer, int64_t line) {
        if (layer.attack + layer.release > layer.length) {
            fail(line, "attack and release together are longer than the layer");
            return false;
        }
        return true;
    }

    // Reads `key value...` pairs from tokens[first...] into `layer`. With `notes` (a melody),
    // "notes" and "step" are accepted and "freq" is not. Returns false after an error.
    bool layerOptions(const std::vector<Token>& tokens, size_t first, Layer& layer,
                      std::vector<int64_t>* notes, int64_t* step = nullptr) {
        const int64_t line = layer.line;
        std::vector<std::string> seen;
        size_t k = first;
        auto need = [&](size_t n) {
            if (k + n < tokens.size()) return true;
            fail(line, "'" + tokens[k].text + "' needs " + std::to_string(n) + " value(s)");
            return false;
        };
        // "F" or "F > G": a fixed or a moving value.
        auto range = [&](auto read, int64_t& from, int64_t& to) {
            if (!need(1)) return false;
            const auto a = read(tokens[k + 1]);
            if (!a) return false;
            from = to = *a;
            k += 2;
            if (k < tokens.size() && tokens[k].text == ">" && !tokens[k].quoted) {
                if (!need(1)) return false;
                const auto b = read(tokens[k + 1]);
                if (!b) return false;
                to = *b;
                k += 2;
            }
            return true;
        };
        auto freq = [&](const Token& t) { return frequency(t, line); };
        while (k < tokens.size()) {
            const std::string key = tokens[k].text;
            if (tokens[k].quoted) return refuse(line, "unexpected \"" + key + "\"");
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                return refuse(line, key + " given twice");
            seen.push_back(key);
            auto one = [&](int64_t low, int64_t high, const std::string& what, int64_t& into) {
                if (!need(1)) return false;
                const auto v = decimalIn(tokens[k + 1], low, high, what, line);
                if (!v) return false;
                into = *v;
                k += 2;
                return true;
            };
            bool ok = true;
            if (key == "at") {
                ok = one(0, 30 * kMicro, "start", layer.at);
            } else if (key == "for") {
                ok = one(1000, 30 * kMicro, "length", layer.length);
            } else if (key == "vol") {
                ok = one(0, kMicro, "volume", layer.volume);
            } else if (key == "duty") {
                ok = one(10000, 990000, "duty", layer.duty);
            } else if (key == "attack") {
                ok = one(0, 30 * kMicro, "attack", layer.attack);
            } else if (key == "decay") {
                ok = one(0, 30 * kMicro, "decay", layer.decay);
            } else if (key == "sustain") {
                ok = one(0, kMicro, "sustain", layer.sustain);
            } else if (key == "release") {
                ok = one(0, 30 * kMicro, "release", layer.release);
            } else if (key == "freq" && !notes) {
                ok = range(freq, layer.freq0, layer.freq1);
            } else if (key == "glide") {
                if (!need(1)) return false;
                const std::string& how = tokens[k + 1].text;
                if (how != "lin" && how != "exp") return refuse(line, "glide is 'lin' or 'exp'");
                layer.linearGlide = how == "lin";
                k += 2;
            } else if (key == "lowpass") {
                ok = range(freq, layer.lowpass0, layer.lowpass1);
            } else if (key == "vibrato" || key == "tremolo") {
                if (!need(2)) return false;
                const auto rate =
                    decimalIn(tokens[k + 1], 10000, 100 * kMicro, key + " rate", line);
                const auto depth =
                    key == "vibrato"
                        ? decimalIn(tokens[k + 2], 0, 12 * kMicro, "vibrato depth", line)
                        : decimalIn(tokens[k + 2], 0, kMicro, "tremolo depth", line);
                if (!rate || !depth) return false;
                (key == "vibrato" ? layer.vibratoRate : layer.tremoloRate) = *rate;
                (key == "vibrato" ? layer.vibratoDepth : layer.tremoloDepth) = *depth;
                k += 3;
            } else if (key == "crush") {
                if (!need(1)) return false;
                const auto v = integerIn(tokens[k + 1], 1, 8, "bits", line);
                if (!v) return false;
                layer.crushBits = *v;
                k += 2;
            } else if (key == "hold") {
                if (!need(1)) return false;
                const auto v = integerIn(tokens[k + 1], 1, 64, "hold", line);
                if (!v) return false;
                layer.hold = *v;
                k += 2;
            } else if (key == "seed") {
                if (!need(1)) return false;
                const auto v = integerIn(tokens[k + 1], 1, 4294967295, "seed", line);
                if (!v) return false;
                layer.seed = *v;
                k += 2;
            } else if (key == "repeat") {
                if (!need(3)) return false;
                if (tokens[k + 2].text != "every")
                    return refuse(line, "expected 'repeat N every S'");
                const auto n = integerIn(tokens[k + 1], 1, 64, "repeat count", line);
                const auto every =
                    decimalIn(tokens[k + 3], 1000, 30 * kMicro, "repeat interval", line);
                if (!n || !every) return false;
                layer.repeats = *n;
                layer.every = *every;
                k += 4;
            } else if (key == "step" && notes) {
                ok = one(1000, 30 * kMicro, "step", *step);
            } else if (key == "notes" && notes) {
                ++k;
                while (k < tokens.size() && !tokens[k].quoted && !isLayerKey(tokens[k].text)) {
                    if (tokens[k].text == "-") {
                        notes->push_back(0);
                    } else {
                        const auto f = frequency(tokens[k], line);
                        if (!f) return false;
                        notes->push_back(*f);
                    }
                    ++k;
                }
            } else {
                return refuse(line, "unknown or misplaced '" + key + "'");
            }
            if (!ok) return false;
        }
        if (notes) return true;  // the melody checks the rest once it knows its step
        if (layer.length == 0) return refuse(line, "a layer needs 'for SECONDS'");
        if (layer.freq0 == 0 && layer.wave != Wave::noise)
            return refuse(line, "a layer needs 'freq F'");
        return envelopeFits(layer, line);
    }

    static bool isLayerKey(std::string_view word) {
        static constexpr std::string_view keys[] = {
            "at",      "for",   "vol",   "duty",    "attack",  "decay",   "sustain",
            "release", "freq",  "glide", "lowpass", "vibrato", "tremolo", "seed",
            "repeat",  "crush", "hold",  "step",    "notes"};
        return std::find(std::begin(keys), std::end(keys), word) != std::end(keys);
    }

    // ---- tone lists

    void startTones(const std::vector<Token>& tokens, int64_t line) {
        finish();
        tones_ = std::make_unique<ToneList>();
        tones_->line = line;
        if (tokens.size() != 2) return fail(line, "expected 'tones ID'");
        if (const auto id = integerIn(tokens[1], -32768, 32767, "id", line)) tones_->id = *id;
    }

    void toneStatement(const std::vector<Token>& tokens, int64_t line) {
        ToneList& list = *tones_;
        const std::string& head = tokens[0].text;
        if (head == "rest") {
            if (tokens.size() != 2) return fail(line, "expected 'rest TICKS'");
            // A silent tone: the pitch does not matter, only its time.
            if (const auto ticks = integerIn(tokens[1], 1, 65535, "ticks", line))
                list.tones.push_back({1000, 0, *ticks});
        } else if (head == "slide") {
            if (tokens.size() != 6)
                return fail(line, "expected 'slide FROM TO STEPS AMPLITUDE TICKS'");
            const auto from = toneCount(tokens[1], line);
            const auto to = toneCount(tokens[2], line);
            const auto steps = integerIn(tokens[3], 2, 256, "steps", line);
            const auto amplitude = integerIn(tokens[4], 0, 255, "amplitude", line);
            const auto ticks = integerIn(tokens[5], 1, 65535, "ticks", line);
            if (!from || !to || !steps || !amplitude || !ticks) return;
            // Equal pitch ratios from one tone to the next: the counts move geometrically.
            const int64_t octaves = log2Q16(*to, *from);
            for (int64_t s = 0; s < *steps; ++s) {
                const int64_t count = divRound(*from * exp2Q16(octaves * s / (*steps - 1)), kOne16);
                list.tones.push_back({std::clamp<int64_t>(count, 1, 65535), *amplitude, *ticks});
            }
        } else {
            if (tokens.size() != 3) {
                return fail(line,
                            "expected 'COUNT-OR-NOTE AMPLITUDE TICKS', 'rest TICKS' or 'slide "
                            "...', found '" +
                                head + "'");
            }
            const auto count = toneCount(tokens[0], line);
            const auto amplitude = integerIn(tokens[1], 0, 255, "amplitude", line);
            const auto ticks = integerIn(tokens[2], 1, 65535, "ticks", line);
            if (count && amplitude && ticks) list.tones.push_back({*count, *amplitude, *ticks});
        }
    }

    // ---- writing the block that ends here

    void finish() {
        if (sound_) finishSampled(*sound_);
        if (tones_) finishTones(*tones_);
        sound_.reset();
        tones_.reset();
    }

    void finishSampled(const SampledSound& sound);  // in the renderer's section

    void finishTones(const ToneList& list) {
        if (list.bad) return;
        if (list.tones.empty())
            return error(list.line, "tones " + std::to_string(list.id) + " has no tones");
        std::vector<uint8_t> data = {0xFF, 0xFF};
        for (const Tone& tone : list.tones) {
            for (int64_t value : {tone.count, tone.amplitude, tone.ticks}) {
                data.push_back(static_cast<uint8_t>(u16(value) >> 8));
                data.push_back(static_cast<uint8_t>(u8(value)));
            }
        }
        data.insert(data.end(), 6, 0);  // the end marker: a tone of count 0
        images_.add(Image::app, Resource("SOND", list.id, std::nullopt, std::move(data)),
                    source_.name, list.line, diagnostics_);
    }

    const SourceFile& source_;
    ImageSet& images_;
    Diagnostics& diagnostics_;
    // The block being read, if any (at most one of the two).
    std::unique_ptr<SampledSound> sound_;
    std::unique_ptr<ToneList> tones_;
};

// ---- The renderer -------------------------------------------------------------------------

// PolyBLEP: the correction that rounds off a step of the naive wave at phase 0, for a phase `t`
// and a phase step `dt`, both Q16 of a cycle. It keeps square and saw waves from aliasing.
int64_t polyBlep(int64_t t, int64_t dt) {
    if (dt <= 0) return 0;
    if (t < dt) {
        const int64_t x = t * kOne16 / dt;
        return 2 * x - (x * x >> 16) - kOne16;
    }
    if (t > kOne16 - dt) {
        const int64_t x = (t - kOne16) * kOne16 / dt;
        return (x * x >> 16) + 2 * x + kOne16;
    }
    return 0;
}

// The coefficient of a one-pole low-pass at `milliHz`, Q16: w / (w + rate), w = 2 pi f.
int64_t lowpassCoefficient(int64_t milliHz) {
    const int64_t w = milliHz * 6283185 / kMicro;
    return w * kOne16 / (w + kRateMilliHz);
}

// Adds one pass of a layer, starting at sample `start`, to `mix` (Q15 per unit of volume).
void renderLayer(const Layer& layer, int64_t start, uint32_t seed, std::vector<int64_t>& mix) {
    const int64_t n = samplesOf(layer.length);
    const int64_t attack = samplesOf(layer.attack), decay = samplesOf(layer.decay),
                  release = samplesOf(layer.release);
    const int64_t sustain = layer.sustain * kOne16 / kMicro;
    const int64_t volume = layer.volume * kOne16 / kMicro;
    const int64_t duty = layer.duty * kOne16 / kMicro;
    const int64_t step0 = phaseStep(layer.freq0), step1 = phaseStep(layer.freq1);
    const int64_t octaves =
        layer.freq0 > 0 && layer.freq1 != layer.freq0 ? log2Q16(layer.freq1, layer.freq0) : 0;
    const int64_t vibratoStep = phaseStep(layer.vibratoRate / 1000),
                  tremoloStep = phaseStep(layer.tremoloRate / 1000);
    const int64_t vibratoDepth = layer.vibratoDepth * kOne16 / (12 * kMicro);  // octaves, Q16
    const int64_t tremoloDepth = layer.tremoloDepth * kOne16 / kMicro;

    uint32_t phase = layer.wave == Wave::triangle ? 0x40000000u : 0;  // a triangle starts at 0
    uint32_t vibratoPhase = 0, tremoloPhase = 0, noise = seed;
    int64_t noiseValue = 0, pole1 = 0, pole2 = 0, held = 0;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t at = start + i;
        if (at >= static_cast<int64_t>(mix.size())) break;

        // The pitch: the glide from freq0 to freq1 across the layer, then the vibrato.
        int64_t step = step0;
        if (step1 != step0) {
            step = layer.linearGlide ? step0 + (step1 - step0) * i / n
                                     : step0 * exp2Q16(octaves * i / n) >> 16;
        }
        if (vibratoDepth > 0) {
            step = step * exp2Q16(vibratoDepth * sineOf(vibratoPhase) >> 15) >> 16;
            vibratoPhase += static_cast<uint32_t>(vibratoStep);
        }

        // The wave, Q16, swinging about 0 with no steady offset.
        const int64_t t = phase >> 16, dt = std::min<int64_t>(step >> 16, kOne16 / 2);
        int64_t value = 0;
        switch (layer.wave) {
            case Wave::square: {
                value = t < duty ? kOne16 : -kOne16;
                value += polyBlep(t, dt) - polyBlep((t - duty + kOne16) % kOne16, dt);
                value -= 2 * duty - kOne16;  // a narrow pulse spends less time high: centre it
                break;
            }
            case Wave::saw: value = 2 * t - kOne16 - polyBlep(t, dt); break;
            case Wave::triangle:
                value = t < kOne16 / 2 ? 4 * t - kOne16 : 3 * kOne16 - 4 * t;
                break;
            case Wave::sine: value = sineOf(phase) * 2; break;
            case Wave::noise:
                if (layer.freq0 == 0 || i == 0)
                    noiseValue = int64_t(xorshift(noise) >> 15) - kOne16;
                value = noiseValue;
                break;
        }
        const uint32_t before = phase;
        phase += static_cast<uint32_t>(step);
        if (layer.wave == Wave::noise && layer.freq0 != 0 && phase < before) {
            noiseValue = int64_t(xorshift(noise) >> 15) - kOne16;  // a new value once a cycle
        }

        // Two one-pole low-passes in a row, their cut-off moving across the layer.
        if (layer.lowpass0 > 0) {
            const int64_t cutoff = layer.lowpass0 + (layer.lowpass1 - layer.lowpass0) * i / n;
            const int64_t a = lowpassCoefficient(cutoff);
            pole1 += a * (value - pole1) >> 16;
            pole2 += a * (pole1 - pole2) >> 16;
            value = pole2;
        }

        // Grit, before the envelope so that fades stay smooth: fewer levels, fewer samples.
        if (layer.crushBits > 0) {
            const int64_t grain = 2 * kOne16 >> layer.crushBits;
            value = divRound(value, grain) * grain;
        }
        if (i % layer.hold == 0) held = value;
        value = held;

        // The envelope: a linear attack, an exponential decay towards the sustain level, and a
        // release that ends at exactly zero on the layer's last sample.
        int64_t level = kOne16;
        if (i < attack) {
            level = i * kOne16 / attack;
        } else if (decay > 0) {
            level =
                sustain + ((kOne16 - sustain) * exp2Q16(-6 * kOne16 * (i - attack) / decay) >> 16);
        } else {
            level = sustain;
        }
        if (release > 0 && i >= n - release) {
            const int64_t left = n - i;
            level = level * left / release * left / release;
        }
        if (tremoloDepth > 0) {
            level = level * (kOne16 - (tremoloDepth * (32768 - sineOf(tremoloPhase)) >> 16)) >> 16;
            tremoloPhase += static_cast<uint32_t>(tremoloStep);
        }
        mix[static_cast<size_t>(at)] += (value * level >> 16) * volume >> 17;  // Q16 wave to Q15
    }
}

void SoundsCompiler::finishSampled(const SampledSound& sound) {
    if (sound.bad) return;
    const std::string where = "sampled " + std::to_string(sound.id);
    if (sound.length == 0) return error(sound.line, where + " needs 'length SECONDS'");
    if (sound.layers.empty()) return error(sound.line, where + " has no layers");
    const int64_t length = samplesOf(sound.length);
    const int64_t total = (length + kFrameLength - 1) / kFrameLength * kFrameLength;

    std::vector<int64_t> mix(static_cast<size_t>(total), 0);
    for (size_t k = 0; k < sound.layers.size(); ++k) {
        const Layer& layer = sound.layers[k];
        for (int64_t r = 0; r < layer.repeats; ++r) {
            const int64_t start = layer.at + r * layer.every;
            if (start + layer.length > sound.length) {
                return error(layer.line, "the layer runs past the sound's length");
            }
            // Every noise layer, and every repeat of one, has its own fixed seed, so that no two
            // move in step.
            const int64_t base =
                layer.seed != 0 ? layer.seed : 0x9E3779B9 ^ (int64_t(k) * 7919 + 1);
            const uint32_t seed = static_cast<uint32_t>(u32(base + r * 0x2545F491));
            renderLayer(layer, samplesOf(start), seed != 0 ? seed : 1, mix);
        }
    }

    if (sound.echoDelay > 0) {
        const int64_t delay = samplesOf(sound.echoDelay);
        const int64_t feedback = sound.echoFeedback * kOne16 / kMicro;
        for (int64_t i = delay; i < length; ++i) {
            mix[static_cast<size_t>(i)] += mix[static_cast<size_t>(i - delay)] * feedback >> 16;
        }
    }

    int64_t peak = 0;
    for (int64_t v : mix) peak = std::max(peak, v < 0 ? -v : v);
    if (peak == 0) return error(sound.line, where + " is silent");

    // To 8 bits: the peak becomes `level` of full scale (127 steps either side of 128).
    std::vector<int64_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = divRound(mix[i] * sound.level / 1000 * 127, peak * 1000);
    // A short fade to silence at the end, so nothing cut off by the length clicks.
    const int64_t fade = std::min<int64_t>(samplesOf(5000), length);
    for (int64_t i = length - fade; i < length; ++i) {
        out[static_cast<size_t>(i)] =
            divRound(out[static_cast<size_t>(i)] * (length - i), fade + 1);
    }
    for (int64_t i = length; i < total; ++i) out[static_cast<size_t>(i)] = 0;

    std::vector<uint8_t> data = {static_cast<uint8_t>(u16(sound.priority) >> 8),
                                 static_cast<uint8_t>(u8(sound.priority)),
                                 static_cast<uint8_t>(u16(sound.loops) >> 8),
                                 static_cast<uint8_t>(u8(sound.loops)),
                                 0,
                                 0,
                                 0,
                                 0};
    for (int64_t v : out)
        data.push_back(static_cast<uint8_t>(128 + std::clamp<int64_t>(v, -127, 127)));
    images_.add(Image::sounds, Resource("SMSD", sound.id, sound.name, std::move(data)),
                source_.name, sound.line, diagnostics_);
}

// ---- The WAV review writer ----------------------------------------------------------------

void putLE(std::vector<uint8_t>& out, int64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(u8(value >> (8 * k))));
}

std::vector<uint8_t> wavFile(const std::vector<uint8_t>& samples, int64_t rate) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    putLE(out, 36 + static_cast<int64_t>(samples.size()), 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, 1, 2);  // mono
    putLE(out, rate, 4);
    putLE(out, rate, 4);  // bytes a second
    putLE(out, 1, 2);     // bytes a frame
    putLE(out, 8, 2);     // bits a sample: unsigned 8-bit
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    putLE(out, static_cast<int64_t>(samples.size()), 4);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// A tone sequence played as the game's square-wave synthesiser plays it (full volume: a tone
// of amplitude 255 swings by half of full scale), at `rate` samples a second.
std::vector<uint8_t> renderToneSequence(const std::vector<uint8_t>& data, int64_t rate) {
    std::vector<uint8_t> out;
    double phase = 0;
    for (size_t at = 2; at + 6 <= data.size(); at += 6) {
        const int64_t count = data[at] << 8 | data[at + 1];
        const int64_t amplitude = data[at + 2] << 8 | data[at + 3];
        const int64_t ticks = data[at + 4] << 8 | data[at + 5];
        if (count == 0) break;
        const int64_t n = ticks * rate * 100 / 6015;
        for (int64_t i = 0; i < n; ++i) {
            phase += 783360.0 / static_cast<double>(count) / static_cast<double>(rate);
            phase -= static_cast<int64_t>(phase);
            const int64_t swing = std::min<int64_t>(amplitude, 255) * 127 / 510;
            out.push_back(static_cast<uint8_t>(128 + (phase < 0.5 ? swing : -swing)));
        }
    }
    return out;
}

std::string fileSafe(const std::string& name) {
    std::string safe;
    for (char c : name) safe.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '-');
    return safe;
}

std::string padded(int64_t id) {
    std::string text = std::to_string(id < 0 ? -id : id);
    while (text.size() < 3) text.insert(text.begin(), '0');
    return (id < 0 ? "m" : "") + text;
}

}  // namespace

void compileSounds(const SourceFile& source, ImageSet& images, Diagnostics& diagnostics) {
    SoundsCompiler(source, images, diagnostics).run();
}

void writeSoundReview(const ImageSet& images, const std::filesystem::path& folder,
                      Diagnostics& diagnostics) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure)
        return diagnostics.error(folder.string(), 0, "cannot create: " + failure.message());
    constexpr int64_t wavRate = 22255;  // the nearest whole rate to the sounds' own
    auto write = [&](const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) diagnostics.error(path.string(), 0, "cannot write");
    };
    for (const Resource& r : images.resources(Image::sounds)) {
        if (r.type != "SMSD" || r.data.size() < 8) continue;
        const std::vector<uint8_t> samples(r.data.begin() + 8, r.data.end());
        write(folder / ("smsd-" + padded(r.id) + "-" + fileSafe(r.name.value_or("")) + ".wav"),
              wavFile(samples, wavRate));
    }
    for (const Resource& r : images.resources(Image::app)) {
        if (r.type != "SOND") continue;
        write(folder / ("sond-" + padded(r.id) + ".wav"),
              wavFile(renderToneSequence(r.data, wavRate), wavRate));
    }
}
