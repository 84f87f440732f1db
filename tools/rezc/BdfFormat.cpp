// The "bdf" source format: bitmap fonts in the Glyph Bitmap Distribution Format (BDF 2.1, the
// text form X11 bitmap fonts are exchanged in), compiled to FONT strike records. assets/README.md
// is the user's description; in short, a BDF file holds one face at one pixel size, encoded in
// Mac OS Roman (ENCODING 0-255 is the byte the game draws), and says where it goes with one of
// two properties of its own:
//
//   VORLAN_RESOURCE 268          FONT 268 in the app image (font 268 / 128 = 2, size 268 % 128 =
//   12) VORLAN_RECORD "chicago12"    one of the raw font records the text code installs directly
//
// The glyph that DEFAULT_CHAR names becomes the missing-character glyph; it is not a character
// of its own (its byte, usually 0, draws the same glyph as every other missing byte).
//
// Record layout written (big-endian words; the font manager's FontStrike reads it):
//   0 font type 0x9000 (proportional)   2 firstChar   4 lastChar   6 widMax   8 kernMax
//   10 negated descent   12 font rectangle width   14 fRectHeight = ascent + descent
//   16 words from offset 16 to the offset/width table   18 ascent   20 descent   22 leading 0
//   24 strike row width in words   26 the strike, one row per pixel line from the top of the
//   ascent, the glyph images side by side with their blank columns trimmed; then the location
//   table and the offset/width table, lastChar - firstChar + 3 words each (every character,
//   the missing-character glyph, the closing entry). A missing character takes no strike
//   columns and has offset/width -1.
//
// Sections: reading the BDF text, laying out the strike and writing the record, the entry point.

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SourceFormat.h"
#include "SourceText.h"
#include "Truncate.h"

namespace {

// ---- reading the BDF text ---------------------------------------------------------------------

// A property's value as written after its name: a quoted string ("" stands for one quote) or
// a bare word. Absent when a quoted string is not closed.
std::optional<std::string> propertyValue(std::string_view rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
        rest.remove_suffix(1);
    if (rest.empty() || rest.front() != '"') return std::string(rest);
    std::string value;
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] != '"') {
            value.push_back(rest[i]);
        } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
            value.push_back('"');
            ++i;
        } else {
            return i + 1 == rest.size() ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    return std::nullopt;
}

struct Glyph {
    std::string name;
    int64_t line = 0;  // of STARTCHAR
    int64_t encoding = -1;
    std::optional<int64_t> advance;                           // DWIDTH x
    int64_t width = 0, height = 0, xOffset = 0, yOffset = 0;  // BBX
    std::vector<std::vector<uint8_t>> rows;  // top row first, one byte (0 or 1) a pixel
};

struct Property {
    std::string value;
    int64_t line = 0;
};

struct Face {
    std::map<std::string, Property> properties;
    std::vector<Glyph> glyphs;
    int64_t declaredChars = -1;
    int64_t charsLine = 0;
};

class BdfReader {
public:
    BdfReader(const SourceFile& source, Diagnostics& diagnostics)
        : source_(source), diagnostics_(diagnostics) {}

    // Reads the whole file; absent after any error (every error is reported).
    std::optional<Face> read() {
        std::string_view text = source_.text;
        enum class State { start, header, properties, glyph, bitmap, end } state = State::start;
        Glyph glyph;
        std::optional<int64_t> fontAdvance;
        int64_t propertiesLeft = 0;
        while (!text.empty() && !failed_) {
            const size_t cut = text.find('\n');
            const std::string_view line = text.substr(0, cut);
            text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
            ++line_;
            const std::vector<std::string_view> w = words(line);
            if (w.empty()) continue;
            const std::string_view key = w[0];
            if (key == "COMMENT" && state != State::bitmap) continue;
            switch (state) {
                case State::start:
                    if (key != "STARTFONT") return fail("a BDF file starts with STARTFONT");
                    if (w.size() != 2 || (w[1] != "2.1" && w[1] != "2.2"))
                        return fail("only BDF 2.1 and 2.2 are read");
                    state = State::header;
                    break;
                case State::header:
                    if (key == "STARTPROPERTIES") {
                        const auto n = w.size() == 2 ? integer(w[1]) : std::nullopt;
                        if (!n || *n < 0)
                            return fail("STARTPROPERTIES takes the number of properties");
                        propertiesLeft = *n;
                        state = State::properties;
                    } else if (key == "CHARS") {
                        const auto n = w.size() == 2 ? integer(w[1]) : std::nullopt;
                        if (!n || *n < 0) return fail("CHARS takes the number of glyphs");
                        face_.declaredChars = *n;
                        face_.charsLine = line_;
                    } else if (key == "DWIDTH") {
                        fontAdvance = advanceOf(w);
                        if (!fontAdvance)
                            return fail("DWIDTH takes two numbers, the advance and 0");
                    } else if (key == "STARTCHAR") {
                        if (face_.declaredChars < 0) return fail("glyphs before CHARS");
                        glyph = Glyph{};
                        glyph.name = w.size() > 1 ? std::string(w[1]) : std::string();
                        glyph.line = line_;
                        glyph.advance = fontAdvance;
                        state = State::glyph;
                    } else if (key == "ENDFONT") {
                        state = State::end;
                    } else if (key == "ENDPROPERTIES" || key == "ENDCHAR" || key == "BITMAP") {
                        return fail(std::string(key) + " without its start");
                    }
                    // FONT, SIZE, FONTBOUNDINGBOX, METRICSSET and the like describe the face for
                    // other readers; the record takes its metrics from the properties and glyphs.
                    break;
                case State::properties:
                    if (key == "ENDPROPERTIES") {
                        if (propertiesLeft != 0)
                            return fail("STARTPROPERTIES counted a different number of properties");
                        state = State::header;
                        break;
                    }
                    if (auto value = propertyValue(line.substr(
                            static_cast<size_t>(key.data() - line.data()) + key.size()))) {
                        face_.properties[std::string(key)] = Property{std::move(*value), line_};
                        --propertiesLeft;
                    } else {
                        return fail("property " + std::string(key) +
                                    " has an unclosed quoted value");
                    }
                    break;
                case State::glyph:
                    if (!glyphLine(glyph, w)) return std::nullopt;
                    if (key == "BITMAP") state = glyph.height > 0 ? State::bitmap : State::glyph;
                    if (key == "ENDCHAR") {
                        face_.glyphs.push_back(std::move(glyph));
                        state = State::header;
                    }
                    break;
                case State::bitmap:
                    if (key == "ENDCHAR")
                        return fail("glyph '" + glyph.name + "' has " +
                                    std::to_string(glyph.rows.size()) +
                                    " bitmap rows, its BBX says " + std::to_string(glyph.height));
                    if (!bitmapRow(glyph, w)) return std::nullopt;
                    if (static_cast<int64_t>(glyph.rows.size()) == glyph.height)
                        state = State::glyph;
                    break;
                case State::end: return fail("text after ENDFONT");
            }
        }
        if (failed_) return std::nullopt;
        if (state != State::end)
            return fail(state == State::start ? "empty file" : "the file ends before ENDFONT");
        if (face_.declaredChars != static_cast<int64_t>(face_.glyphs.size())) {
            line_ = face_.charsLine;
            return fail("CHARS says " + std::to_string(face_.declaredChars) +
                        " glyphs, the file holds " + std::to_string(face_.glyphs.size()));
        }
        return std::move(face_);
    }

private:
    std::nullopt_t fail(const std::string& message) {
        diagnostics_.error(source_.name, line_, message);
        failed_ = true;
        return std::nullopt;
    }
    bool refuse(const std::string& message) {
        fail(message);
        return false;
    }

    static std::optional<int64_t> advanceOf(const std::vector<std::string_view>& w) {
        if (w.size() != 3) return std::nullopt;
        const auto x = integer(w[1]), y = integer(w[2]);
        if (!x || !y || *y != 0) return std::nullopt;
        return x;
    }

    // One line between STARTCHAR and ENDCHAR outside the bitmap rows.
    bool glyphLine(Glyph& glyph, const std::vector<std::string_view>& w) {
        const std::string_view key = w[0];
        if (key == "ENCODING") {
            const auto e = w.size() >= 2 ? integer(w[1]) : std::nullopt;
            if (!e) return refuse("ENCODING takes a number");
            glyph.encoding = *e;
        } else if (key == "DWIDTH") {
            glyph.advance = advanceOf(w);
            if (!glyph.advance)
                return refuse(
                    "DWIDTH takes two numbers, the advance and 0 (text runs left to right)");
        } else if (key == "BBX") {
            std::optional<int64_t> v[4];
            for (size_t k = 0; k < 4; ++k) v[k] = w.size() == 5 ? integer(w[k + 1]) : std::nullopt;
            if (!v[0] || !v[1] || !v[2] || !v[3] || *v[0] < 0 || *v[1] < 0 || *v[0] > 255 ||
                *v[1] > 255)
                return refuse("BBX takes width and height (0-255) and the x and y offsets");
            glyph.width = *v[0];
            glyph.height = *v[1];
            glyph.xOffset = *v[2];
            glyph.yOffset = *v[3];
        } else if (key == "BITMAP") {
            if (!glyph.rows.empty()) return refuse("a second BITMAP in one glyph");
        } else if (key == "ENDCHAR") {
            if (static_cast<int64_t>(glyph.rows.size()) != glyph.height)
                return refuse("glyph '" + glyph.name + "' has no BITMAP for its BBX height");
            if (!glyph.advance) return refuse("glyph '" + glyph.name + "' has no DWIDTH");
        } else if (key == "STARTCHAR" || key == "ENDFONT" || key == "STARTPROPERTIES") {
            return refuse("glyph '" + glyph.name + "' is not closed with ENDCHAR");
        }
        // SWIDTH and the vertical-writing metrics do not reach the record.
        return true;
    }

    // One hex row of a glyph's bitmap: at least as many hex digits as its width needs, with
    // the padding bits past the width ignored.
    bool bitmapRow(Glyph& glyph, const std::vector<std::string_view>& w) {
        const std::string_view hex = w[0];
        const size_t digits = static_cast<size_t>((glyph.width + 7) / 8 * 2);
        if (w.size() != 1 || hex.size() < digits)
            return refuse("glyph '" + glyph.name + "': a bitmap row needs " +
                          std::to_string(digits) + " hex digits (BBX height " +
                          std::to_string(glyph.height) + ")");
        std::vector<uint8_t> row(static_cast<size_t>(glyph.width), 0);
        for (size_t k = 0; k < hex.size(); ++k) {
            const char c = hex[k];
            const int nibble = c >= '0' && c <= '9'   ? c - '0'
                               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                      : -1;
            if (nibble < 0)
                return refuse("glyph '" + glyph.name + "': '" + std::string(hex) +
                              "' is not a hex row");
            for (int b = 0; b < 4; ++b) {
                const size_t x = k * 4 + static_cast<size_t>(b);
                if (x < row.size()) row[x] = static_cast<uint8_t>((nibble >> (3 - b)) & 1);
            }
        }
        glyph.rows.push_back(std::move(row));
        return true;
    }

    const SourceFile& source_;
    Diagnostics& diagnostics_;
    Face face_;
    int64_t line_ = 0;
    bool failed_ = false;
};

// ---- laying out the strike and writing the record -----------------------------------------

// A glyph as it goes into the strike: its inked columns only.
struct Placed {
    const Glyph* glyph = nullptr;
    int64_t firstColumn = 0, columns = 0;  // the inked columns of the BBX (0 columns: blank)
    int64_t left = 0;                      // pen to the first inked column
};

class RecordBuilder {
public:
    RecordBuilder(const SourceFile& source, Diagnostics& diagnostics)
        : source_(source), diagnostics_(diagnostics) {}

    std::optional<std::vector<uint8_t>> build(const Face& face) {
        const auto ascent = metric(face, "FONT_ASCENT");
        const auto descent = metric(face, "FONT_DESCENT");
        const auto defaultChar = metric(face, "DEFAULT_CHAR");
        if (!ascent || !descent || !defaultChar) return std::nullopt;
        if (*ascent + *descent < 1 || *ascent + *descent > 255)
            return fail(face.properties.at("FONT_ASCENT").line,
                        "the font's ascent and descent must add up to 1-255 rows");

        const Glyph* missing = nullptr;
        std::map<int64_t, const Glyph*> characters;
        for (const Glyph& g : face.glyphs) {
            if (g.encoding < 0) continue;  // unencoded glyphs have no byte to draw them
            if (g.encoding > 255)
                return fail(g.line, "glyph '" + g.name + "' has encoding " +
                                        std::to_string(g.encoding) +
                                        ", outside Mac OS Roman's 0-255");
            if (g.encoding == *defaultChar) {
                missing = &g;
                continue;
            }
            if (!characters.emplace(g.encoding, &g).second)
                return fail(g.line, "encoding " + std::to_string(g.encoding) + " is given twice");
        }
        if (!missing)
            return fail(face.properties.at("DEFAULT_CHAR").line,
                        "DEFAULT_CHAR " + std::to_string(*defaultChar) +
                            " names no glyph (it is the missing-character glyph)");
        if (characters.empty())
            return fail(face.charsLine,
                        "the font has no characters besides its missing-character glyph");

        // Place every glyph: trim blank columns, check it stays inside the cell.
        std::map<int64_t, Placed> placed;
        Placed missingPlaced;
        bool ok = true;
        auto place = [&](const Glyph& g) {
            Placed p;
            p.glyph = &g;
            int64_t first = g.width, last = -1;
            for (int64_t r = 0; r < g.height; ++r) {
                bool inked = false;
                for (int64_t c = 0; c < g.width; ++c) {
                    if (!g.rows[static_cast<size_t>(r)][static_cast<size_t>(c)]) continue;
                    first = std::min(first, c);
                    last = std::max(last, c);
                    inked = true;
                }
                const int64_t above =
                    g.yOffset + g.height - r;  // rows above the baseline, this one included
                if (inked && (above > *ascent || above <= -*descent)) {
                    ok = false;
                    fail(g.line, "glyph '" + g.name + "' has ink " +
                                     (above > *ascent ? "above the ascent" : "below the descent") +
                                     " (FONT_ASCENT " + std::to_string(*ascent) +
                                     ", FONT_DESCENT " + std::to_string(*descent) + ")");
                    break;
                }
            }
            if (*g.advance < 0 || *g.advance > 255) {
                ok = false;
                fail(g.line, "glyph '" + g.name + "' advances " + std::to_string(*g.advance) +
                                 " pixels; a record holds 0-255");
            }
            if (last >= first) {
                p.firstColumn = first;
                p.columns = last - first + 1;
                p.left = g.xOffset + first;
            }
            return p;
        };
        for (const auto& [code, g] : characters) placed[code] = place(*g);
        missingPlaced = place(*missing);
        if (!ok) return std::nullopt;

        // kernMax is the furthest any glyph reaches left of the pen (0 when none does); each
        // glyph's offset is counted from there, so offsets are never negative.
        int64_t kernMax = 0, widMax = 0, rightmost = 0, strikeWidth = 0;
        auto measure = [&](const Placed& p) {
            widMax = std::max(widMax, *p.glyph->advance);
            strikeWidth += p.columns;
            if (p.columns == 0) return;
            kernMax = std::min(kernMax, p.left);
            rightmost = std::max(rightmost, p.left + p.columns);
        };
        for (const auto& [code, p] : placed) measure(p);
        measure(missingPlaced);
        auto offsetWidth = [&](const Placed& p) -> std::optional<int64_t> {
            const int64_t offset = p.columns == 0 ? 0 : p.left - kernMax;
            const int64_t entry = offset << 8 | *p.glyph->advance;
            if (offset > 255 || entry == 0xFFFF) {
                fail(p.glyph->line,
                     "glyph '" + p.glyph->name + "' lies too far right of the font's leftmost ink");
                return std::nullopt;
            }
            return entry;
        };

        const int64_t firstChar = characters.begin()->first, lastChar = characters.rbegin()->first;
        const int64_t count = lastChar - firstChar + 3;
        const int64_t rowWords = (strikeWidth + 15) / 16;
        const int64_t height = *ascent + *descent;
        const int64_t owTableWords = 5 + rowWords * height + count;  // from offset 16 to the table
        if (strikeWidth > 0xFFFF || owTableWords > 0xFFFF)
            return fail(face.charsLine, "the font's strike is too wide for a record (" +
                                            std::to_string(strikeWidth) + " columns)");

        std::vector<uint8_t> strike(static_cast<size_t>(rowWords * 2 * height), 0);
        std::vector<int64_t> loc, ow;
        int64_t column = 0;
        auto draw = [&](const Placed& p) {
            loc.push_back(column);
            const Glyph& g = *p.glyph;
            for (int64_t r = 0; r < g.height; ++r) {
                const int64_t row =
                    *ascent - (g.yOffset + g.height - r);  // strike row 0 is the top of the ascent
                for (int64_t c = 0; c < p.columns; ++c) {
                    if (!g.rows[static_cast<size_t>(r)][static_cast<size_t>(p.firstColumn + c)])
                        continue;
                    const int64_t x = column + c;
                    strike[static_cast<size_t>(row * rowWords * 2 + x / 8)] |=
                        static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
            column += p.columns;
        };
        for (int64_t code = firstChar; code <= lastChar; ++code) {
            const auto found = placed.find(code);
            if (found == placed.end()) {
                loc.push_back(column);
                ow.push_back(-1);
                continue;
            }
            draw(found->second);
            const auto entry = offsetWidth(found->second);
            if (!entry) return std::nullopt;
            ow.push_back(*entry);
        }
        draw(missingPlaced);
        const auto missingEntry = offsetWidth(missingPlaced);
        if (!missingEntry) return std::nullopt;
        ow.push_back(*missingEntry);
        loc.push_back(column);
        ow.push_back(-1);

        std::vector<uint8_t> out;
        auto word = [&out](int64_t v) {
            out.push_back(static_cast<uint8_t>(u8(v >> 8)));
            out.push_back(static_cast<uint8_t>(u8(v)));
        };
        word(0x9000);
        word(firstChar);
        word(lastChar);
        word(widMax);
        word(kernMax);
        word(-*descent);
        word(rightmost - kernMax);
        word(height);
        word(owTableWords);
        word(*ascent);
        word(*descent);
        word(0);
        word(rowWords);
        out.insert(out.end(), strike.begin(), strike.end());
        for (int64_t v : loc) word(v);
        for (int64_t v : ow) word(v);
        return out;
    }

private:
    std::nullopt_t fail(int64_t line, const std::string& message) {
        diagnostics_.error(source_.name, line, message);
        return std::nullopt;
    }

    // A whole-number property the record needs.
    std::optional<int64_t> metric(const Face& face, const std::string& name) {
        const auto found = face.properties.find(name);
        if (found == face.properties.end()) return fail(0, "the font has no " + name + " property");
        const auto value = integer(found->second.value);
        if (!value || *value < 0 || *value > 32767)
            return fail(found->second.line, name + " must be a number from 0 to 32767");
        return value;
    }

    const SourceFile& source_;
    Diagnostics& diagnostics_;
};

}  // namespace

// ---- the entry point ------------------------------------------------------------------------

void compileBdf(const SourceFile& source, ImageSet& images, Diagnostics& diagnostics) {
    BdfReader reader(source, diagnostics);
    const std::optional<Face> face = reader.read();
    if (!face) return;

    const auto resource = face->properties.find("VORLAN_RESOURCE");
    const auto record = face->properties.find("VORLAN_RECORD");
    const bool toResource = resource != face->properties.end(),
               toRecord = record != face->properties.end();
    if (toResource == toRecord) {
        diagnostics.error(source.name, 0,
                          "a font names where it goes with exactly one of VORLAN_RESOURCE (a FONT "
                          "id) and VORLAN_RECORD (a raw record)");
        return;
    }
    std::optional<int64_t> id;
    if (toResource) {
        id = integer(resource->second.value);
        // A FONT id is font number x 128 + point size; size 0 is a family's name entry, which
        // carries no strike.
        if (!id || *id < 1 || *id > 32767 || *id % 128 == 0) {
            diagnostics.error(source.name, resource->second.line,
                              "VORLAN_RESOURCE '" + resource->second.value +
                                  "' is not a FONT id (font x 128 + size, size 1-127)");
            return;
        }
    }

    RecordBuilder builder(source, diagnostics);
    std::optional<std::vector<uint8_t>> bytes = builder.build(*face);
    if (!bytes) return;
    if (toResource) {
        images.add(Image::app, Resource("FONT", *id, std::nullopt, std::move(*bytes)), source.name,
                   resource->second.line, diagnostics);
    } else {
        images.setFontRecord(record->second.value, std::move(*bytes), source.name,
                             record->second.line, diagnostics);
    }
}
