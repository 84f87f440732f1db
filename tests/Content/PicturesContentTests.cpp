// The instruction pages as the embedded application image carries them: PICT 1 to 6 and the
// colour versions 1001 and 1002, unnamed, each fitting the 452 x 205 page and playing to its end
// opcode through the game's picture player; both picture versions in use; one 8-bit colour image
// in each colour page; every line of text inside its picture's frame; every nasty kind and item
// shown with its current sprite, and every nasty with the points a kill scores; sprites visible
// on their tiles in colour (in their own colours) and in black and white.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/Fonts.h"
#include "Draw/Picture.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "Resources/ResourceManager.h"

namespace {

// Checks the instruction pages by parsing each PICT, replaying it onto a screen and matching its
// 1-bit images against the SHPE shapes. picture() reports a missing or unparsable PICT as a test
// failure but returns an empty Picture so the remaining checks still run. sprites() pairs each
// 1-bit image with the first shape of equal size and equal ink, and shapeInk and imageInk put both
// into the same top-left-relative (h, v) sets for that comparison. draw() loads the 16 CENT
// colours in colour mode, then centres the picture on a fresh screen. The tests compare the parsed
// ops, the drawn pixels, and the NAST and ShCl data against these helpers.
constexpr int64_t kPageWidth = 452, kPageHeight = 205;
// Ids above 1000 are the colour pages; the version test picks them out with id > 1000.
const std::vector<int64_t> kPictureIds = {1, 2, 3, 4, 5, 6, 1001, 1002};

// A shape's bits as (h, v) ink positions.
std::set<std::pair<int64_t, int64_t>> shapeInk(const Resource& shape) {
    std::set<std::pair<int64_t, int64_t>> ink;
    // Bytes 0 and 1 are width and height, and rows start at byte 2 with 2 bytes per started 16
    // pixels: width 20 gives (20 + 15) / 16 * 2 = 4 bytes per row.
    const int64_t width = shape.data[0], height = shape.data[1], rowBytes = (width + 15) / 16 * 2;
    for (int64_t v = 0; v < height; ++v)
        for (int64_t h = 0; h < width; ++h) {
            const size_t at = static_cast<size_t>(2 + v * rowBytes + h / 8);
            // Bit 7 is the leftmost pixel of each byte; a position past the end of the data counts
            // as no ink instead of being read.
            if (at < shape.data.size() && ((shape.data[at] >> (7 - h % 8)) & 1)) ink.insert({h, v});
        }
    return ink;
}

// A 1-bit picture image's set bits inside its source rectangle, relative to the rectangle.
std::set<std::pair<int64_t, int64_t>> imageInk(const PictureImage& image) {
    std::set<std::pair<int64_t, int64_t>> ink;
    for (int64_t v = image.srcRect.top; v < image.srcRect.bottom; ++v)
        for (int64_t h = image.srcRect.left; h < image.srcRect.right; ++h) {
            // The bits cover bounds, so addressing is relative to bounds, while the result is
            // relative to srcRect so that it compares directly with shapeInk.
            const int64_t x = h - image.bounds.left, y = v - image.bounds.top;
            const size_t at = static_cast<size_t>(y * image.rowLength + x / 8);
            if (at < image.data.size() && ((image.data[at] >> (7 - x % 8)) & 1))
                ink.insert({h - image.srcRect.left, v - image.srcRect.top});
        }
    return ink;
}

// For non-negative n, puts a comma before each group of three digits counted from the right: 12500
// has 5 digits, (5 - 2) % 3 == 0 puts the comma before index 2, giving "12,500".
std::string withThousands(int64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) out.push_back(',');
        out.push_back(digits[k]);
    }
    return out;
}

class PicturesContent : public testing::Test {
protected:
    ResourceManager resources;

    Picture picture(int64_t id) const {
        const auto r = resources.get("PICT", id);
        EXPECT_TRUE(r) << "PICT " << id << " is missing";
        if (!r) return {};
        auto parsed = Picture::parse(r->data);
        EXPECT_TRUE(parsed.ok()) << "PICT " << id << ": " << (parsed.ok() ? "" : parsed.error());
        return parsed.ok() ? parsed.value() : Picture{};
    }

    // The sprite images (1-bit, not pixel maps) of a picture with the shape each shows.
    std::vector<std::pair<const PictureOp*, int64_t>> sprites(const Picture& pic) const {
        std::vector<std::pair<const PictureOp*, int64_t>> found;
        for (const PictureOp& op : pic.ops) {
            if (!op.image || op.image->isPixMap) continue;
            const auto ink = imageInk(*op.image);
            // Shapes are tried from id 1 upward and the first match wins, so identical shapes
            // would all report the lowest id; an image that matches no shape is left out.
            for (int64_t id = 1; id <= resources.count("SHPE"); ++id) {
                const auto shape = resources.get("SHPE", id);
                // Only srcRect is compared, so an image drawn scaled to a larger dstRect still
                // matches its shape.
                if (shape && shape->data.size() >= 2 &&
                    shape->data[0] == op.image->srcRect.width() &&
                    shape->data[1] == op.image->srcRect.height() && shapeInk(*shape) == ink) {
                    // The pointer refers into pic.ops and is usable only while that Picture
                    // exists.
                    found.push_back({&op, id});
                    break;
                }
            }
        }
        return found;
    }

    // Draws a picture as the attract sequence does, centred on (v 162, h 256) of a screen whose
    // colour table is the game's (in colour) or black and white, over a white page.
    std::shared_ptr<Screen> draw(int64_t id, bool color, Rect& placed) const {
        auto screen = std::make_shared<Screen>(color);
        QuickDraw qd(screen);
        if (color) {
            std::vector<ColorSpec> table;
            for (int64_t n = 0; n < 16; ++n) {
                // Each CENT entry holds big-endian 16-bit red, green and blue in its first 6
                // bytes; a short or missing entry fails the test and is skipped, leaving the table
                // shorter.
                const auto c = resources.get("CENT", n);
                EXPECT_TRUE(c && c->data.size() >= 6);
                if (!c || c->data.size() < 6) continue;
                const auto& d = c->data;
                table.push_back(
                    ColorSpec{n, RGBColor(d[0] << 8 | d[1], d[2] << 8 | d[3], d[4] << 8 | d[5])});
            }
            qd.setColorEntries(table);
        }
        const auto r = resources.get("PICT", id);
        // A missing PICT yields the blank screen and leaves placed unchanged.
        if (!r) return screen;
        const Rect frame = picture(id).frame;
        // A 452 x 205 frame gives left 256 - 226 = 30 and top 162 - 102 = 60, so placed spans h 30
        // to 482 and v 60 to 265.
        const int64_t top = 162 - frame.height() / 2, left = 256 - frame.width() / 2;
        placed = Rect(left, top, left + frame.width(), top + frame.height());
        // placed has the frame's size, so the picture is drawn unscaled and only moved.
        qd.drawPicture(r->data, placed);
        return screen;
    }
};

TEST_F(PicturesContent, EveryPageIsThereUnnamedAndFitsTheInstructionPage) {
    const auto glob = resources.get("GLOB", 1);
    ASSERT_TRUE(glob && glob->data.size() >= 14);
    // Bytes 12 and 13 of GLOB 1 form a big-endian word that must equal the six black-and-white
    // pages.
    EXPECT_EQ((glob->data[12] << 8) | glob->data[13], 6)
        << "the attract sequence shows GLOB word 12 pages";
    for (const int64_t id : kPictureIds) {
        SCOPED_TRACE("PICT " + std::to_string(id));
        const auto r = resources.get("PICT", id);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->name.has_value()) << "the pages are unnamed";
        const Picture pic = picture(id);
        EXPECT_GT(pic.frame.width(), 0);
        EXPECT_GT(pic.frame.height(), 0);
        EXPECT_LE(pic.frame.width(), kPageWidth);
        EXPECT_LE(pic.frame.height(), kPageHeight);
    }
}

TEST_F(PicturesContent, EveryPagePlaysToItsEndOpcodeAndDrawsOnlyInsideItsFrame) {
    std::set<int64_t> versions;
    for (const int64_t id : kPictureIds) {
        SCOPED_TRACE("PICT " + std::to_string(id));
        const Picture pic = picture(id);
        versions.insert(pic.version);
        EXPECT_EQ(pic.end, Picture::End::endPic)
            << "reading stopped early at offset " << pic.endOffset;
        EXPECT_GT(pic.ops.size(), 20u);
        if (id > 1000) {
            EXPECT_EQ(pic.version, 2) << "a colour page needs version 2";
        }

        for (const bool color : {true, false}) {
            Rect placed;
            const auto screen = draw(id, color, placed);
            int64_t inside = 0, outside = 0;
            for (int64_t v = 0; v < Screen::height; ++v)
                for (int64_t h = 0; h < Screen::width; ++h) {
                    // Pixel value 0 is taken as the blank page; every other pixel is counted as
                    // inside or outside placed.
                    if (screen->pixels[static_cast<size_t>(v * Screen::width + h)] == 0) continue;
                    (placed.contains(Point(h, v)) ? inside : outside) += 1;
                }
            EXPECT_EQ(outside, 0) << "drawn outside the frame";
            // A full 452 x 205 page needs more than 92660 / 20 = 4633 drawn pixels.
            EXPECT_GT(inside, placed.width() * placed.height() / 20) << "a page is mostly blank";
        }
    }
    // Both versions must occur, and no other.
    EXPECT_EQ(versions, (std::set<int64_t>{1, 2})) << "the pages use both picture versions";
}

TEST_F(PicturesContent, ColourPagesHoldOneEightBitImageInTheGamesColours) {
    std::set<std::tuple<int64_t, int64_t, int64_t>> cent;
    for (int64_t n = 0; n < 16; ++n) {
        const auto c = resources.get("CENT", n);
        ASSERT_TRUE(c && c->data.size() >= 6);
        const auto& d = c->data;
        cent.insert({d[0] << 8 | d[1], d[2] << 8 | d[3], d[4] << 8 | d[5]});
    }
    for (const int64_t id : {1001, 1002}) {
        SCOPED_TRACE("PICT " + std::to_string(id));
        const Picture pic = picture(id);
        int64_t pixelMaps = 0;
        for (const PictureOp& op : pic.ops) {
            if (!op.image || !op.image->isPixMap) continue;
            ++pixelMaps;
            EXPECT_EQ(op.image->componentSize, 8);
            // With 8-bit components each byte is one pixel value, so the set holds every distinct
            // value used.
            std::set<int64_t> used(op.image->data.begin(), op.image->data.end());
            for (const int64_t value : used) {
                const auto colour = op.image->colors.find(value);
                // ASSERT ends the test at the first value the image's colour table lacks.
                ASSERT_NE(colour, op.image->colors.end())
                    << "pixel value " << value << " has no colour";
                const RGBColor& c = colour->second;
                EXPECT_TRUE(cent.count({c.red, c.green, c.blue}))
                    << "pixel value " << value << " is not a game colour";
            }
            EXPECT_GE(used.size(), 4u) << "a colour scene uses several colours";
        }
        EXPECT_EQ(pixelMaps, 1);
    }
    // The black-and-white pages must hold no pixel map at all.
    for (const int64_t id : {1, 2, 3, 4, 5, 6})
        for (const PictureOp& op : picture(id).ops)
            EXPECT_FALSE(op.image && op.image->isPixMap)
                << "PICT " << id << " is drawn in black and white too";
}

// Replays the text state of each picture and renders every text opcode with the game's fonts:
// every line must lie inside the frame, and every font it asks for must be installed at that
// size (no scaled stand-ins on the instruction pages).
TEST_F(PicturesContent, EveryLineOfTextLiesInsideTheFrameInAnInstalledFont) {
    const auto fonts = std::make_shared<FontManager>();
    for (const int64_t id : kPictureIds) {
        SCOPED_TRACE("PICT " + std::to_string(id));
        const Picture pic = picture(id);
        // The text state carries over from op to op, as a pen does: opcodes 0x03, 0x04 and 0x0D
        // only set font, face or size, and 0x28 to 0x2B set or move the pen and then draw. For
        // example, 0x28 at (10, 20) followed by 0x29 with dh 30 draws at (40, 20).
        int64_t font = 0, size = 0, face = 0, texts = 0;
        Point at(0, 0);
        for (const PictureOp& op : pic.ops) {
            switch (op.opcode) {
                case 0x03: font = op.value; continue;
                case 0x04: face = op.value; continue;
                case 0x0D: size = op.value; continue;
                case 0x28: at = op.a; break;
                case 0x29: at.h += op.dh; break;
                case 0x2A: at.v += op.dv; break;
                case 0x2B: at = Point(at.h + op.dh, at.v + op.dv); break;
                default: continue;
            }
            ++texts;
            // A size of 0 is checked against the 12-point strike.
            const int64_t wanted = size == 0 ? 12 : size;
            ASSERT_TRUE(fonts->strikes.count(font) && fonts->strikes.at(font).count(wanted))
                << "font " << font << " has no " << wanted << "-point strike";
            const RenderedText r = fonts->render(op.text, font, size, Style(face), at);
            EXPECT_TRUE(pic.frame.contains(r.box.topLeft()) && r.box.right <= pic.frame.right &&
                        r.box.bottom <= pic.frame.bottom)
                << "\"" << op.text << "\" runs out of the frame";
            // Besides the box, each inked point must lie in the frame.
            for (const Point& p : r.ink)
                EXPECT_TRUE(pic.frame.contains(p)) << "\"" << op.text << "\" is clipped";
        }
        EXPECT_GT(texts, 5) << "every page explains itself in words";
    }
}

TEST_F(PicturesContent, NastyPagesShowEveryKindWithItsSpriteAndPoints) {
    const auto nast = resources.get("NAST", 1);
    // NAST 1 holds 18 kinds of 10 bytes each, hence at least 180 bytes.
    ASSERT_TRUE(nast && nast->data.size() >= 180);
    std::map<int64_t, int64_t> pageOfShape;
    std::map<int64_t, std::set<std::string>> textsOfPage;
    for (const int64_t id : {4, 5}) {
        const Picture pic = picture(id);
        // A shape found on both pages ends up mapped to page 5, which is read last.
        for (const auto& [op, shape] : sprites(pic)) pageOfShape[shape] = id;
        for (const PictureOp& op : pic.ops)
            if (!op.text.empty()) textsOfPage[id].insert(op.text);
    }
    int64_t kinds = 0;
    for (int64_t kind = 0; kind < 18; ++kind) {
        // Each kind's record starts at kind * 10: bytes 0 and 1 are its big-endian score, byte 3
        // its frame count and byte 4 its first frame's shape id.
        const auto* k = &nast->data[static_cast<size_t>(kind * 10)];
        if (k[3] == 0) continue;  // no frames: a kind the waves never bring in
        ++kinds;
        const int64_t firstFrame = k[4], score = (k[0] << 8) | k[1];
        SCOPED_TRACE("kind " + std::to_string(kind));
        ASSERT_TRUE(pageOfShape.count(firstFrame))
            << "its first frame, shape " << firstFrame << ", is on neither page";
        if (score > 0) {
            // The score must appear as a whole text string on the same page, formatted as
            // withThousands does: 1500 must appear as "1,500".
            EXPECT_TRUE(textsOfPage[pageOfShape[firstFrame]].count(withThousands(score)))
                << "its " << score << " points are not beside it";
        }
    }
    // Exactly 13 of the 18 kinds have frames.
    EXPECT_EQ(kinds, 13);
}

TEST_F(PicturesContent, ItemsPageShowsEveryItemAndTheGate) {
    std::set<int64_t> shown;
    for (const auto& [op, shape] : sprites(picture(3))) shown.insert(shape);
    // Every one of these shape ids must appear among the sprites of PICT 3.
    for (const int64_t shape : {4, 5, 20, 55, 6, 7, 8, 9})
        EXPECT_TRUE(shown.count(shape)) << "shape " << shape << " is not on the items page";
}

// A sprite stands on a black tile: in colour its ink takes the colour ShCl gives it (as on the
// play field), in black and white its ink is white. Either way it shows against the tile.
TEST_F(PicturesContent, SpritesShowOnTheirTilesInTheirColours) {
    int64_t checked = 0;
    for (const int64_t id : kPictureIds) {
        const Picture pic = picture(id);
        for (const bool color : {true, false}) {
            Rect placed;
            const auto screen = draw(id, color, placed);
            for (const auto& [op, shape] : sprites(pic)) {
                SCOPED_TRACE("PICT " + std::to_string(id) + " shape " + std::to_string(shape) +
                             (color ? " colour" : " bw"));
                const auto shcl = resources.get("ShCl", shape);
                const int64_t expected =
                    !color ? 0 : (shcl && shcl->data.size() >= 2 ? shcl->data[1] & 15 : 0);
                // dstRect is in picture coordinates; shifting it by placed minus the frame origin
                // gives screen coordinates.
                const Rect dst = op->image->dstRect.offsetBy(placed.left - pic.frame.left,
                                                             placed.top - pic.frame.top);
                const auto ink = imageInk(*op->image);
                bool tileShows = false;
                for (int64_t v = 0; v < dst.height(); ++v)
                    for (int64_t h = 0; h < dst.width(); ++h) {
                        const uint8_t pixel = screen->pixels[static_cast<size_t>(
                            (dst.top + v) * Screen::width + dst.left + h)];
                        // Each screen pixel maps back to a source pixel by integer scaling: a
                        // 16-wide source drawn 32 wide maps h 5 to 5 * 16 / 32 = 2.
                        const int64_t sh = h * op->image->srcRect.width() / dst.width();
                        const int64_t sv = v * op->image->srcRect.height() / dst.height();
                        // Ink must be exactly the expected value, and the first mismatch ends the
                        // test; any non-ink pixel that differs from it shows the tile.
                        if (ink.count({sh, sv}))
                            ASSERT_EQ(pixel, expected) << "ink at (" << h << ", " << v << ")";
                        else
                            tileShows = tileShows || pixel != expected;
                    }
                EXPECT_TRUE(tileShows);
                ++checked;
            }
        }
    }
    // More than 40 sprite draws in total, counting both modes.
    EXPECT_GT(checked, 40);
}

}  // namespace
