// The resource compiler's .picture format: pages written byte for byte as the game's picture
// player reads them (checked with the player's own parser), in both versions, with the text,
// line and rectangle opcodes chosen as the format promises, sprites as packed images in their
// colours, scenes as 8-bit or 1-bit packed images, and every malformed script refused with its
// line. The scripts borrow the real shapes, colours and fonts from the assets folder.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CompileSource.h"
#include "Draw/Fonts.h"
#include "Draw/Picture.h"

namespace {

// Places the source inside the real assets folder, beside the shapes, colours and fonts the
// scripts use, because the picture format reads those companion files by the full path. The shown
// name stays pictures/test.picture, so every message contains "test.picture".
Compiled compile(const std::string& text) {
    const std::string assets = std::string(VORLAN_TEST_DATA) + "/../../assets";
    return compileSource("pictures/test.picture", assets + "/pictures/test.picture", text);
}

// The one picture a script compiles to, parsed by the player.
Picture play(const Compiled& c, size_t index = 0) {
    // The helper returns a value, so it can only use EXPECT. An index past the resources, or a
    // failed parse, gives back an empty Picture, and the caller's own checks then fail instead of
    // reading resources that are not there.
    EXPECT_TRUE(c.errors.empty()) << c.errors.front();
    EXPECT_GT(c.resources.size(), index);
    if (c.resources.size() <= index) return {};
    auto parsed = Picture::parse(c.resources[index].data);
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? parsed.value() : Picture{};
}

// Opcodes in the order the parser met them, so a test can compare the whole sequence in one check.
std::vector<int64_t> opcodes(const Picture& p) {
    std::vector<int64_t> list;
    for (const PictureOp& op : p.ops) list.push_back(op.opcode);
    return list;
}

TEST(PictureFormat, VersionOneIsWrittenByteForByte) {
    const Compiled c = compile(
        "; a comment\n"
        "picture 7 version 1 frame 40 30\n"
        "text 12 2 \"Hi\"\n"
        "pen 2 1\n"
        "line 20 1 20 9\n");
    ASSERT_TRUE(c.errors.empty()) << c.errors.front();
    ASSERT_EQ(c.resources.size(), 1u);
    EXPECT_EQ(c.resources[0].type, "PICT");
    EXPECT_EQ(c.resources[0].id, 7);
    EXPECT_FALSE(c.resources[0].name.has_value());
    const std::vector<uint8_t> expected = {
        0,    42,                                       // size
        0,    0,    0,  0, 0,   30,  0, 40,             // frame (0, 0, 30, 40)
        0x11, 0x01,                                     // version 1
        0x01, 0,    10, 0, 0,   0,   0, 0,  30, 0, 40,  // clip to the frame
        0x2B, 2,    12, 2, 'H', 'i',                    // DHDVText from the origin
        0x07, 0,    1,  0, 2,                           // pen size: v 1, h 2
        0x22, 0,    20, 0, 1,   8,   0,                 // ShortLine by (dh 8, dv 0)
        0xFF};
    EXPECT_EQ(c.resources[0].data, expected);
}

TEST(PictureFormat, VersionTwoKeepsOpcodesOnEvenOffsetsAndPadsTheFace) {
    const Compiled c = compile(
        "picture 1 version 2 frame 452 205\n"
        "font 3 9 bold\n"
        "colour red\n"
        "text 20 12 \"odd\"\n"    // 3 bytes of text: a pad byte follows
        "text 32 12 \"next\"\n"   // straight below: DVText
        "text 32 60 \"right\"\n"  // straight across: DHText
        "text 10 5 \"up\"\n"      // up and left: LongText
        "font 3 9 plain\n"
        "text 200 5 \"x\"\n");  // down again, by more than 127
    const Picture p = play(c);
    EXPECT_EQ(p.version, 2);
    EXPECT_EQ(p.end, Picture::End::endPic);
    // After the clip comes the RGB foreground for red, then font, face and size from "font 3 9
    // bold". Each text then gets the opcode its move from the last text point allows: from the
    // origin in both directions, a pure dv, a pure dh, then up and left, which needs the absolute
    // LongText. "font 3 9 plain" changes only the face, so only a TxFace precedes the last text.
    ASSERT_EQ(opcodes(p), (std::vector<int64_t>{0x01, 0x1A, 0x03, 0x04, 0x0D, 0x2B, 0x2A, 0x29,
                                                0x28, 0x04, 0x2A}));
    for (const PictureOp& op : p.ops) EXPECT_EQ(op.offset % 2, 0) << "opcode " << op.opcode;
    EXPECT_EQ(p.ops[1].color, RGBColor(65535, 12336, 12336))
        << "the game's red, from its colour table";
    // Face values: 1 for bold, 0 for plain.
    EXPECT_EQ(p.ops[3].value, 1);
    EXPECT_EQ(p.ops[9].value, 0);
    EXPECT_EQ(p.ops[5].text, "odd");
    // v 20 to 32 is dv 12, h 12 to 60 is dh 48, and v 10 down to 200 is dv 190, which DVText still
    // carries although it is over 127.
    EXPECT_EQ(p.ops[6].dv, 12);
    EXPECT_EQ(p.ops[7].dh, 48);
    EXPECT_EQ(p.ops[8].a, Point(5, 10));
    EXPECT_EQ(p.ops[10].dv, 190);
    const std::vector<uint8_t>& bytes = c.resources[0].data;
    // Version 2 ends with the word 0x00FF, and the leading size word still equals the whole
    // length.
    EXPECT_EQ(bytes[bytes.size() - 2], 0x00);
    EXPECT_EQ(bytes.back(), 0xFF);
    EXPECT_EQ((bytes[0] << 8) | bytes[1], static_cast<int64_t>(bytes.size()));
}

// Each text with the baseline point it is drawn at, following the player's text position.
std::vector<std::pair<std::string, Point>> texts(const Picture& p) {
    // Replays the player's text point. LongText (0x28) sets it outright, and DHText, DVText and
    // DHDVText (0x29 to 0x2B) move it by dh and dv. Every other op is skipped and adds no entry.
    std::vector<std::pair<std::string, Point>> list;
    Point at(0, 0);
    for (const PictureOp& op : p.ops) {
        if (op.opcode == 0x28)
            at = op.a;
        else if (op.opcode >= 0x29 && op.opcode <= 0x2B)
            at = Point(at.h + op.dh, at.v + op.dv);
        else
            continue;
        list.push_back({op.text, at});
    }
    return list;
}

TEST(PictureFormat, AlignsAndWrapsTextByTheFontsWidths) {
    const Picture p =
        play(compile("picture 1 version 1 frame 200 100\n"
                     "font 0 12\n"
                     "text right 20 190 \"End\"\n"
                     "text centre 40 100 \"Mid\"\n"
                     "font 3 9\n"
                     "para 60 10 60 12 \"one two three\"\n"
                     "  \"four\"\n"));
    // Widths are measured with FontManager, so the checks follow the fonts' own metrics rather
    // than fixed numbers.
    const FontManager fonts;
    const auto list = texts(p);
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0].first, "End");
    // Right alignment puts the text's right edge at h 190. Centring puts its middle at h 100, with
    // the half width rounded down by integer division.
    EXPECT_EQ(list[0].second.h + fonts.width("End", 0, 12, Style()), 190);
    EXPECT_EQ(list[1].first, "Mid");
    EXPECT_EQ(list[1].second.h + fonts.width("Mid", 0, 12, Style()) / 2, 100);
    std::string joined;
    // Entries from index 2 on are the paragraph's lines. "para 60 10 60 12" starts at v 60, h 10,
    // is 60 pixels wide and steps 12 pixels, so entry k sits at v 60 + 12 * (k - 2). The quoted
    // continuation line joins the same paragraph, so the lines joined with single spaces must give
    // back all four words.
    for (size_t k = 2; k < list.size(); ++k) {
        const auto& [line, at] = list[k];
        EXPECT_EQ(at, Point(10, 60 + 12 * static_cast<int64_t>(k - 2)));
        EXPECT_LE(fonts.width(line, 3, 9, Style()), 60) << line;
        joined += (k > 2 ? " " : "") + line;
    }
    EXPECT_GT(list.size(), 3u) << "four words in 60 pixels take more than one line";
    EXPECT_EQ(joined, "one two three four");
}

TEST(PictureFormat, LinesAndRectanglesUseTheShortAndSameForms) {
    const Picture p =
        play(compile("picture 1 version 1 frame 400 200\n"
                     "line 10 10 10 300 20 310 190 310\n"  // long, short, long
                     "rect paint 20 20 40 60\n"
                     "rect frame 20 20 40 60\n"
                     "rect fill 50 20 70 60 grey\n"));
    // Points are v then h. From (10, 10) to (10, 300) moves dh 290, past a short line's reach, so
    // it is a full Line. The next leg from the pen is a ShortLineFrom by 10 and 10. The drop from
    // v 20 to 190 is dv 170, so it is a LineFrom to h 310, v 190. Framing the just-painted
    // rectangle uses frameSameRect (0x38), and the grey fill sets its pattern (0x0A) before
    // fillRect.
    EXPECT_EQ(opcodes(p), (std::vector<int64_t>{0x01, 0x20, 0x23, 0x21, 0x31, 0x38, 0x0A, 0x34}));
    EXPECT_EQ(p.ops[2].dh, 10);
    EXPECT_EQ(p.ops[2].dv, 10);
    EXPECT_EQ(p.ops[3].a, Point(310, 190));
}

TEST(PictureFormat, SpritesArePackedImagesInTheirShapesColours) {
    // Shape 4 (the crystal) is painted in ShCl colour 5, cyan.
    const Compiled c =
        compile("picture 1 version 2 frame 100 100\nsprite 4 10 20\nsprite 4 40 20 scale 2\n");
    const Picture p = play(c);
    // Version 2 sets the background colour (0x1B) once before the two sprites, and each sprite is
    // a PackBitsRect (0x98).
    ASSERT_EQ(opcodes(p), (std::vector<int64_t>{0x01, 0x1B, 0x98, 0x98}));
    EXPECT_EQ(p.ops[1].color, RGBColor(8224, 59624, 61680));
    const PictureImage& image = *p.ops[2].image;
    EXPECT_FALSE(image.isPixMap);
    EXPECT_EQ(image.rowLength, 8) << "8 bytes a row, so the player reads the rows packed";
    EXPECT_EQ(image.mode, 3) << "srcBic: the ink takes the background colour";
    // The crystal is 12 by 12. At v 10, h 20 it covers h 20 to 32 and v 10 to 22, and scale 2
    // doubles it to 24 pixels from v 40, h 20.
    EXPECT_EQ(image.srcRect, Rect(0, 0, 12, 12));
    EXPECT_EQ(image.dstRect, Rect(20, 10, 32, 22));
    EXPECT_EQ(p.ops[3].image->dstRect, Rect(20, 40, 44, 64));
    // The rows hold the shape's bits: each row's first two bytes, the rest zero.
    ASSERT_EQ(image.data.size(), 12u * 8u);
    // anyInk keeps a sprite of all-zero rows from passing the padding check.
    bool anyInk = false;
    for (size_t row = 0; row < 12; ++row)
        for (size_t k = 0; k < 8; ++k) {
            if (k >= 2) {
                EXPECT_EQ(image.data[row * 8 + k], 0);
            }
            anyInk = anyInk || image.data[row * 8 + k] != 0;
        }
    EXPECT_TRUE(anyInk);
    // In version 1 the colour is left out: the ink is white, the player's starting background.
    EXPECT_EQ(
        opcodes(play(compile("picture 1 version 1 frame 100 100\ncolour red\nsprite 4 10 20\n"))),
        (std::vector<int64_t>{0x01, 0x98}));
}

TEST(PictureFormat, ScenesAreEightBitInVersionTwoAndOneBitInVersionOne) {
    // The body opens with a space because it is appended to the "picture" line. colour-version 2
    // gives the 8-bit copy its own id.
    const std::string body =
        " frame 320 60 colour-version 2\n"
        "scene 0 0 40 300 background blue\n"
        "  fill 0 0 10 150 black\n"
        "  line 20 0 20 299 yellow\n"
        "  dot 39 299 red\n"
        "  sprite 1 20 100\n"
        "end\n";
    const Compiled c = compile("picture 1 version 1" + body);
    ASSERT_TRUE(c.errors.empty()) << c.errors.front();
    // Resources come sorted by id: the 1-bit version 1 picture (id 1) is index 0, and the colour
    // copy (id 2) is index 1.
    ASSERT_EQ(c.resources.size(), 2u);
    EXPECT_EQ(c.resources[1].id, 2);

    const Picture colour = play(c, 1);
    ASSERT_EQ(opcodes(colour), (std::vector<int64_t>{0x01, 0x98}));
    const PictureImage& pixMap = *colour.ops[1].image;
    EXPECT_TRUE(pixMap.isPixMap);
    EXPECT_EQ(pixMap.componentSize, 8);
    EXPECT_EQ(pixMap.rowLength, 300) << "over 250 bytes a row: the packed counts are words";
    EXPECT_EQ(pixMap.colors.size(), 16u);
    EXPECT_EQ(pixMap.colors.at(15), RGBColor(0, 0, 0));
    // One byte a pixel and 300 bytes a row, so pixel (v, h) is byte v * 300 + h.
    auto at = [&](int64_t v, int64_t h) { return pixMap.data[static_cast<size_t>(v * 300 + h)]; };
    // Index 15 is black from the fill. 3 is the blue background, just right of the fill and on the
    // bottom row. 4 is the yellow row 20 from end to end, and 1 is the red dot in the last corner.
    EXPECT_EQ(at(0, 0), 15);
    EXPECT_EQ(at(0, 150), 3);
    EXPECT_EQ(at(20, 0), 4);
    EXPECT_EQ(at(20, 299), 4);
    EXPECT_EQ(at(39, 299), 1);
    EXPECT_EQ(at(39, 0), 3);

    const Picture plain = play(c, 0);
    ASSERT_EQ(opcodes(plain), (std::vector<int64_t>{0x01, 0x98}));
    const PictureImage& bits = *plain.ops[1].image;
    EXPECT_FALSE(bits.isPixMap);
    EXPECT_EQ(bits.mode, 0);
    // Bits run high to low within a byte: pixel h is bit 7 - h % 8 of byte h / 8 in its row.
    auto bit = [&](int64_t v, int64_t h) {
        return (bits.data[static_cast<size_t>(v * bits.rowLength + h / 8)] >> (7 - h % 8)) & 1;
    };
    EXPECT_EQ(bit(0, 0), 1) << "black stays black";
    EXPECT_EQ(bit(0, 150), 0) << "every other colour is white";
    // (20, 10) lies on the yellow line, and yellow turns white as well.
    EXPECT_EQ(bit(20, 10), 0);
}

TEST(PictureFormat, RefusesMalformedScriptsWithTheirLine) {
    const struct {
        std::string script, message;
    } cases[] = {
        {"; nothing\n", "test.picture: no 'picture' line"},
        {"text 1 1 \"a\"\n", "test.picture:1: a picture source starts with 'picture"},
        {"picture 1 version 3 frame 10 10\n", ":1: the version is 1 or 2"},
        {"picture 1 frame 10 10 colour-version 1\n",
         ":1: the colour version needs an id of its own"},
        {"picture 1 version 1\n", ":1: expected 'picture ID"},
        {"picture 1 frame 40 20\ntext 10 30 \"Hello\"\n", ":2: text ("},
        {"picture 1 frame 40 20\nwiggle 1 2\n", ":2: unknown statement 'wiggle'"},
        {"picture 1 frame 40 20\ncolour mauve\n", ":2: 'mauve' is not one of the game's colours"},
        {"picture 1 frame 40 20\nfont 2 13\n", ":2: font 2 has no 13-point strike"},
        {"picture 1 frame 40 20\nsprite 99 0 0\n", ":2: there is no shape 99"},
        {"picture 1 frame 40 20\nsprite 4 30 30\n",
         ":2: sprite (30, 30, 42, 42) runs out of the frame"},
        {"picture 1 frame 40 20\nline 1 1 99999 1\n", ":2: '99999' is not a number"},
        {"picture 1 frame 40 20\nrect paint 5 5 5 9\n", ":2: the rectangle (5, 5, 5, 9) is empty"},
        {"picture 1 frame 200 40\nfont 3 9\npara 12 0 20 12 \"unbreakable\"\n",
         ":3: the word 'unbreakable' is wider"},
        {"picture 1 frame 40 20\nscene 0 0 10 10\n  dot 1 1 red\n", ":2: the scene has no 'end'"},
        {"picture 1 frame 40 20\nscene 0 0 10 10\n  dot 10 1 red\nend\n",
         ":3: dot runs out of the scene"},
        {"picture 1 frame 40 20\nscene 0 0 10 10\n  text 1 1 \"no\"\nend\n",
         ":3: a scene holds only"},
        {"picture 1 frame 40 20\nend\n", ":2: 'end' without a scene"},
        {"picture 1 frame 40 20\ntext 10 1 \"open\n", ":2: unterminated \""},
        {"picture 1 frame 40 20\npicture 2 frame 40 20\n", ":2: one picture a file"},
        {"picture 1 frame 500 40\ntext 20 0 \"" + std::string(256, 'i') + "\"\n",
         ":2: a text is at most 255 bytes"},
    };
    // Each case is compiled on its own. Its message is matched as a substring of the first error,
    // so a case may give only its line and the start of the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Compiled result = compile(c.script);
        EXPECT_TRUE(result.resources.empty()) << "no picture is written after an error";
        ASSERT_FALSE(result.errors.empty());
        EXPECT_NE(result.errors.front().find(c.message), std::string::npos)
            << result.errors.front();
    }
}

}  // namespace
