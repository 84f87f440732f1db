// The lockstep clock: event order, what it delivers and drops, how moves reach the raw mouse,
// tick announcements and the limit, flushing, and the JSON form of one event with the warnings its
// reader gives.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "Toolbox/LockstepClock.h"
#include "Toolbox/Toolbox.h"

namespace {

using Event = LockstepClock::Event;

// Events are built in field order tick, kind, character, modifiers, horizontal move, vertical
// move, which the JSON cases below confirm; each helper leaves the fields its kind does not use at
// 0.
Event move(int64_t tick, int64_t dh, int64_t dv) { return Event{tick, "move", 0, 0, dh, dv}; }
Event click(int64_t tick, int64_t mods = 0) { return Event{tick, "click", 0, mods, 0, 0}; }
Event key(int64_t tick, int64_t chr, int64_t mods = 0) {
    return Event{tick, "key", chr, mods, 0, 0};
}

struct Fixture {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<Toolbox> toolbox = Toolbox::create(host, true);
};

TEST(LockstepClock, SortsByTickKeepingScriptOrderWithinATick) {
    // Expected order: tick 0's 'd' comes first. Tick 1's click comes before 'c' because the click
    // is earlier in the script. Tick 5's 'a' comes before 'b' for the same reason.
    LockstepClock clock(20, 3000, {key(5, 'a'), click(1), key(5, 'b'), key(1, 'c'), key(0, 'd')});
    std::vector<std::optional<HostEvent>> got;
    for (int i = 0; i < 5; ++i) got.push_back(clock.takeEvent(5));
    std::vector<std::optional<HostEvent>> expected = {
        HostEvent::keyDown('d', 0, 0, false), HostEvent::mouseDown(0),
        HostEvent::keyDown('c', 0, 0, false), HostEvent::keyDown('a', 0, 0, false),
        HostEvent::keyDown('b', 0, 0, false)};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(clock.events.empty());
}

TEST(LockstepClock, TakeEventDeliversDueClicksAndKeysAndDropsTheRest) {
    LockstepClock clock(20, 3000,
                        {click(2, 256), move(3, 5, 5), Event{3, "wiggle", 0, 0, 0, 0},
                         key(3, 0x141, 512), key(9, 'z')});
    EXPECT_EQ(clock.takeEvent(1), std::nullopt) << "nothing is due before tick 2";
    // A take with nothing due removes nothing, so all five events stay queued.
    EXPECT_EQ(clock.events.size(), 5u);
    EXPECT_EQ(clock.takeEvent(2), HostEvent::mouseDown(256));
    // The due move and the unknown kind in front of the key are dropped; the key's character is
    // its low 8 bits, with code 0 and no repeat.
    EXPECT_EQ(clock.takeEvent(3), HostEvent::keyDown(0x41, 0, 512, false));
    // Only key(9) remains, and tick 8 is before it, so nothing is taken or dropped.
    EXPECT_EQ(clock.takeEvent(8), std::nullopt);
    ASSERT_EQ(clock.events.size(), 1u);
    EXPECT_EQ(clock.events.front(), key(9, 'z'));
}

TEST(LockstepClock, DueMovesAtTheFrontMoveTheRawMouseWithinTheScreen) {
    Fixture f;
    // The first constructor argument is calls per tick and the second is the tick limit, so with
    // one call a tick the call count is the tick. From the centre (256, 171), +1000 clamps to 511
    // and -1000 clamps to 0, giving (511, 0).
    LockstepClock clock(1, 3000, {move(0, 1000, -1000), move(1, -2000, 2000), move(1, 5, -5)});
    f.toolbox->announceTick(clock);  // tick 0
    EXPECT_EQ(f.toolbox->rawMouse, Point(511, 0));
    clock.calls = 1;
    // For tick 1, 511 - 2000 clamps to 0 and 0 + 2000 clamps to 341. Then +5 and -5 give (5, 336),
    // because each move is clamped in turn rather than their sum.
    f.toolbox->announceTick(clock);  // tick 1: both moves, each clamped in turn
    EXPECT_EQ(f.toolbox->rawMouse, Point(5, 336));
    EXPECT_TRUE(clock.events.empty());
}

TEST(LockstepClock, MovesWaitBehindAClickOrKeyUntilItIsTaken) {
    Fixture f;
    LockstepClock clock(1, 3000, {key(0, 'k'), move(0, 10, 0), click(1), move(1, 3, 0)});
    // Tick 0 is new, but the key is in front, so the move behind it waits and the mouse stays at
    // the centre.
    f.toolbox->announceTick(clock);
    EXPECT_EQ(f.toolbox->rawMouse, Point(256, 171)) << "the key is in front of the move";
    EXPECT_EQ(clock.events.size(), 4u);
    // Once the key is taken, the move is next but the tick is not new: nothing moves it, and
    // the next take drops it.
    EXPECT_EQ(clock.takeEvent(0), HostEvent::keyDown('k', 0, 0, false));
    // This is the same tick 0 again, not a new tick, so the move now at the front is left alone.
    f.toolbox->announceTick(clock);
    EXPECT_EQ(f.toolbox->rawMouse, Point(256, 171));
    // This take drops the due move of tick 0 and stops at click(1), which is not due, leaving the
    // click and move(1).
    EXPECT_EQ(clock.takeEvent(0), std::nullopt);
    EXPECT_EQ(clock.events.size(), 2u);
}

TEST(LockstepClock, AnnouncesEachNewTickOnceAndStopsPastTheLimit) {
    Fixture f;
    // With three calls a tick and a limit of 2, ticks are announced at calls 0, 3 and 6, each with
    // the call count that first reached it.
    LockstepClock clock(3, 2, {});
    std::vector<std::pair<int64_t, int64_t>> ticks;
    int stops = 0;
    clock.onTick = [&](int64_t tick, int64_t calls) { ticks.emplace_back(tick, calls); };
    clock.stop = [&] { ++stops; };
    for (int i = 0; i < 9; ++i) {
        f.toolbox->announceTick(clock);
        clock.calls += 1;
    }
    std::vector<std::pair<int64_t, int64_t>> expected = {{0, 0}, {1, 3}, {2, 6}};
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(stops, 0) << "tick 2 is the limit itself";
    // Nine calls divided by 3 is tick 3, past the limit of 2. The tick is still announced, stop
    // runs once and lastTick records 3.
    f.toolbox->announceTick(clock);  // calls 9: tick 3
    EXPECT_EQ(ticks.back(), (std::pair<int64_t, int64_t>{3, 9}));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(clock.lastTick, 3);
}

TEST(LockstepClock, FlushDropsDueClicksAndKeysButKeepsMovesAndLaterEvents) {
    LockstepClock clock(
        20, 3000, {click(1), move(1, 1, 1), key(2, 'x'), move(3, 2, 2), click(3), key(4, 'y')});
    // At tick 3, click(1), key(2) and click(3) are due and go. Moves stay even when due, and
    // key(4) is not yet due.
    clock.flushEvents(3);
    std::deque<Event> expected = {move(1, 1, 1), move(3, 2, 2), key(4, 'y')};
    EXPECT_EQ(clock.events, expected);
}

TEST(LockstepClock, EventFromJSONTakesDefaultsForMissingOrMistypedFieldsAndSaysWhich) {
    struct Case {
        std::string json;
        Event expected;
        std::vector<std::string> warnings;  // in the order of the keys
    };
    const std::string longText(60, 'x');
    std::string accents;  // 30 two-byte characters
    // Each of the 30 characters takes two bytes. After the opening quote, 19 of them fill 39
    // bytes, and a 20th would end at byte 41, so the key in its warning is cut to 38 bytes.
    for (int i = 0; i < 30; ++i) accents += "\u00e9";
    const Case cases[] = {
        {R"({})", Event{}, {}},
        {R"({"tick": 7, "kind": "key", "char": 65, "mods": 256, "dh": -3, "dv": 4})",
         Event{7, "key", 65, 256, -3, 4},
         {}},
        {R"({"tick": "7", "kind": 3, "char": null, "mods": [1], "dh": {}, "dv": true})",
         Event{},
         {R"("char" ignored: null is not a whole number)",
          R"("dh" ignored: {} is not a whole number)",
          R"("dv" ignored: true is not a whole number)", R"("kind" ignored: 3 is not a string)",
          R"("mods" ignored: [1] is not a whole number)",
          R"("tick" ignored: "7" is not a whole number)"}},
        {R"({"tick": 5.0, "dh": 2.5, "dv": 1e300, "mods": 18446744073709551615})",
         Event{5, "", 0, 0, 0, 0},
         {R"("dh" ignored: 2.5 is not a whole number)", R"("dv" ignored: 1e+300 is out of range)",
          R"("mods" ignored: 18446744073709551615 is out of range)"}},
        {R"({"tick": -9223372036854775808, "unknown": 1})",
         Event{INT64_MIN, "", 0, 0, 0, 0},
         {R"(unknown key "unknown" ignored)"}},
        // Long keys and values are cut after 40 bytes, never inside a character.
        {R"({"kind": ")" + longText + R"(", "tick": ")" + longText + R"("})",
         Event{0, longText, 0, 0, 0, 0},
         {R"("tick" ignored: ")" + std::string(39, 'x') + "... is not a whole number"}},
        {R"({")" + accents + R"(": 1})",
         Event{},
         {R"(unknown key ")" + accents.substr(0, 38) + "... ignored"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> warnings;
        // Each case also runs without a warning list, to show that the event does not depend on
        // collecting warnings.
        auto event = Event::fromJSON(nlohmann::json::parse(c.json), &warnings);
        ASSERT_TRUE(event.ok());
        EXPECT_EQ(event.value(), c.expected);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(Event::fromJSON(nlohmann::json::parse(c.json)).value(), c.expected)
            << "the same without a list of warnings";
    }
    // Any JSON value that is not an object fails as a whole, with one fixed message, instead of
    // giving a default event.
    for (const char* notAnObject : {"[]", "3", "\"move\"", "null"}) {
        auto event = Event::fromJSON(nlohmann::json::parse(notAnObject));
        ASSERT_FALSE(event.ok()) << notAnObject;
        EXPECT_EQ(event.error(), "an event is not a JSON object");
    }
}

TEST(LockstepClock, EventJSONRoundTrips) {
    Event event{12, "click", 0, 2048, 0, 0};
    nlohmann::json json = event.toJSON();
    // The dump lists keys alphabetically, as nlohmann::json orders objects, not in the struct's
    // field order.
    EXPECT_EQ(json.dump(), R"({"char":0,"dh":0,"dv":0,"kind":"click","mods":2048,"tick":12})");
    EXPECT_EQ(Event::fromJSON(json).value(), event);
}

}  // namespace
