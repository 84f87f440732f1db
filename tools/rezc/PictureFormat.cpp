// The "picture" source format: the game's instruction pages as short drawing scripts, compiled
// to PICT resources (version 1 or 2) that the game's picture player draws. assets/README.md is
// the user's description; in short:
//
//   ; a comment runs from ";" to the end of the line
//   picture 1 version 1 frame 452 205 colour-version 1001
//   font 2 18 bold                       ; font number, size, face words
//   colour blue                          ; the game's colour names; version 2 only
//   text 18 12 "How to play"             ; baseline v, left h (also: text centre|right V H "..")
//   para 40 12 200 12 "Long text that is  ; top baseline, left, width, line step
//     "wrapped to the width."            ; a line starting with a quote continues the last
//   line 30 12 30 440                    ; v h v h [v h ...], a polyline
//   rect paint 40 12 76 48 [black]       ; frame|paint|erase|invert, or fill ... PATTERN
//   sprite 11 44 16 [scale 2]            ; a shape from assets/shapes, top-left at (v, h)
//   scene 30 240 190 440 [background black]
//     sprite 1 70 92                     ; inside a scene, positions are the scene's own
//     fill 0 0 4 200 grey / frame ... / line v h v h COLOUR / dot v h COLOUR
//   end
//
// Points are (v, h) and rectangles (top, left, bottom, right), as the player reads them; text
// positions are baselines. Everything must lie inside the frame: the compiler refuses text,
// lines, rectangles, sprites and scenes that would be clipped.
//
// The picture borrows from the other sources: sprites from assets/shapes (bits and ShCl colour),
// the colour table from assets/app (CENT), and font widths from assets/fonts, which the compiler
// reads by compiling those folders on its own. So a page always shows the current sprites.
//
// Output, byte for byte what the player reads: the size word, the frame, then for version 1 the
// version opcode 11 01 and one-byte opcodes, for version 2 the words 0011 02FF, a HeaderOp and
// word opcodes at even offsets (a zero pad byte where needed). Every picture starts with a clip
// region equal to its frame. Text uses DHText, DVText or DHDVText when the move from the last
// text position fits their unsigned byte offsets (the position starts at the picture's origin
// (0, 0)), else LongText. Lines use ShortLine/ShortLineFrom when the step fits a signed byte.
// A rectangle equal to the last one uses the same-rectangle opcodes. Sprites are PackBitsRect
// images of at least 8 bytes a row (so they are packed), drawn in mode srcBic: their ink takes
// the background colour, set to the sprite's colour in version 2 and left white in version 1,
// so a sprite on a black tile looks as it does on the play field in both colour and black and
// white. A scene is one packed image: an 8-bit indexed pixel map with the game's 16 colours in
// version 2, a 1-bit bitmap (black stays black, every other colour is white) in version 1.
// Version 1 pictures are black and white: colour statements are left out of them.
//
// Sections: the library, reading the script, the opcode writer, the page compiler, entry point.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Bytes.h"
#include "SourceFormat.h"
#include "SourceText.h"
#include "Truncate.h"

namespace fs = std::filesystem;

namespace {

// ---- the library ------------------------------------------------------------------------------

struct Rgb {
    int64_t red = 0, green = 0, blue = 0;
};

// Advance widths of one font strike, from its FONT record.
struct FontMetrics {
    int64_t firstChar = 0, lastChar = -1, ascent = 0, descent = 0;
    std::vector<int64_t> offsetWidth;  // one entry per character from firstChar; -1 = missing
};

struct Library {
    std::map<int64_t, std::vector<uint8_t>> shapes;            // SHPE id -> data
    std::map<int64_t, int64_t> shapeColours;                   // ShCl id -> colour index 0-15
    std::array<Rgb, 16> colours{};                             // CENT 0-15
    std::map<std::pair<int64_t, int64_t>, FontMetrics> fonts;  // (font, size)
};

std::optional<FontMetrics> readFont(const std::vector<uint8_t>& d) {
    if (d.size() < 26) return std::nullopt;
    FontMetrics m;
    m.firstChar = bigS16(d, 2);
    m.lastChar = bigS16(d, 4);
    m.ascent = bigS16(d, 18);
    m.descent = bigS16(d, 20);
    const size_t table = 16 + 2 * static_cast<size_t>(u16(bigS16(d, 16)));
    for (int64_t c = m.firstChar; c <= m.lastChar; ++c) {
        const size_t at = table + 2 * static_cast<size_t>(c - m.firstChar);
        m.offsetWidth.push_back(at + 2 <= d.size() ? bigS16(d, static_cast<int64_t>(at)) : -1);
    }
    return m;
}

// Compiles the colour table, the shapes and the fonts from their own sources beside the
// picture's folder. Their errors are not reported here: the compiler's run reports them where
// they are. `source.name` is the path below the assets folder, so the folder is `source.path`
// with as many trailing parts removed.
Library loadLibrary(const SourceFile& source) {
    fs::path root = source.path;
    const fs::path name = source.name;
    for (auto part = name.begin(); part != name.end(); ++part) root = root.parent_path();
    ImageSet scratch;
    Diagnostics ignored;
    for (const char* folder : {"app", "fonts", "shapes"}) {
        std::error_code failure;
        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator it(root / folder, failure), end;
             !failure && it != end; it.increment(failure)) {
            const SourceFormat* format = formatFor(it->path());
            if (it->is_regular_file() && format && format->extension != ".picture")
                files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            SourceFile other{
                file.lexically_relative(root).generic_string(), file,
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
            formatFor(file)->compile(other, scratch, ignored);
        }
    }
    Library library;
    for (const Resource& r : scratch.resources(Image::app)) {
        if (r.type == "SHPE" && r.data.size() >= 2) library.shapes[r.id] = r.data;
        if (r.type == "ShCl" && r.data.size() >= 2) library.shapeColours[r.id] = r.data[1] & 15;
        if (r.type == "CENT" && r.id >= 0 && r.id < 16 && r.data.size() >= 6)
            library.colours[static_cast<size_t>(r.id)] =
                Rgb{u16(bigS16(r.data, 0)), u16(bigS16(r.data, 2)), u16(bigS16(r.data, 4))};
        if (r.type == "FONT" && r.data.size() > 26)
            if (auto m = readFont(r.data)) library.fonts[{r.id / 128, r.id % 128}] = *m;
    }
    // The two raw records stand for the system font at 12 points and font 3 at 9 points, as the
    // game's font manager installs them.
    const std::pair<const char*, std::pair<int64_t, int64_t>> records[] = {{"chicago12", {0, 12}},
                                                                           {"geneva9", {3, 9}}};
    for (const auto& [name, key] : records)
        if (auto m = readFont(scratch.fontRecord(name))) library.fonts[key] = *m;
    return library;
}

// ---- reading the script -------------------------------------------------------------------------

// A statement token; a quoted text also carries its bytes in Mac OS Roman.
struct Token : LineToken {
    std::vector<uint8_t> bytes;
};

struct Statement {
    int64_t line = 0;
    std::vector<Token> tokens;
};

// Splits the source into statements: one a line, a line that starts with a quoted text
// continuing the statement before it. Errors name the line; a line with an error is dropped.
std::vector<Statement> readStatements(const SourceFile& source, Diagnostics& diagnostics) {
    std::vector<Statement> statements;
    forEachLine(source.text, [&](std::string_view line, int64_t number) {
        std::vector<LineToken> words;
        const bool closed = splitStatement(line, words);
        std::vector<Token> tokens;
        for (LineToken& word : words) {
            Token token{std::move(word), {}};
            if (token.quoted) {
                const auto encoded = Bytes::encodeMacRoman(token.text);
                if (!encoded) {
                    diagnostics.error(
                        source.name, number,
                        "text \"" + token.text + "\" has a character Mac OS Roman lacks");
                    return;
                }
                token.bytes = *encoded;
            }
            tokens.push_back(std::move(token));
        }
        if (!closed) {
            diagnostics.error(source.name, number, "unterminated \"");
            return;
        }
        if (tokens.empty()) return;
        if (tokens.front().quoted && !statements.empty()) {
            auto& previous = statements.back().tokens;
            previous.insert(previous.end(), tokens.begin(), tokens.end());
        } else {
            statements.push_back(Statement{number, std::move(tokens)});
        }
    });
    return statements;
}

const std::array<std::string_view, 16> kColourNames = {
    "white", "red",          "green",      "blue",      "yellow", "cyan",  "magenta", "pink",
    "grey",  "yellow-green", "light-blue", "sea-green", "violet", "brown", "orange",  "black"};
constexpr int64_t kWhite = 0, kBlack = 15;

std::optional<int64_t> colourIndex(std::string_view name) {
    for (size_t k = 0; k < kColourNames.size(); ++k)
        if (kColourNames[k] == name) return static_cast<int64_t>(k);
    return std::nullopt;
}

struct Rect16 {
    int64_t top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Rect16&) const = default;
    bool inside(const Rect16& o) const {
        return top >= o.top && left >= o.left && bottom <= o.bottom && right <= o.right;
    }
};

std::string describe(const Rect16& r) {
    return "(" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " +
           std::to_string(r.bottom) + ", " + std::to_string(r.right) + ")";
}

// ---- the opcode writer
// ----------------------------------------------------------------------------

// PackBits: repeats of three or more equal bytes as a run (flag 257 - n), the rest as literals
// (flag n - 1), at most 128 bytes a flag.
std::vector<uint8_t> packBits(const std::vector<uint8_t>& row) {
    std::vector<uint8_t> out;
    const size_t n = row.size();
    auto runAt = [&](size_t i) {
        size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        return run;
    };
    for (size_t i = 0; i < n;) {
        const size_t run = runAt(i);
        if (run >= 3) {
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t j = i;
        while (j < n && j - i < 128 && (j == i || runAt(j) < 3)) ++j;
        out.push_back(static_cast<uint8_t>(j - i - 1));
        out.insert(out.end(), row.begin() + static_cast<long>(i),
                   row.begin() + static_cast<long>(j));
        i = j;
    }
    return out;
}

class OpcodeWriter {
public:
    OpcodeWriter(int64_t version, const Rect16& frame) : version_(version) {
        word(0);  // the size, filled in by finish
        rect(frame);
        if (version == 2) {
            word(0x0011);
            word(0x02FF);
            opcode(0x0C00);
            word(0xFFFE);  // extended version 2 header: version -2, reserved
            word(0);
            long32(0x00480000);  // 72 dpi across and down
            long32(0x00480000);
            rect(frame);
            long32(0);
        } else {
            byte(0x11);
            byte(0x01);
        }
    }

    void opcode(int64_t op) {
        if (version_ == 2) {
            if (out_.size() % 2) byte(0);
            word(op);
        } else {
            byte(op);
        }
    }
    void byte(int64_t v) { out_.push_back(static_cast<uint8_t>(u8(v))); }
    void word(int64_t v) {
        byte(u16(v) >> 8);
        byte(u16(v) & 0xFF);
    }
    void long32(int64_t v) {
        word(u32(v) >> 16);
        word(u32(v) & 0xFFFF);
    }
    void rect(const Rect16& r) {
        word(r.top);
        word(r.left);
        word(r.bottom);
        word(r.right);
    }
    void bytes(const std::vector<uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void text(const std::vector<uint8_t>& t) {
        byte(static_cast<int64_t>(t.size()));
        bytes(t);
    }

    // Ends the picture and returns its bytes with the size word set.
    std::vector<uint8_t> finish() {
        opcode(0xFF);
        const int64_t size = static_cast<int64_t>(out_.size());
        out_[0] = static_cast<uint8_t>((size >> 8) & 0xFF);
        out_[1] = static_cast<uint8_t>(size & 0xFF);
        return std::move(out_);
    }

private:
    int64_t version_;
    std::vector<uint8_t> out_;
};

// A PackBitsRect (or, for rows under 8 bytes, an image the player reads unpacked) with its rows.
// `pixelMap` writes the pixel-map record and the game's colour table after the bounds.
void writeImage(OpcodeWriter& w, int64_t rowBytes, const Rect16& bounds, const Rect16& dst,
                int64_t mode, const std::vector<std::vector<uint8_t>>& rows,
                const std::array<Rgb, 16>* pixelMap) {
    w.opcode(0x98);
    w.word(pixelMap ? (0x8000 | rowBytes) : rowBytes);
    w.rect(bounds);
    if (pixelMap) {
        w.word(0);    // pixel-map version
        w.word(0);    // pack type: the default, PackBits by rows
        w.long32(0);  // pack size
        w.long32(0x00480000);
        w.long32(0x00480000);
        w.word(0);    // pixel type: indexed
        w.word(8);    // pixel size
        w.word(1);    // component count
        w.word(8);    // component size
        w.long32(0);  // plane bytes
        w.long32(0);  // colour table handle
        w.long32(0);  // reserved
        w.long32(0);  // colour table seed
        w.word(0);    // flags: each entry carries its pixel value
        w.word(15);   // entries minus one
        for (int64_t k = 0; k < 16; ++k) {
            const Rgb& c = (*pixelMap)[static_cast<size_t>(k)];
            w.word(k);
            w.word(c.red);
            w.word(c.green);
            w.word(c.blue);
        }
    }
    w.rect(Rect16{0, 0, bounds.bottom - bounds.top, bounds.right - bounds.left});
    w.rect(dst);
    w.word(mode);
    for (const auto& row : rows) {
        if (rowBytes < 8) {
            w.bytes(row);
            continue;
        }
        const std::vector<uint8_t> packed = packBits(row);
        if (rowBytes > 250)
            w.word(static_cast<int64_t>(packed.size()));
        else
            w.byte(static_cast<int64_t>(packed.size()));
        w.bytes(packed);
    }
}

// ---- the page compiler
// ----------------------------------------------------------------------------

constexpr int64_t kSrcCopy = 0, kSrcBic = 3;

struct TextState {
    int64_t font = 0, size = 0, face = 0, mode = 1;
    bool operator==(const TextState&) const = default;
};

struct PenState {
    int64_t sizeV = 1, sizeH = 1, mode = 8;
    std::array<uint8_t, 8> pattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

const std::map<std::string_view, std::array<uint8_t, 8>> kPatterns = {
    {"black", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"dark-grey", {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}},
    {"grey", {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {"light-grey", {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}},
    {"white", {0, 0, 0, 0, 0, 0, 0, 0}},
};

const std::map<std::string_view, int64_t> kTextModes = {
    {"copy", 0}, {"or", 1}, {"xor", 2}, {"bic", 3}};
const std::map<std::string_view, int64_t> kFaces = {
    {"plain", 0},   {"bold", 1},    {"italic", 2},    {"underline", 4},
    {"outline", 8}, {"shadow", 16}, {"condense", 32}, {"extend", 64}};

// A scene being painted: colour indexes, row by row.
struct Canvas {
    bool broken = false;  // its scene line was refused: the lines up to "end" are passed over
    Rect16 place;         // in the picture
    int64_t width = 0, height = 0;
    std::vector<int64_t> pixels;
    int64_t line = 0;
};

// Compiles one picture (one version) from the statements. Used twice for a page with a colour
// version; only the first run reports errors.
class PageCompiler {
public:
    PageCompiler(const SourceFile& source, const Library& library, Diagnostics& diagnostics,
                 bool report)
        : source_(source), library_(library), diagnostics_(diagnostics), report_(report) {}

    // Returns the picture, or nothing after an error.
    std::optional<std::vector<uint8_t>> compile(const std::vector<Statement>& body, int64_t version,
                                                const Rect16& frame) {
        version_ = version;
        frame_ = frame;
        writer_.emplace(version, frame);
        writer_->opcode(0x01);  // clip to the frame
        writer_->word(10);
        writer_->rect(frame);
        for (const Statement& s : body) {
            line_ = s.line;
            if (canvas_)
                sceneStatement(s.tokens);
            else
                statement(s.tokens);
        }
        if (canvas_) error(canvas_->line, "the scene has no 'end'");
        if (failed_) return std::nullopt;
        return writer_->finish();
    }

private:
    // ---- errors and arguments

    void error(int64_t line, const std::string& message) {
        failed_ = true;
        if (report_) diagnostics_.error(source_.name, line, message);
    }
    void error(const std::string& message) { error(line_, message); }

    // Reads a whole number in the signed 16-bit range at tokens[k].
    std::optional<int64_t> number(const std::vector<Token>& t, size_t k) {
        if (k >= t.size() || t[k].quoted) {
            error("expected a number after '" + t[k - 1].text + "'");
            return std::nullopt;
        }
        const auto v = integer(t[k].text);
        if (!v || *v < -32768 || *v > 32767) {
            error("'" + t[k].text + "' is not a number from -32768 to 32767");
            return std::nullopt;
        }
        return v;
    }
    std::optional<std::vector<int64_t>> numbers(const std::vector<Token>& t, size_t from,
                                                size_t count) {
        std::vector<int64_t> values;
        for (size_t k = from; k < from + count; ++k) {
            const auto v = number(t, k);
            if (!v) return std::nullopt;
            values.push_back(*v);
        }
        return values;
    }
    std::optional<int64_t> colour(const Token& t) {
        const auto c = t.quoted ? std::nullopt : colourIndex(t.text);
        if (!c) error("'" + t.text + "' is not one of the game's colours (white, red, ..., black)");
        return c;
    }
    bool within(const Rect16& r, const std::string& what) {
        if (r.inside(frame_)) return true;
        error(what + " " + describe(r) + " runs out of the frame " + describe(frame_));
        return false;
    }

    // ---- state, written only when a drawing needs it and it changed

    void syncColours(int64_t fg, int64_t bk) {
        if (version_ != 2) return;
        auto put = [&](int64_t op, int64_t wanted, int64_t& written) {
            if (wanted == written) return;
            const Rgb& c = library_.colours[static_cast<size_t>(wanted)];
            writer_->opcode(op);
            writer_->word(c.red);
            writer_->word(c.green);
            writer_->word(c.blue);
            written = wanted;
        };
        put(0x1A, fg, writtenFg_);
        put(0x1B, bk, writtenBk_);
    }
    void syncText() {
        if (text_.font != writtenText_.font) {
            writer_->opcode(0x03);
            writer_->word(text_.font);
        }
        if (text_.face != writtenText_.face) {
            writer_->opcode(0x04);
            writer_->byte(text_.face);
            if (version_ == 2) writer_->byte(0);
        }
        if (text_.mode != writtenText_.mode) {
            writer_->opcode(0x05);
            writer_->word(text_.mode);
        }
        if (text_.size != writtenText_.size) {
            writer_->opcode(0x0D);
            writer_->word(text_.size);
        }
        writtenText_ = text_;
    }
    void syncPen() {
        if (pen_.sizeV != writtenPen_.sizeV || pen_.sizeH != writtenPen_.sizeH) {
            writer_->opcode(0x07);
            writer_->word(pen_.sizeV);
            writer_->word(pen_.sizeH);
        }
        if (pen_.mode != writtenPen_.mode) {
            writer_->opcode(0x08);
            writer_->word(pen_.mode);
        }
        if (pen_.pattern != writtenPen_.pattern) {
            writer_->opcode(0x09);
            for (uint8_t b : pen_.pattern) writer_->byte(b);
        }
        writtenPen_ = pen_;
    }

    // ---- statements

    void statement(const std::vector<Token>& t) {
        const std::string& verb = t[0].text;
        if (t[0].quoted) return error("a text must follow a statement");
        if (verb == "font") return fontStatement(t);
        if (verb == "textmode") {
            if (t.size() != 2 || !kTextModes.count(t[1].text))
                return error("expected 'textmode copy|or|xor|bic'");
            text_.mode = kTextModes.at(t[1].text);
            return;
        }
        if (verb == "colour" || verb == "background") {
            if (t.size() != 2) return error("expected '" + verb + " NAME'");
            if (const auto c = colour(t[1])) (verb == "colour" ? fg_ : bk_) = *c;
            return;
        }
        if (verb == "pen") {
            if (t.size() != 3) return error("expected 'pen WIDTH HEIGHT'");
            const auto v = numbers(t, 1, 2);
            if (!v) return;
            if ((*v)[0] < 0 || (*v)[1] < 0) return error("a pen is at least 0 pixels");
            pen_.sizeH = (*v)[0];
            pen_.sizeV = (*v)[1];
            return;
        }
        if (verb == "penpattern") {
            if (t.size() != 2 || !kPatterns.count(t[1].text))
                return error("expected 'penpattern black|dark-grey|grey|light-grey|white'");
            pen_.pattern = kPatterns.at(t[1].text);
            return;
        }
        if (verb == "text") return textStatement(t);
        if (verb == "para") return paraStatement(t);
        if (verb == "line") return lineStatement(t);
        if (verb == "rect") return rectStatement(t);
        if (verb == "sprite") return spriteStatement(t);
        if (verb == "scene") return sceneStart(t);
        if (verb == "end") return error("'end' without a scene");
        if (verb == "picture") return error("one picture a file: a second 'picture' line");
        error("unknown statement '" + verb + "'");
    }

    void fontStatement(const std::vector<Token>& t) {
        if (t.size() < 3) return error("expected 'font NUMBER SIZE [face ...]'");
        const auto v = numbers(t, 1, 2);
        if (!v) return;
        int64_t face = 0;
        for (size_t k = 3; k < t.size(); ++k) {
            if (!kFaces.count(t[k].text)) return error("unknown face '" + t[k].text + "'");
            face |= kFaces.at(t[k].text);
        }
        const int64_t size = (*v)[1] == 0 ? 12 : (*v)[1];
        if (!library_.fonts.count({(*v)[0], size}))
            return error("font " + std::to_string((*v)[0]) + " has no " + std::to_string(size) +
                         "-point strike in assets/fonts");
        text_.font = (*v)[0];
        text_.size = (*v)[1];
        text_.face = face;
    }

    const FontMetrics& metrics() const {
        return library_.fonts.at({text_.font, text_.size == 0 ? 12 : text_.size});
    }

    // The pen advance of a text in the current font and face; nothing (after an error) when a
    // character is not in the font.
    std::optional<int64_t> width(const std::vector<uint8_t>& bytes) {
        if (!library_.fonts.count({text_.font, text_.size == 0 ? 12 : text_.size})) {
            error("no font with a strike for the text: give a 'font' line first");
            return std::nullopt;
        }
        const FontMetrics& m = metrics();
        const int64_t extra =
            (text_.face & 1) + ((text_.face >> 3) & 1) + ((text_.face >> 4) & 1) * 2;
        int64_t total = 0;
        for (uint8_t c : bytes) {
            const int64_t ow = c >= m.firstChar && c <= m.lastChar
                                   ? m.offsetWidth[static_cast<size_t>(c - m.firstChar)]
                                   : -1;
            if (ow == -1) {
                error("character " + std::to_string(c) + " (Mac OS Roman) is not in font " +
                      std::to_string(text_.font) + " at " +
                      std::to_string(metrics().ascent + metrics().descent) + " pixels");
                return std::nullopt;
            }
            total += (ow & 0xFF) + extra;
        }
        return total;
    }

    // Draws one line of text with its baseline at v and its left edge at h.
    void drawText(int64_t v, int64_t h, const std::vector<uint8_t>& bytes) {
        if (bytes.size() > 255) return error("a text is at most 255 bytes");
        const auto w = width(bytes);
        if (!w) return;
        const FontMetrics& m = metrics();
        if (!within(Rect16{v - m.ascent, h, v + m.descent, h + *w}, "text")) return;
        syncColours(fg_, bk_);
        syncText();
        const int64_t dv = v - textV_, dh = h - textH_;
        if (dv == 0 && dh > 0 && dh <= 255) {
            writer_->opcode(0x29);
            writer_->byte(dh);
        } else if (dh == 0 && dv > 0 && dv <= 255) {
            writer_->opcode(0x2A);
            writer_->byte(dv);
        } else if (dv >= 0 && dv <= 255 && dh >= 0 && dh <= 255) {
            writer_->opcode(0x2B);
            writer_->byte(dh);
            writer_->byte(dv);
        } else {
            writer_->opcode(0x28);
            writer_->word(v);
            writer_->word(h);
        }
        writer_->text(bytes);
        textV_ = v;
        textH_ = h;
    }

    // The quoted texts from tokens[k] on, joined by spaces.
    std::optional<std::vector<uint8_t>> joinedText(const std::vector<Token>& t, size_t k) {
        if (k >= t.size()) {
            error("expected a quoted text");
            return std::nullopt;
        }
        std::vector<uint8_t> all;
        for (; k < t.size(); ++k) {
            if (!t[k].quoted) {
                error("expected a quoted text, found '" + t[k].text + "'");
                return std::nullopt;
            }
            if (!all.empty()) all.push_back(' ');
            all.insert(all.end(), t[k].bytes.begin(), t[k].bytes.end());
        }
        return all;
    }

    void textStatement(const std::vector<Token>& t) {
        size_t k = 1;
        std::string align = "left";
        if (k < t.size() && !t[k].quoted &&
            (t[k].text == "left" || t[k].text == "centre" || t[k].text == "right"))
            align = t[k++].text;
        const auto at = numbers(t, k, 2);
        if (!at) return;
        const auto bytes = joinedText(t, k + 2);
        if (!bytes) return;
        int64_t h = (*at)[1];
        if (align != "left") {
            const auto w = width(*bytes);
            if (!w) return;
            h -= align == "right" ? *w : *w / 2;
        }
        drawText((*at)[0], h, *bytes);
    }

    void paraStatement(const std::vector<Token>& t) {
        const auto v = numbers(t, 1, 4);
        if (!v) return;
        const auto bytes = joinedText(t, 5);
        if (!bytes) return;
        const int64_t limit = (*v)[2], step = (*v)[3];
        std::vector<std::vector<uint8_t>> words(1);
        for (uint8_t c : *bytes) {
            if (c == ' ') {
                if (!words.back().empty()) words.emplace_back();
            } else {
                words.back().push_back(c);
            }
        }
        std::vector<uint8_t> current;
        int64_t baseline = (*v)[0];
        for (const auto& w : words) {
            if (w.empty()) continue;
            std::vector<uint8_t> longer = current;
            if (!longer.empty()) longer.push_back(' ');
            longer.insert(longer.end(), w.begin(), w.end());
            const auto width = this->width(longer);
            if (!width) return;
            if (*width <= limit || current.empty()) {
                if (*width > limit)
                    return error("the word '" + std::string(w.begin(), w.end()) +
                                 "' is wider than the paragraph");
                current = std::move(longer);
                continue;
            }
            drawText(baseline, (*v)[1], current);
            baseline += step;
            current = w;
            if (const auto alone = this->width(current); alone && *alone > limit)
                return error("the word '" + std::string(w.begin(), w.end()) +
                             "' is wider than the paragraph");
        }
        if (!current.empty()) drawText(baseline, (*v)[1], current);
    }

    void lineStatement(const std::vector<Token>& t) {
        if (t.size() < 5 || (t.size() - 1) % 2 != 0)
            return error("expected 'line V H V H [V H ...]'");
        const auto v = numbers(t, 1, t.size() - 1);
        if (!v) return;
        for (size_t k = 0; k < v->size(); k += 2) {
            const Rect16 pen{(*v)[k], (*v)[k + 1], (*v)[k] + pen_.sizeV, (*v)[k + 1] + pen_.sizeH};
            if (!within(pen, "line point")) return;
        }
        syncColours(fg_, bk_);
        syncPen();
        auto fits = [](int64_t d) { return d >= -128 && d <= 127; };
        for (size_t k = 2; k < v->size(); k += 2) {
            const int64_t fromV = (*v)[k - 2], fromH = (*v)[k - 1], toV = (*v)[k],
                          toH = (*v)[k + 1];
            const int64_t dv = toV - fromV, dh = toH - fromH;
            const bool first = k == 2, small = fits(dv) && fits(dh);
            if (first && small) {
                writer_->opcode(0x22);
                writer_->word(fromV);
                writer_->word(fromH);
                writer_->byte(dh);
                writer_->byte(dv);
            } else if (first) {
                writer_->opcode(0x20);
                writer_->word(fromV);
                writer_->word(fromH);
                writer_->word(toV);
                writer_->word(toH);
            } else if (small) {
                writer_->opcode(0x23);
                writer_->byte(dh);
                writer_->byte(dv);
            } else {
                writer_->opcode(0x21);
                writer_->word(toV);
                writer_->word(toH);
            }
        }
    }

    void rectStatement(const std::vector<Token>& t) {
        static const std::map<std::string_view, int64_t> kinds = {
            {"frame", 0x30}, {"paint", 0x31}, {"erase", 0x32}, {"invert", 0x33}, {"fill", 0x34}};
        if (t.size() < 6 || !kinds.count(t[1].text))
            return error("expected 'rect frame|paint|erase|invert|fill TOP LEFT BOTTOM RIGHT ...'");
        const int64_t op = kinds.at(t[1].text);
        const auto v = numbers(t, 2, 4);
        if (!v) return;
        const Rect16 r{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
        size_t k = 6;
        std::optional<std::array<uint8_t, 8>> pattern;
        if (op == 0x34) {
            if (k >= t.size() || !kPatterns.count(t[k].text))
                return error("expected a pattern after the fill's rectangle");
            pattern = kPatterns.at(t[k++].text);
        }
        int64_t fg = fg_;
        if (k < t.size()) {
            const auto c = colour(t[k++]);
            if (!c) return;
            fg = *c;
        }
        if (k < t.size()) return error("unexpected '" + t[k].text + "'");
        if (r.bottom <= r.top || r.right <= r.left)
            return error("the rectangle " + describe(r) + " is empty");
        if (!within(r, "rectangle")) return;
        syncColours(fg, bk_);
        syncPen();
        if (pattern && pattern != writtenFill_) {
            writer_->opcode(0x0A);
            for (uint8_t b : *pattern) writer_->byte(b);
            writtenFill_ = *pattern;
        }
        if (lastRect_ && *lastRect_ == r) {
            writer_->opcode(op + 8);
        } else {
            writer_->opcode(op);
            writer_->rect(r);
            lastRect_ = r;
        }
    }

    struct Sprite {
        int64_t width = 0, height = 0, rowBytes = 0;
        const std::vector<uint8_t>* data = nullptr;
        bool ink(int64_t h, int64_t v) const {
            return ((*data)[static_cast<size_t>(2 + v * rowBytes + h / 8)] >> (7 - h % 8)) & 1;
        }
    };
    std::optional<Sprite> sprite(const std::vector<Token>& t, size_t k) {
        const auto id = number(t, k);
        if (!id) return std::nullopt;
        const auto found = library_.shapes.find(*id);
        if (found == library_.shapes.end()) {
            error("there is no shape " + std::to_string(*id) + " in assets/shapes");
            return std::nullopt;
        }
        Sprite s;
        s.data = &found->second;
        s.width = s.data->at(0);
        s.height = s.data->at(1);
        s.rowBytes = (s.width + 15) / 16 * 2;
        if (static_cast<int64_t>(s.data->size()) < 2 + s.height * s.rowBytes) {
            error("shape " + std::to_string(*id) + " is shorter than its rows");
            return std::nullopt;
        }
        return s;
    }
    int64_t spriteColour(const std::vector<Token>& t, size_t idAt) const {
        const auto id = integer(t[idAt].text).value_or(0);
        const auto c = library_.shapeColours.find(id);
        return c == library_.shapeColours.end() ? kWhite : c->second;
    }

    void spriteStatement(const std::vector<Token>& t) {
        if (t.size() != 4 && !(t.size() == 6 && t[4].text == "scale"))
            return error("expected 'sprite ID V H [scale N]'");
        const auto s = sprite(t, 1);
        const auto at = numbers(t, 2, 2);
        if (!s || !at) return;
        int64_t scale = 1;
        if (t.size() == 6) {
            const auto n = number(t, 5);
            if (!n) return;
            if (*n < 1 || *n > 8) return error("a sprite's scale is 1 to 8");
            scale = *n;
        }
        const Rect16 dst{(*at)[0], (*at)[1], (*at)[0] + s->height * scale,
                         (*at)[1] + s->width * scale};
        if (!within(dst, "sprite")) return;
        syncColours(fg_, version_ == 2 ? spriteColour(t, 1) : kWhite);
        // At least 8 bytes a row, so the player reads the rows packed.
        const int64_t rowBytes = std::max<int64_t>(8, s->rowBytes);
        std::vector<std::vector<uint8_t>> rows;
        for (int64_t v = 0; v < s->height; ++v) {
            std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
            std::copy_n(s->data->begin() + 2 + v * s->rowBytes, s->rowBytes, row.begin());
            rows.push_back(std::move(row));
        }
        writeImage(*writer_, rowBytes, Rect16{0, 0, s->height, s->width}, dst, kSrcBic, rows,
                   nullptr);
    }

    // ---- scenes

    void sceneStart(const std::vector<Token>& t) {
        if (t.size() != 5 && !(t.size() == 7 && t[5].text == "background")) {
            canvas_ = Canvas{};
            canvas_->broken = true;
            return error("expected 'scene TOP LEFT BOTTOM RIGHT [background COLOUR]'");
        }
        canvas_ = Canvas{};
        Canvas& canvas = *canvas_;
        canvas.line = line_;
        canvas.broken = true;
        const auto v = numbers(t, 1, 4);
        if (!v) return;
        int64_t background = kBlack;
        if (t.size() == 7) {
            const auto c = colour(t[6]);
            if (!c) return;
            background = *c;
        }
        canvas.place = Rect16{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
        canvas.width = canvas.place.right - canvas.place.left;
        canvas.height = canvas.place.bottom - canvas.place.top;
        if (canvas.width <= 0 || canvas.height <= 0)
            return error("the scene " + describe(canvas.place) + " is empty");
        if (!within(canvas.place, "scene")) return;
        canvas.pixels.assign(static_cast<size_t>(canvas.width * canvas.height), background);
        canvas.broken = false;
    }

    // Paints one pixel; false (after an error) when it falls outside the scene.
    bool plot(int64_t v, int64_t h, int64_t c, const std::string& what) {
        Canvas& cv = *canvas_;
        if (v < 0 || h < 0 || v >= cv.height || h >= cv.width) {
            error(what + " runs out of the scene at (" + std::to_string(v) + ", " +
                  std::to_string(h) + ")");
            return false;
        }
        cv.pixels[static_cast<size_t>(v * cv.width + h)] = c;
        return true;
    }

    void sceneStatement(const std::vector<Token>& t) {
        const std::string& verb = t[0].text;
        if (verb == "end" && !t[0].quoted) return sceneEnd();
        if (canvas_->broken) return;
        if (verb == "sprite") {
            if (t.size() != 4 && t.size() != 5)
                return error("expected 'sprite ID V H [COLOUR]' in a scene");
            const auto s = sprite(t, 1);
            const auto at = numbers(t, 2, 2);
            if (!s || !at) return;
            int64_t c = spriteColour(t, 1);
            if (t.size() == 5) {
                const auto named = colour(t[4]);
                if (!named) return;
                c = *named;
            }
            for (int64_t v = 0; v < s->height; ++v)
                for (int64_t h = 0; h < s->width; ++h)
                    if (s->ink(h, v) && !plot((*at)[0] + v, (*at)[1] + h, c, "sprite " + t[1].text))
                        return;
            return;
        }
        if (verb == "fill" || verb == "frame") {
            if (t.size() != 6)
                return error("expected '" + verb + " TOP LEFT BOTTOM RIGHT COLOUR' in a scene");
            const auto v = numbers(t, 1, 4);
            const auto c = v ? colour(t[5]) : std::nullopt;
            if (!c) return;
            const Rect16 r{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
            for (int64_t y = r.top; y < r.bottom; ++y)
                for (int64_t x = r.left; x < r.right; ++x) {
                    const bool edge =
                        y == r.top || y == r.bottom - 1 || x == r.left || x == r.right - 1;
                    if ((verb == "fill" || edge) && !plot(y, x, *c, verb)) return;
                }
            return;
        }
        if (verb == "line") {
            if (t.size() != 6) return error("expected 'line V H V H COLOUR' in a scene");
            const auto v = numbers(t, 1, 4);
            const auto c = v ? colour(t[5]) : std::nullopt;
            if (!c) return;
            // Bresenham, both ends included.
            int64_t y = (*v)[0], x = (*v)[1];
            const int64_t y1 = (*v)[2], x1 = (*v)[3];
            const int64_t dx = std::abs(x1 - x), dy = -std::abs(y1 - y), sx = x < x1 ? 1 : -1,
                          sy = y < y1 ? 1 : -1;
            for (int64_t err = dx + dy;;) {
                if (!plot(y, x, *c, "line")) return;
                if (x == x1 && y == y1) break;
                const int64_t e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    x += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    y += sy;
                }
            }
            return;
        }
        if (verb == "dot") {
            if (t.size() != 4) return error("expected 'dot V H COLOUR' in a scene");
            const auto v = numbers(t, 1, 2);
            const auto c = v ? colour(t[3]) : std::nullopt;
            if (c) plot((*v)[0], (*v)[1], *c, "dot");
            return;
        }
        error(
            "a scene holds only sprite, fill, frame, line and dot lines and ends with 'end'; found "
            "'" +
            verb + "'");
    }

    void sceneEnd() {
        const Canvas cv = std::move(*canvas_);
        canvas_.reset();
        if (cv.broken) return;
        std::vector<std::vector<uint8_t>> rows;
        const Rect16 bounds{0, 0, cv.height, cv.width};
        if (version_ == 2) {
            const int64_t rowBytes = std::max<int64_t>(8, (cv.width + 1) / 2 * 2);
            for (int64_t v = 0; v < cv.height; ++v) {
                std::vector<uint8_t> row(static_cast<size_t>(rowBytes),
                                         static_cast<uint8_t>(kBlack));
                for (int64_t h = 0; h < cv.width; ++h)
                    row[static_cast<size_t>(h)] =
                        static_cast<uint8_t>(cv.pixels[static_cast<size_t>(v * cv.width + h)]);
                rows.push_back(std::move(row));
            }
            writeImage(*writer_, rowBytes, bounds, cv.place, kSrcCopy, rows, &library_.colours);
            return;
        }
        // Black and white: 1 bits (the foreground, black) where the scene is black.
        syncColours(kBlack, kWhite);
        const int64_t rowBytes = std::max<int64_t>(8, (cv.width + 15) / 16 * 2);
        for (int64_t v = 0; v < cv.height; ++v) {
            std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
            for (int64_t h = 0; h < cv.width; ++h)
                if (cv.pixels[static_cast<size_t>(v * cv.width + h)] == kBlack)
                    row[static_cast<size_t>(h / 8)] |= static_cast<uint8_t>(0x80u >> (h % 8));
            rows.push_back(std::move(row));
        }
        writeImage(*writer_, rowBytes, bounds, cv.place, kSrcCopy, rows, nullptr);
    }

    const SourceFile& source_;
    const Library& library_;
    Diagnostics& diagnostics_;
    const bool report_;
    bool failed_ = false;
    int64_t line_ = 0;
    int64_t version_ = 1;
    Rect16 frame_;
    std::optional<OpcodeWriter> writer_;

    // What the script asked for, and what the picture has set so far (the player's reset state
    // to begin with: font 0, size 0, plain, srcOr; pen 1 x 1, patCopy, black; black on white).
    TextState text_, writtenText_;
    PenState pen_, writtenPen_;
    int64_t fg_ = kBlack, bk_ = kWhite, writtenFg_ = kBlack, writtenBk_ = kWhite;
    std::array<uint8_t, 8> writtenFill_ = kPatterns.at("black");
    std::optional<Rect16> lastRect_;
    int64_t textV_ = 0, textH_ = 0;
    std::optional<Canvas> canvas_;
};

// ---- entry point --------------------------------------------------------------------------------

struct Header {
    int64_t line = 0;
    int64_t id = 0, version = 1;
    std::optional<int64_t> colourId;
    Rect16 frame;
};

std::optional<Header> readHeader(const SourceFile& source, const Statement& s,
                                 Diagnostics& diagnostics) {
    const auto& t = s.tokens;
    auto fail = [&](const std::string& message) -> std::optional<Header> {
        diagnostics.error(source.name, s.line, message);
        return std::nullopt;
    };
    const char* usage =
        "expected 'picture ID [version 1|2] frame WIDTH HEIGHT [colour-version ID]'";
    if (t[0].quoted || t[0].text != "picture")
        return fail("a picture source starts with " + std::string(usage + 9));
    Header h;
    h.line = s.line;
    bool haveFrame = false;
    auto value = [&](size_t k) {
        return k < t.size() && !t[k].quoted ? integer(t[k].text) : std::nullopt;
    };
    const auto id = value(1);
    if (!id || *id < -32768 || *id > 32767) return fail(usage);
    h.id = *id;
    for (size_t k = 2; k < t.size();) {
        const std::string& key = t[k].text;
        if (key == "version") {
            const auto v = value(k + 1);
            if (!v || (*v != 1 && *v != 2)) return fail("the version is 1 or 2");
            h.version = *v;
            k += 2;
        } else if (key == "frame") {
            const auto w = value(k + 1), ht = value(k + 2);
            if (!w || !ht || *w < 1 || *ht < 1 || *w > 512 || *ht > 342)
                return fail("a frame is 1 to 512 wide and 1 to 342 high");
            h.frame = Rect16{0, 0, *ht, *w};
            haveFrame = true;
            k += 3;
        } else if (key == "colour-version") {
            const auto c = value(k + 1);
            if (!c || *c < -32768 || *c > 32767 || *c == h.id)
                return fail("the colour version needs an id of its own");
            h.colourId = *c;
            k += 2;
        } else {
            return fail(usage);
        }
    }
    if (!haveFrame) return fail(usage);
    return h;
}

}  // namespace

void compilePictures(const SourceFile& source, ImageSet& images, Diagnostics& diagnostics) {
    const size_t errorsBefore = diagnostics.messages.size();
    std::vector<Statement> statements = readStatements(source, diagnostics);
    if (statements.empty()) return diagnostics.error(source.name, 0, "no 'picture' line");
    const auto header = readHeader(source, statements.front(), diagnostics);
    if (!header) return;
    statements.erase(statements.begin());
    const Library library = loadLibrary(source);

    const auto plain = PageCompiler(source, library, diagnostics, true)
                           .compile(statements, header->version, header->frame);
    if (!plain || diagnostics.messages.size() != errorsBefore)
        return;  // a refused line: no half a page
    const int64_t line = header->line;
    images.add(Image::app, Resource("PICT", header->id, std::nullopt, *plain), source.name, line,
               diagnostics);
    if (header->colourId) {
        const auto colour =
            PageCompiler(source, library, diagnostics, true).compile(statements, 2, header->frame);
        if (colour)
            images.add(Image::app, Resource("PICT", *header->colourId, std::nullopt, *colour),
                       source.name, line, diagnostics);
    }
}
