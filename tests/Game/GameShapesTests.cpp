// Shapes and colour: xor drawing in black and white, painting and box erasing in colour, the
// table's edges, bonus values as text, the HSL conversion, the crystal colour cycle and the
// colour picture preference. Shapes and fonts are hand-made here, so nothing depends on what
// the embedded images hold.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/Fonts.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "GameFixture.h"
#include "Resources/ResourceFile.h"
#include "Resources/ResourceManager.h"

namespace {

// A shape as the loader builds one: width and height bytes, then rows of even row bytes.
std::shared_ptr<BitMap> shapeFrom(const std::vector<std::string>& rows) {
    const int64_t w = static_cast<int64_t>(rows[0].size());
    const int64_t h = static_cast<int64_t>(rows.size());
    // Rounds each row up to whole 16-bit words: a width of 4 gives (19 >> 3) & ~1 = 2 bytes, and a
    // width of 17 gives 32 >> 3 = 4.
    const int64_t rowBytes = ((w + 15) >> 3) & ~int64_t(1);
    std::vector<uint8_t> data(static_cast<size_t>(2 + h * rowBytes), 0);
    data[0] = static_cast<uint8_t>(w);
    data[1] = static_cast<uint8_t>(h);
    // Each '#' sets its bit most significant first: column 10 of row 1 sets 0x20 in byte 2 +
    // rowBytes + 1.
    for (int64_t v = 0; v < h; ++v)
        for (int64_t x = 0; x < w; ++x)
            if (rows[static_cast<size_t>(v)][static_cast<size_t>(x)] == '#')
                data[static_cast<size_t>(2 + v * rowBytes + x / 8)] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
    return std::make_shared<BitMap>(data, 2, rowBytes, tlbr(0, 0, h, w));
}

// The screen's indexes under a rectangle of the game port (whose origin is on screen row 21),
// one character per index.
std::vector<std::string> field(GameRules& game, const Rect& r) {
    std::vector<std::string> rows;
    for (int64_t v = r.top; v < r.bottom; ++v) {
        std::string row;
        for (int64_t h = r.left; h < r.right; ++h)
            row += "0123456789abcdef"[game.tb->screen->value(h, v + 21) & 15];
        rows.push_back(row);
    }
    return rows;
}

// Uses the same digits as field, so expected characters built from colour indexes compare directly
// with its rows.
char hexDigit(int64_t index) { return "0123456789abcdef"[index & 15]; }

// A FONT record in which every character draws as its missing glyph: a solid box `w` wide and
// `ascent` high standing on the baseline (one empty descent row), advancing w + 1.
std::vector<uint8_t> boxFont(int64_t w, int64_t ascent) {
    // One extra row below the ascent is the empty descent row, so an ascent of 5 gives a strike 6
    // rows tall.
    const int64_t height = ascent + 1;
    const int64_t rowWords = (w + 15) / 16;
    std::vector<uint8_t> out;
    // Writes high byte first; a negative value goes out as its low 16 bits, so -1 becomes FF FF.
    auto put16 = [&out](int64_t x) {
        out.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
        out.push_back(static_cast<uint8_t>(x & 0xFF));
    };
    // For w 2 and ascent 5 the strike is 1 × 2 × 6 = 12 bytes, all clear until the ascent rows are
    // filled.
    std::vector<uint8_t> strike(static_cast<size_t>(rowWords * 2 * height), 0);
    for (int64_t r = 0; r < ascent; ++r)
        for (int64_t b = 0; b < w; ++b)
            strike[static_cast<size_t>(r * rowWords * 2 + b / 8)] |=
                static_cast<uint8_t>(0x80 >> (b % 8));
    // Three location entries for one character: character 1 spans 0 to 0 and has no image, while
    // the missing glyph spans 0 to w.
    const std::vector<int64_t> loc = {0, 0, w};
    // -1 marks character 1 absent, w + 1 gives the missing glyph offset 0 and advance w + 1, and
    // the last -1 ends the table.
    const std::vector<int64_t> ow = {-1, w + 1, -1};
    // Byte offset of the width table past the 26 header bytes, the strike and the locations; for w
    // 2 and ascent 5 that is 26 + 12 + 6 = 44.
    const int64_t owAt =
        26 + static_cast<int64_t>(strike.size()) + 2 * static_cast<int64_t>(loc.size());
    // The thirteen header words in FONT order, first and last character both 1; the width table
    // offset is counted in words from its own field at byte 16, here (44 - 16) / 2 = 14.
    for (int64_t x : {int64_t(0x9000), int64_t(1), int64_t(1), w + 1, int64_t(0), int64_t(-1),
                      w + 1, height, (owAt - 16) / 2, ascent, int64_t(1), int64_t(0), rowWords})
        put16(x);
    out.insert(out.end(), strike.begin(), strike.end());
    for (int64_t x : loc) put16(x);
    for (int64_t x : ow) put16(x);
    return out;
}

std::shared_ptr<Resource> resource(const std::string& type, int64_t id, std::vector<uint8_t> data) {
    return std::make_shared<Resource>(type, id, std::nullopt, std::move(data));
}

// ---- drawing and erasing shapes ---------------------------------------------------------------

TEST(GameShapes, BlackAndWhiteDrawsByXorSoDrawingTwiceOrErasingRestores) {
    GameRun run(false);
    run.startUp();
    GameRules& game = run.game->rules();
    // The port must be current before drawing, because field reads the screen 21 rows below the
    // port's coordinates.
    game.setGamePort();
    // A background with both colours in it, so that a copy or an or would show.
    game.qd().fillRect(tlbr(8, 8, 20, 20), Pattern::gray);
    game.gShapes[3] = shapeFrom({"####", "####", "####", "####"});
    const Rect around = tlbr(8, 8, 20, 20);
    const auto before = field(game, around);

    game.drawShape(3, Point(10, 12));
    // Flips 0 and 1 inside the box, rows 12 to 15 and columns 10 to 13 (Point takes h first), each
    // less 8 for the rectangle's origin; the gray is taken to hold only indexes 0 and 1.
    auto drawn = before;
    for (int64_t v = 12; v < 16; ++v)
        for (int64_t h = 10; h < 14; ++h) {
            char& c = drawn[static_cast<size_t>(v - 8)][static_cast<size_t>(h - 8)];
            c = c == '0' ? '1' : '0';
        }
    EXPECT_EQ(field(game, around), drawn) << "every shape pixel flipped, nothing else touched";

    // A second exclusive-or draw undoes the first, and erasing in black and white does the same.
    game.drawShape(3, Point(10, 12));
    EXPECT_EQ(field(game, around), before) << "drawn twice";
    game.drawShape(3, Point(10, 12));
    game.eraseShape(3, Point(10, 12));
    EXPECT_EQ(field(game, around), before) << "drawn, then erased";
}

TEST(GameShapes, ColourPaintsTheOneBitsAndErasingClearsTheWholeBox) {
    GameRun run(true);
    run.startUp();
    GameRules& game = run.game->rules();
    game.setGamePort();
    const int64_t under = 9;
    game.qd().fillCRect(tlbr(0, 0, 12, 12), PixPat(under));
    game.gShapes[7] = shapeFrom({"#..#", ".##.", ".##.", "#..#"});
    // Taken from the screen's own table, so color2Index maps it back to one index and ink is that
    // index's digit.
    const RGBColor shapeColour = game.tb->screen->clut[1];
    game.gShapeColors[7] = shapeColour;
    const char ink = hexDigit(game.qd().color2Index(shapeColour));
    const char bg = hexDigit(under);

    // At h 4, v 2 the shape covers rows 2 to 5 and columns 4 to 7; the rectangle checked adds a
    // one-pixel border that must keep the background.
    game.drawShape(7, Point(4, 2));
    const std::string i(1, ink), b(1, bg);
    EXPECT_EQ(field(game, tlbr(1, 3, 7, 9)),
              (std::vector<std::string>{b + b + b + b + b + b, b + i + b + b + i + b,
                                        b + b + i + i + b + b, b + b + i + i + b + b,
                                        b + i + b + b + i + b, b + b + b + b + b + b}));
    EXPECT_EQ(game.port().fgColor, shapeColour) << "the port keeps the shape's colour";

    game.eraseShape(7, Point(4, 2));
    // Erasing fills with gPat2's index, so the expected digit is read from it rather than assumed.
    const char black = hexDigit(game.gPat2->index);
    const std::string k(1, black);
    EXPECT_EQ(field(game, tlbr(1, 3, 7, 9)),
              (std::vector<std::string>{b + b + b + b + b + b, b + k + k + k + k + b,
                                        b + k + k + k + k + b, b + k + k + k + k + b,
                                        b + k + k + k + k + b, b + b + b + b + b + b}))
        << "the whole box, the pixels under the shape's 0 bits too";
}

TEST(GameShapes, IdsOutsideTheTableAndAbsentShapesDrawNothing) {
    for (bool color : {false, true}) {
        GameRun run(color);
        run.startUp();
        GameRules& game = run.game->rules();
        game.setGamePort();
        game.gShapes[5] = nullptr;
        game.gShapes[100] = shapeFrom({"##", "##"});
        // The generation moves with each draw, as the final check shows, so an unchanged count
        // means none of these calls drew.
        const int64_t generation = game.tb->screen->generation;
        // 0 and -1 lie below the table, 101 and 1000 past it, and 5 is an empty slot; each id goes
        // through draw, erase and the RGB draw.
        for (int64_t id : {int64_t(0), int64_t(101), int64_t(-1), int64_t(5), int64_t(1000)}) {
            game.drawShape(id, Point(10, 10));
            game.eraseShape(id, Point(10, 10));
            game.drawShapeRGB(id, Point(10, 10), RGBColor::white);
        }
        EXPECT_EQ(game.tb->screen->generation, generation)
            << (color ? "colour" : "black and white");
        game.drawShape(100, Point(10, 10));
        EXPECT_EQ(game.tb->screen->generation, generation + 1)
            << "id 100 is the last slot of the table";
    }
}

// ---- items ------------------------------------------------------------------------------------

TEST(GameShapes, BonusValuesAreDrawnAsTextStandingOnTheBoxBottom) {
    for (bool color : {true, false}) {
        GameRun run(color);
        run.startUp();
        GameRules& game = run.game->rules();
        // An empty font manager, so font 3 at size 9 is the only strike the text can use.
        game.qd().fonts = std::make_shared<FontManager>(FontManager::Install::none);
        if (game.gMscC.size() < 25) game.gMscC.resize(25);
        game.gMscC[24] = 1;  // red, so the colour text differs from the black field
        // Each glyph is a 2 × 5 box advancing 3; the port asks for size 12, yet the expected
        // pixels are these boxes unscaled.
        ASSERT_TRUE(game.qd().fonts->add(3, 9, boxFont(2, 5)).ok());
        game.setGamePort();
        const Rect box = tlbr(100, 40, 107, 64);
        const Rect around = tlbr(98, 38, 110, 52);
        const auto before = field(game, around);

        game.drawItem(250, box);
        const GrafPort& p = game.port();
        // Three advances of 3 move the pen from 40 to 49 along the baseline at the box's bottom.
        EXPECT_EQ(p.pnLoc, Point(49, 107)) << "three characters of advance 3 from the box's left";
        EXPECT_EQ(p.txSize, 12);
        EXPECT_EQ(p.txMode, Mode::srcXor);
        EXPECT_EQ(p.txFont, 3);

        // Each character is a 2 x 5 box whose bottom row lies just above the baseline.
        const char text = color ? hexDigit(game.qd().color2Index(game.mscColor(24))) : '0';
        std::vector<std::string> expected = before;
        // The five rows above the baseline, columns 40-41, 43-44 and 46-47: two glyph columns with
        // one blank column between.
        for (int64_t v = 102; v < 107; ++v)
            for (int64_t h : {40, 41, 43, 44, 46, 47})
                expected[static_cast<size_t>(v - 98)][static_cast<size_t>(h - 38)] = text;
        EXPECT_EQ(field(game, around), expected) << (color ? "colour" : "black and white");

        if (!color) {
            game.drawItem(250, box);
            EXPECT_EQ(field(game, around), before)
                << "in black and white a second draw takes it away";
        }
    }
}

TEST(GameShapes, DrawItemsSkipsRemovedItemsAndPaintsCrystalsInTheCycleColour) {
    GameRun run(true);
    run.startUp();
    GameRules& game = run.game->rules();
    game.setGamePort();
    game.gShapes[4] = shapeFrom({"##", "##"});
    game.gShapes[5] = shapeFrom({"##", "##"});
    game.gShapeColors[4] = game.tb->screen->clut[2];
    game.gShapeColors[5] = game.tb->screen->clut[3];
    game.gZodivorRGB = game.tb->screen->clut[4];
    game.gNumItems = 3;
    game.gItems[1] = {tlbr(10, 10, 12, 12), 4};
    // A top of -2 marks an item as removed; its box covers the pixel saved in before.
    game.gItems[2] = {tlbr(-2, 20, 12, 22), 5};
    game.gItems[3] = {tlbr(10, 30, 12, 32), 5};
    const std::string before = field(game, tlbr(10, 20, 11, 21))[0];

    game.drawItems();
    // Item 1, kind 4, takes the cycle colour instead of its shape colour; item 3, kind 5, keeps
    // its own.
    EXPECT_EQ(field(game, tlbr(10, 10, 11, 11))[0][0],
              hexDigit(game.qd().color2Index(game.gZodivorRGB)));
    EXPECT_EQ(field(game, tlbr(10, 30, 11, 31))[0][0],
              hexDigit(game.qd().color2Index(game.gShapeColors[5])));
    EXPECT_EQ(field(game, tlbr(10, 20, 11, 21))[0], before) << "a removed item stays away";
}

// ---- colour -----------------------------------------------------------------------------------

TEST(GameShapes, HslToRgb) {
    struct Case {
        int64_t h, s, l;
        RGBColor colour;
    } cases[] = {
        {0, 0, 32768, RGBColor(32768, 32768, 32768)},     // no saturation: grey
        {0, 65535, 32768, RGBColor(65535, 0, 0)},         // hue 0: red
        {5461, 65535, 32768, RGBColor(65535, 32766, 0)},  // a twelfth on: orange
        {5461 - 65536, 65535 + 65536, 32768,
         RGBColor(65535, 32766, 0)},                     // only the low 16 bits count
        {0, 32768, 20000, RGBColor(30000, 9999, 9999)},  // below half lightness, half saturated
    };
    GameRun colour(true);
    colour.startUp();
    GameRun mono(false);
    mono.startUp();
    // In the last case red is 20000 × 1.5 = 30000 and green and blue 2 × 20000 - 30000 = 10000,
    // which the expectation holds as 9999.
    for (const Case& c : cases) {
        EXPECT_EQ(colour.game->rules().hslToRGB(c.h, c.s, c.l), c.colour)
            << c.h << " " << c.s << " " << c.l;
        EXPECT_EQ(mono.game->rules().hslToRGB(c.h, c.s, c.l), RGBColor::black)
            << "black and white gives black";
    }
}

TEST(GameShapes, TwelveHueStepsEndAtMinusFourAndStepsNeedSevenTicks) {
    GameRun run(true);
    run.startUp();
    GameRules& game = run.game->rules();
    game.gNumItems = 0;
    game.gHue = 0;
    // Marks the last step as now, so the next call falls inside the 7-tick wait.
    game.gCycleTick = game.tick();
    game.cycleZodivors();
    EXPECT_EQ(game.gHue, 0) << "fewer than 7 ticks since the last step";

    for (int step = 1; step <= 12; ++step) {
        // Adding 7 ticks to the scripted clock before each call lets every call take one hue step.
        run.clock->delayTicks += 7;
        game.cycleZodivors();
        if (step == 1) {
            EXPECT_EQ(game.gZodivorRGB, RGBColor(65535, 32766, 0));
        }
    }
    // Twelve steps of 5461 make 65532, which as a signed 16-bit hue is -4, not a return to 0.
    EXPECT_EQ(game.gHue, -4);
    EXPECT_EQ(game.qd().thePort, game.gCGamePort) << "the cycle draws in the game port";

    GameRun mono(false);
    mono.startUp();
    mono.clock->delayTicks += 100;
    mono.game->rules().cycleZodivors();
    EXPECT_EQ(mono.game->rules().gHue, 0) << "no cycling in black and white";
}

TEST(GameShapes, TheCycleVisitsTenItemsAndWrapsAfterTheLastOne) {
    struct Case {
        const char* name;
        int64_t numItems, start, end, draws;
    } cases[] = {
        // Visits 3, 1, 2, 3, 1, 2, 3, 1, 2, 3; item 2 is removed but counts as a visit.
        {"three items from the third", 3, 3, 1, 7},
        {"no items: item 1 again and again", 0, 1, 1, 10},
        {"an index past the table visits nothing", 3, 101, 101, 0},
        {"a negative index visits nothing", 3, -1, -1, 0},
        // A wave claiming more items than the table holds wraps at the table's end.
        {"more items than the table", 150, 95, 5, 10},
    };
    for (const Case& c : cases) {
        GameRun run(true);
        run.startUp();
        GameRules& game = run.game->rules();
        game.gShapes[4] = shapeFrom({"#"});
        // A crystal in every slot on a grid of 20 per row, 10 pixels apart: item 23 sits at top
        // 10, left 30.
        for (int64_t i = 1; i < GameState::kItems; ++i)
            game.gItems[i] = {
                tlbr(10 * (i / 20), 10 * (i % 20), 10 * (i / 20) + 1, 10 * (i % 20) + 1), 4};
        if (c.numItems == 3) game.gItems[2].r.top = -2;
        game.gNumItems = c.numItems;
        game.gCycleIndex = c.start;
        // No tick passes before the call, so the hue cannot step; the draws counted come from the
        // visits alone.
        game.gCycleTick = game.tick();
        const int64_t generation = game.tb->screen->generation;

        game.cycleZodivors();
        EXPECT_EQ(game.gCycleIndex, c.end) << c.name;
        // In the first case the ten visits reach item 2 three times, leaving 10 - 3 = 7 draws.
        EXPECT_EQ(game.tb->screen->generation - generation, c.draws) << c.name;
    }
}

TEST(GameShapes, GetPictPrefersTheColourVersionInColourPlay) {
    for (bool color : {true, false}) {
        GameRun run(color);
        run.startUp();
        auto file = std::make_shared<ResourceFile>();
        for (auto r :
             {resource("PICT", 40, {1}), resource("PICT", 1040, {2}), resource("PICT", 41, {3})})
            file->resources[r->type][r->id] = r;
        run.tb->resources->files.push_back(file);
        GameRules& game = run.game->rules();

        // Colour play takes 1040's byte 2; black and white takes 40's byte 1.
        EXPECT_EQ(game.getPict(40), std::vector<uint8_t>{static_cast<uint8_t>(color ? 2 : 1)});
        EXPECT_EQ(game.getPict(41), std::vector<uint8_t>{3}) << "no colour version: the plain one";
        EXPECT_FALSE(game.getPict(42)) << "neither";
    }
}

}  // namespace
