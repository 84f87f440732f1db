// The script replay: reading scripts (defaults, mistyped and unknown keys with their warnings,
// the errors that stop a run) and the state record written at every tick.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Headless/Lockstep.h"
#include "Headless/LockstepScript.h"
#include "VorlanProgram.h"

using nlohmann::json;

// Each case parses one script and checks the fields it sets. A key of the wrong JSON type, or a
// number that is not a whole number a 64-bit integer can hold, counts as absent, so the field
// keeps its default. For example, "K":4.0 is whole and gives 4, but "ticks":7.5 is not whole and
// leaves ticks at 3000.
TEST(LockstepScript, DefaultsAndMistypedKeys) {
    struct Case {
        const char* text;
        // Expected values after parsing; events is the expected count of entries kept in the
        // events list.
        int64_t k, ticks, now;
        bool color;
        size_t events;
    };
    const Case cases[] = {
        {"{}", 20, 3000, 2752646391, true, 0},
        {R"({"K":3,"ticks":10,"color":false,"now":5})", 3, 10, 5, false, 0},
        {R"({"K":"3","ticks":true,"color":1,"now":null})", 20, 3000, 2752646391, true, 0},
        {R"({"K":4.0,"ticks":7.5})", 4, 3000, 2752646391, true, 0},
        // Out of 64-bit range: missing, as in an event, not wrapped round to a negative number.
        {R"({"K":18446744073709551615,"ticks":9.3e18,"now":-1e19})", 20, 3000, 2752646391, true, 0},
        {R"({"events":[{"tick":"x","kind":"key","char":97},{}],"extra":1})", 20, 3000, 2752646391,
         true, 2},
    };
    for (const Case& c : cases) {
        auto s = LockstepScript::fromJSON(json::parse(c.text));
        // ASSERT rather than EXPECT, because value() of a failed parse would be meaningless for
        // the checks that follow.
        ASSERT_TRUE(s.ok()) << c.text;
        EXPECT_EQ(s.value().k, c.k) << c.text;
        EXPECT_EQ(s.value().ticks, c.ticks) << c.text;
        EXPECT_EQ(s.value().now, c.now) << c.text;
        EXPECT_EQ(s.value().color, c.color) << c.text;
        EXPECT_EQ(s.value().events.size(), c.events) << c.text;
    }
    // A second parse looks inside the event. The mistyped "tick":"x" does not drop the whole
    // event: its other keys are still read.
    auto s = LockstepScript::fromJSON(
        json::parse(R"({"events":[{"tick":"x","kind":"key","char":97}]})"));
    EXPECT_EQ(s.value().events[0].tick, 0) << "a mistyped tick takes its default";
    EXPECT_EQ(s.value().events[0].chr, 97);
}

// The warnings come out in sorted key order, not in the order the text gives them. In the third
// case the text has ticks, color, K, ..., but the warnings run K, color, now, ticks, turbo,
// twoPlayer, with uppercase first. An event's warnings sit where "events" falls in that order, so
// they come before "note".
TEST(LockstepScript, UnknownOrMistypedKeysEachLeaveAWarningInKeyOrder) {
    struct Case {
        const char* text;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        // Every key both modes know, well typed: the bot's own two are notes to the replay.
        {R"({"K":3,"ticks":10,"color":false,"now":5,"twoPlayer":true,"turbo":false,
             "events":[{"tick":1,"kind":"key","char":97,"mods":0,"dh":0,"dv":0}]})",
         {}},
        {R"({"tick":3000})", {R"(unknown key "tick" ignored)"}},
        {R"({"ticks":"lots","color":1,"K":2.5,"now":1e30,"twoPlayer":"yes","turbo":null})",
         {R"("K" ignored: 2.5 is not a whole number)", R"("color" ignored: 1 is not true or false)",
          R"("now" ignored: 1e+30 is out of range)",
          R"("ticks" ignored: "lots" is not a whole number)",
          R"("turbo" ignored: null is not true or false)",
          R"("twoPlayer" ignored: "yes" is not true or false)"}},
        {R"({"events":{"tick":1}})", {R"("events" ignored: {"tick":1} is not a list)"}},
        {R"({"note":1,"events":[{"tik":5},{},{"kind":"click","dh":"left"}]})",
         {R"(events[0]: unknown key "tik" ignored)",
          R"(events[2]: "dh" ignored: "left" is not a whole number)",
          R"(unknown key "note" ignored)"}},
    };
    for (const Case& c : cases) {
        auto s = LockstepScript::fromJSON(json::parse(c.text));
        ASSERT_TRUE(s.ok()) << c.text;
        EXPECT_EQ(s.value().warnings, c.warnings) << c.text;
    }
    // Well-typed twoPlayer and turbo are read as given; the mistyped pair below leaves both false.
    auto s = LockstepScript::fromJSON(json::parse(R"({"twoPlayer":true,"turbo":true})"));
    EXPECT_TRUE(s.value().twoPlayer && s.value().turbo);
    s = LockstepScript::fromJSON(json::parse(R"({"twoPlayer":1,"turbo":"true"})"));
    EXPECT_FALSE(s.value().twoPlayer || s.value().turbo) << "mistyped: the defaults";
}

// These make the parse fail rather than warn: a K of zero or below, an events entry that is not an
// object, and a top level that is not an object. An "events" value that is not a list only warns,
// as the previous test shows.
TEST(LockstepScript, Errors) {
    for (const char* text :
         {R"({"K":0})", R"({"K":-2})", R"({"events":[{"tick":1},3]})", "[1,2]", "7"}) {
        auto s = LockstepScript::fromJSON(json::parse(text));
        EXPECT_FALSE(s.ok()) << text;
    }
}

// readObject only checks that the file can be read, parsed and is an object. "K":2 passes here
// without the script's own rules being applied.
TEST(LockstepScript, ReadObjectReportsWhyAFileCannotServe) {
    const std::string dir = testDir();
    EXPECT_FALSE(LockstepScript::readObject(dir + "no-such-script.json").ok());
    EXPECT_EQ(LockstepScript::readObject(writeTestFile("bad.json", "{\"K\":")).error(),
              "not valid JSON");
    EXPECT_EQ(LockstepScript::readObject(writeTestFile("array.json", "[]")).error(),
              "not a JSON object");
    EXPECT_TRUE(LockstepScript::readObject(writeTestFile("good.json", "{\"K\":2}")).ok());
}

TEST(LockstepMode, DeeplyNestedOrOversizedFilesAreRefusedByBothModesWithNoOutput) {
    const std::string dir = testDir();
    // 200,000 nested arrays under a key of the script's own, and a sparse file just past the
    // size limit.
    const std::string nested =
        writeTestFile("nested.json", R"({"ticks":5,"note":)" + std::string(200000, '[') +
                                         std::string(200000, ']') + "}");
    // resize_file pads the file with zero bytes to one byte past the limit. The refusal must come
    // from the size check, before any parsing. The expected message states the limit as 67108864,
    // so it has to follow maxFileBytes.
    const std::string oversized = writeTestFile("oversized.json", "{}");
    std::filesystem::resize_file(oversized, LockstepScript::maxFileBytes + 1);
    struct Case {
        std::string path, reason;
    };
    const Case cases[] = {
        {nested, "nested deeper than 32 levels"},
        {oversized, "larger than 67108864 bytes"},
    };
    // The same two bad files go through both modes, and each must fail the same way.
    for (const char* mode : {"--lockstep", "--bot"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode) + " " + c.path);
            const std::string out = dir + "refused-out.json";
            // The stale output is removed first, so the exists check below shows that this run
            // itself wrote nothing.
            std::filesystem::remove(out);
            const Ran r = vorlan(std::string(mode) + " " + c.path + " " + out);
            // Status 2 is how both modes report a script they refuse.
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, "vorlan: " + c.path + ": " + c.reason + "\n");
            EXPECT_EQ(r.out, "");
            EXPECT_FALSE(std::filesystem::exists(out)) << "no output";
        }
    }
    // The same note within the limit is kept and written back by the bot.
    const std::string shallow = writeTestFile("shallow.json", R"({"ticks":5,"note":[[[1]]]})");
    const std::string out = dir + "shallow-out.json";
    // The bot copies the script's unknown "note" value unchanged into the file it writes.
    ASSERT_EQ(vorlan("--bot " + shallow + " " + out).status, 0);
    EXPECT_EQ(json::parse(readFile(out))["note"], json::parse("[[[1]]]"));
}

TEST(LockstepMode, WarningsGoToStderrAndTheRunGoesOnAsWithoutTheKeys) {
    const std::string dir = testDir();
    // The same replay with and without keys it leaves aside records the same bytes.
    const std::string clean = writeTestFile("clean.json", R"({"ticks":5})");
    // Each kind of slip appears here: an unknown top-level key, a mistyped top-level value, an
    // unknown event key and a mistyped event value.
    const std::string slips = writeTestFile(
        "slips.json", R"({"ticks":5,"tick":3000,"color":"no","events":[{"tik":1,"kind":7}]})");
    const Ran cleanRun = vorlan("--lockstep " + clean + " " + dir + "clean.jsonl");
    const Ran slipsRun = vorlan("--lockstep " + slips + " " + dir + "slips.jsonl");
    EXPECT_EQ(cleanRun.status, 0);
    EXPECT_EQ(cleanRun.err, "");
    EXPECT_EQ(slipsRun.status, 0);
    // Every warning line is prefixed with the program name and the script path. Within events[0],
    // "kind" sorts before "tik", and the top-level "color" and "tick" fall either side of
    // "events".
    EXPECT_EQ(slipsRun.err,
              "vorlan: " + slips + ": \"color\" ignored: \"no\" is not true or false\n" +
                  "vorlan: " + slips + ": events[0]: \"kind\" ignored: 7 is not a string\n" +
                  "vorlan: " + slips + ": events[0]: unknown key \"tik\" ignored\n" +
                  "vorlan: " + slips + ": unknown key \"tick\" ignored\n");
    EXPECT_FALSE(readFile(dir + "clean.jsonl").empty());
    // The recordings are byte-identical, so ignored keys change nothing. The mistyped "color"
    // leaves the default, just as leaving it out does.
    EXPECT_EQ(readFile(dir + "slips.jsonl"), readFile(dir + "clean.jsonl"));

    // The bot warns the same way, plays, and writes its script.
    const std::string options = writeTestFile("bot-slips.json", R"({"ticks":5,"turbo":"yes"})");
    const Ran bot = vorlan("--bot " + options + " " + dir + "bot-slips-out.json");
    EXPECT_EQ(bot.status, 0);
    EXPECT_EQ(bot.err,
              "vorlan: " + options + ": \"turbo\" ignored: \"yes\" is not true or false\n");
    // The bot prints a summary on stdout; only this fragment of it is checked.
    EXPECT_NE(bot.out.find(" events; wave "), std::string::npos) << bot.out;
    EXPECT_TRUE(std::filesystem::exists(dir + "bot-slips-out.json"));

    // A slip in every event of a long script shows its first 20 lines and a count of the rest.
    json many = {{"ticks", 5}, {"events", json::array()}};
    // There are 25 events, each with the unknown key "tik", so each yields exactly one warning.
    for (int i = 0; i < 25; ++i) many["events"].push_back({{"tik", i}});
    const std::string manyPath = writeTestFile("many.json", many.dump());
    const Ran manyRun = vorlan("--lockstep " + manyPath + " " + dir + "many.jsonl");
    EXPECT_EQ(manyRun.status, 0);
    std::string expected;
    for (int i = 0; i < 20; ++i)
        expected += "vorlan: " + manyPath + ": events[" + std::to_string(i) +
                    "]: unknown key \"tik\" ignored\n";
    // 25 warnings less the 20 shown gives the count of 5 in this closing line.
    expected += "vorlan: " + manyPath + ": 5 more warnings not shown\n";
    EXPECT_EQ(manyRun.err, expected);
}

// A directory given as the script or as the output is refused with status 2, and the message names
// that directory. The third case puts the directory in the output position.
TEST(LockstepMode, ADirectoryWhereAFileBelongsIsNamedAsOne) {
    const std::string dir = testDir();
    const std::string script = writeTestFile("dir-script.json", R"({"ticks":5})");
    struct Case {
        std::string args, blamed;
    };
    const Case cases[] = {
        {"--lockstep " + dir + " " + dir + "dir-out.jsonl", dir},
        {"--bot " + dir + " " + dir + "dir-out.json", dir},
        {"--lockstep " + script + " " + dir, dir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Ran r = vorlan(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "vorlan: " + c.blamed + ": Is a directory\n");
    }
    // The refused runs left none of their output paths behind.
    EXPECT_FALSE(std::filesystem::exists(dir + "dir-out.jsonl"));
    EXPECT_FALSE(std::filesystem::exists(dir + "dir-out.json"));
}

TEST(LockstepMode, BothModesHandTheirStatusBackToTheCaller) {
    // The modes run in this process and return; neither ends it.
    const std::string script = writeTestFile("ten.json", R"({"ticks":10})");
    const std::string out = testDir() + "ten.jsonl";
    // Lockstep::run is called directly, so a status that came from ending the process would never
    // get back here.
    EXPECT_EQ(Lockstep::run(script, out), 0);
    const std::string recording = readFile(out);
    // Each record ends in a newline, so counting newlines counts records.
    EXPECT_EQ(std::count(recording.begin(), recording.end(), '\n'), 12) << "ticks 0 to 11";
    // Writes to /dev/full fail for lack of space; the run must return 2 rather than exit.
    EXPECT_EQ(Lockstep::run(script, "/dev/full"), 2) << "a failed write";
    EXPECT_EQ(Lockstep::run(testDir() + "missing.json", out), 2);
    EXPECT_EQ(Lockstep::bot(script, testDir() + "bot.json"), 0);
    // The bot reports a failed write of its script the same way.
    EXPECT_EQ(Lockstep::bot(script, "/dev/full"), 2);
}

// The fields below are set past the width each one is recorded at, so the checks show the
// truncation and signedness of each view.
TEST(LockstepState, TextIsCompactJSONWithSortedKeysAndTheRecordedViews) {
    GameRun run;
    GameRules& g = run.game->rules();
    g.gScore = 0x1'2345'6789;      // full width
    g.gSavedClock = {-1, 5};       // unsigned 32-bit view
    g.gScores = {0xFFFFFFFF, 7};   // signed 32-bit view
    g.gSavedLives = {0x18000, 2};  // 16-bit view
    // The last coordinate is 0x10000 + 266 = 65802. Only its low 16 bits reach the record, giving
    // 266.
    g.gShip = tlbr(150, 250, 166, 0x10000 + 266);
    g.gNasties[3].kind = 0x1FF;  // low 8 bits, unsigned
    g.gNasties[3].horiz = true;
    // Only the low bits of the message are recorded, so 0x1'0000'0041 appears as 0x41.
    g.gEvent.message = 0x1'0000'0041;

    std::string text;
    run.game->appendLockstepState(text);
    const json state = json::parse(text);
    EXPECT_EQ(state.dump(), text)
        << "the text is what a JSON writer makes of it: sorted, no spaces";
    // The record has 79 keys. With sorting, gAbort comes first and randSeed last.
    EXPECT_EQ(state.size(), 79u);
    EXPECT_EQ(state.begin().key(), "gAbort");
    EXPECT_EQ(std::prev(state.end()).key(), "randSeed");

    EXPECT_EQ(state["gScore"], 0x1'2345'6789);
    // -1 seen as unsigned 32-bit is 0xFFFFFFFF; below, 0xFFFFFFFF seen as signed is -1.
    EXPECT_EQ(state["gSavedClock"], json::array({0xFFFFFFFF, 5}));
    EXPECT_EQ(state["gScores"], json::array({-1, 7}));
    // 0x18000 keeps its low 16 bits, 0x8000, which as a signed value is -32768.
    EXPECT_EQ(state["gSavedLives"], json::array({-32768, 2}));
    EXPECT_EQ(state["gShip"], json::array({150, 250, 166, 266}));
    // The record lists gNasties from element 1, so gNasties[3] appears at index 2. Its kind, 0x1FF
    // cut to 8 bits, gives 255 at position 8, and horiz gives 1 at position 17 of 18.
    EXPECT_EQ(state["gNasties"].size(), 30u);
    EXPECT_EQ(state["gNasties"][2][8], 255);
    EXPECT_EQ(state["gNasties"][2][17], 1);
    EXPECT_EQ(state["gNasties"][2].size(), 18u);
    EXPECT_EQ(state["gItems"].size(), 100u);
    EXPECT_EQ(state["gSavedItems"].size(), 2u);
    EXPECT_EQ(state["gSavedItems"][1].size(), 100u);
    EXPECT_EQ(state["gShots"].size(), 5u);
    EXPECT_EQ(state["gSparks"].size(), 8u);
    EXPECT_EQ(state["gBullets"].size(), 50u);
    EXPECT_EQ(state["gBullets"][0].size(), 7u);
    EXPECT_EQ(state["gDeadly"].size(), 5u);
    EXPECT_EQ(state["gExtraTable"].size(), 11u);
    EXPECT_EQ(state["gBurst"].size(), 16u);
    EXPECT_EQ(state["gWaveRec"].size(), 26u);
    EXPECT_EQ(state["gSavedWaveRec"].size(), 2u);
    EXPECT_EQ(state["gTasks"].size(), 14u);
    EXPECT_EQ(state["gEvent"][1], 0x41);
    EXPECT_EQ(state["randSeed"], 1);
    // lockstepState() returns the same value as parsing the appended text.
    EXPECT_EQ(run.game->lockstepState(), state);
}

TEST(LockstepState, RememberedTablesAreWrittenAfreshWhenTheyChange) {
    // The text of the item tables and of the nasty and bullet rows is remembered between
    // records; each change must still show.
    GameRun run;
    GameRules& g = run.game->rules();
    // Each call renders a fresh record from the current rules and parses it.
    auto state = [&run] {
        std::string text;
        run.game->appendLockstepState(text);
        return json::parse(text);
    };
    EXPECT_EQ(state()["gItems"][4][4], 0);
    // gItems[5] appears as row 4, laid out as the four rectangle values followed by the kind.
    g.gItems[5] = ItemRec{tlbr(10, 20, 16, 26), 4};
    EXPECT_EQ(state()["gItems"][4], json::array({10, 20, 16, 26, 4}));
    g.gItems[5].r.top = -2;
    // gSavedItems[1][100] appears at [1][99], while table 0 at the same place stays 0. This shows
    // the two saved tables are remembered apart.
    g.gSavedItems[1][100].kind = 55;
    const json after = state();
    EXPECT_EQ(after["gItems"][4][0], -2);
    EXPECT_EQ(after["gSavedItems"][1][99][4], 55);
    EXPECT_EQ(after["gSavedItems"][0][99][4], 0);

    // The nasty and bullet rows are changed and then put back. The record must equal `after`
    // again, so going back is also picked up, not just moving away.
    g.gNasties[3].horiz = true;
    g.gBullets[50].shape = 7;
    const json moved = state();
    EXPECT_EQ(moved["gNasties"][2][17], 1);
    EXPECT_EQ(moved["gBullets"][49][6], 7);
    g.gNasties[3].horiz = false;
    g.gBullets[50].shape = 0;
    EXPECT_EQ(state(), after);

    GameRun other;  // another game on the same thread starts from its own tables
    std::string text;
    other.game->appendLockstepState(text);
    // A 0 here, not the -2 set on the first game, shows that a new game does not take over another
    // game's remembered rows.
    EXPECT_EQ(json::parse(text)["gItems"][4][0], 0);
}

TEST(LockstepRun, AnOutputThatFillsUpStopsTheReplayWithStatusTwo) {
    // 400 ticks produce more than enough records to hit the failing write.
    const Ran r =
        vorlan("--lockstep " + writeTestFile("fill.json", R"({"ticks":400})") + " /dev/full");
    ASSERT_NE(r.status, -1) << "the replay exits by itself";
    EXPECT_EQ(r.status, 2);
    // Only the first line of stderr is compared. It names the output path and the system's error
    // text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "vorlan: /dev/full: No space left on device");
}
