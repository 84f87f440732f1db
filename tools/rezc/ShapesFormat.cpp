// The "shapes" source format: the game's 1-bit sprites drawn as ASCII art, each with the colour
// it is painted in. assets/README.md is the user's description; in short:
//
//   ; a comment runs from ";" to the end of the line ("#" is ink, so it cannot start one)
//   shape 2 colour 4        ; SHPE 2, and ShCl 2 selecting colour-table entry 4
//   .#.
//   ###
//   .#.
//   shape 3                 ; no colour: SHPE 3 only, and the game paints it in entry 0
//   shape 4 @crystal        ; a label: ShapeId::crystal = 4 in the generated header
//
// A shape's rows follow its header, top row first, and end at the first line that is not a row
// (a blank line, the next header, the end of the file). "#" is a shape pixel, "." is paper.
//
// Each shape becomes SHPE id: width byte, height byte, then the rows packed 1 bit a pixel, most
// significant bit leftmost, each row padded to rowBytes = 2 bytes per started 16 pixels (the
// layout the game's shape loader computes from the width). A colour becomes ShCl id: two bytes,
// 0 and the colour index 0-15.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Names.h"
#include "SourceFormat.h"
#include "SourceText.h"
#include "Truncate.h"

namespace {

constexpr int64_t kFirstId = 1, kLastId = 100;  // the game's shape table has slots 1-100
constexpr int64_t kMaxSide = 255;               // width and height are single bytes
const std::string kGroup = "ShapeId";           // the group the labels of shape lines name

bool isRow(std::string_view line) {
    if (line.empty()) return false;
    for (char c : line) {
        if (c != '#' && c != '.') return false;
    }
    return true;
}

// One shape being read: its header's values and the rows so far.
struct PendingShape {
    int64_t id = 0;
    std::optional<int64_t> colour;
    int64_t line = 0;  // of the header
    std::vector<std::string> rows;
    bool rowsBad = false;  // a row was refused (and reported); the shape is not written
};

class ShapesCompiler {
public:
    ShapesCompiler(const SourceFile& source, ImageSet& images, Diagnostics& diagnostics)
        : source_(source), images_(images), diagnostics_(diagnostics) {}

    void run() {
        forEachLine(source_.text,
                    [this](std::string_view line, int64_t number) { handle(line, number); });
        finish();
    }

private:
    void error(int64_t line, const std::string& message) {
        diagnostics_.error(source_.name, line, message);
    }

    void handle(std::string_view raw, int64_t number) {
        const size_t semicolon = raw.find(';');
        std::string_view line = trim(raw.substr(0, semicolon));
        const std::string comment(
            semicolon == std::string_view::npos ? "" : trim(raw.substr(semicolon + 1)));
        if (isRow(line)) return addRow(line, number);
        if (line.empty()) return finish();
        if (line[0] == '#' || line[0] == '.') {
            error(number, "a row may hold only '#' (ink) and '.' (paper)");
            if (current_) current_->rowsBad = true;
            return;
        }
        finish();
        quiet_ = true;  // until the header is accepted, rows below it belong to a refused shape
        // Labels may stand anywhere on a shape line; the rest reads as if they were not there.
        std::vector<std::string_view> list;
        std::vector<std::string> labels;
        for (std::string_view word : words(line)) {
            if (!isLabel(word)) {
                list.push_back(word);
            } else if (const auto problem = labelProblem(word)) {
                error(number, *problem);
            } else {
                labels.emplace_back(word.substr(1));
            }
        }
        if (list.empty()) {
            if (!labels.empty()) error(number, "a label stands on the 'shape' line it names");
            return;
        }
        if (list[0] != "shape") {
            return error(number,
                         "expected 'shape ID [colour C]', found '" + std::string(list[0]) + "'");
        }
        const bool withColour = list.size() == 4 && list[2] == "colour";
        if (list.size() != 2 && !withColour) return error(number, "expected 'shape ID [colour C]'");
        const auto id = integer(list[1]);
        if (!id || *id < kFirstId || *id > kLastId) {
            return error(number,
                         "shape id '" + std::string(list[1]) + "' is not a number from 1 to 100");
        }
        std::optional<int64_t> colour;
        if (withColour) {
            colour = integer(list[3]);
            if (!colour || *colour < 0 || *colour > 15) {
                return error(number, "colour '" + std::string(list[3]) +
                                         "' is not a colour-table index from 0 to 15");
            }
        }
        current_ = PendingShape{*id, colour, number, {}, false};
        quiet_ = false;
        if (labels.empty()) return;
        images_.names().describe(kGroup,
                                 "shape ids, the SHPE (and ShCl) resources of the .shapes sources");
        for (const std::string& label : labels) {
            images_.names().add(kGroup, label, *id, comment, source_.name, number, diagnostics_);
        }
    }

    void addRow(std::string_view row, int64_t number) {
        if (!current_) {
            if (!quiet_) error(number, "rows outside a shape: a 'shape ID' line must come first");
            quiet_ = true;
            return;
        }
        PendingShape& shape = *current_;
        if (shape.rows.empty() && static_cast<int64_t>(row.size()) > kMaxSide) {
            error(number,
                  "row is " + std::to_string(row.size()) + " pixels wide; a shape is at most 255");
            shape.rowsBad = true;
        } else if (!shape.rows.empty() && row.size() != shape.rows.front().size()) {
            error(number, "row is " + std::to_string(row.size()) +
                              " pixels wide, the shape's first row " +
                              std::to_string(shape.rows.front().size()));
            shape.rowsBad = true;
        }
        shape.rows.emplace_back(row);
    }

    // Writes the shape being read, if any, and forgets it.
    void finish() {
        quiet_ = false;
        if (!current_) return;
        const PendingShape shape = std::move(*current_);
        current_.reset();
        const std::string where = "shape " + std::to_string(shape.id);
        if (shape.rowsBad) return;  // already reported
        if (shape.rows.empty()) return error(shape.line, where + " has no rows");
        const int64_t height = static_cast<int64_t>(shape.rows.size());
        if (height > kMaxSide) {
            return error(shape.line, where + " is " + std::to_string(height) +
                                         " rows high; a shape is at most 255");
        }
        const int64_t width = static_cast<int64_t>(shape.rows.front().size());
        const int64_t rowBytes = (width + 15) / 16 * 2;

        std::vector<uint8_t> data(static_cast<size_t>(2 + height * rowBytes), 0);
        data[0] = static_cast<uint8_t>(u8(width));
        data[1] = static_cast<uint8_t>(u8(height));
        for (int64_t v = 0; v < height; ++v) {
            const std::string& row = shape.rows[static_cast<size_t>(v)];
            for (int64_t h = 0; h < width; ++h) {
                if (row[static_cast<size_t>(h)] != '#') continue;
                data[static_cast<size_t>(2 + v * rowBytes + h / 8)] |=
                    static_cast<uint8_t>(0x80u >> (h % 8));
            }
        }
        images_.add(Image::app, Resource("SHPE", shape.id, std::nullopt, std::move(data)),
                    source_.name, shape.line, diagnostics_);
        if (shape.colour) {
            const std::vector<uint8_t> colour{0, static_cast<uint8_t>(u8(*shape.colour))};
            images_.add(Image::app, Resource("ShCl", shape.id, std::nullopt, colour), source_.name,
                        shape.line, diagnostics_);
        }
    }

    const SourceFile& source_;
    ImageSet& images_;
    Diagnostics& diagnostics_;
    std::optional<PendingShape> current_;
    // Set while rows cannot belong to a shape and have been accounted for (reported once, or
    // under a refused header), so that one mistake gives one message.
    bool quiet_ = false;
};

}  // namespace

void compileShapes(const SourceFile& source, ImageSet& images, Diagnostics& diagnostics) {
    ShapesCompiler(source, images, diagnostics).run();
}
