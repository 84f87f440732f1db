// The Toolbox core: random numbers, event records, the raw mouse, ticks and waiting with and
// without a lockstep clock, the sound volume, the save action and the audio render entry.

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "Sound/SquareWaveSynth.h"
#include "Toolbox/LockstepClock.h"
#include "Toolbox/Toolbox.h"

namespace {

// Every test builds its own toolbox over a fresh fake host. attachClock installs a new lockstep
// clock with the given calls per tick and a tick limit of 3000, replacing any earlier clock, and
// returns it so the test can read and change its state.
struct Fixture {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<Toolbox> toolbox = Toolbox::create(host, true);

    std::shared_ptr<LockstepClock> attachClock(int64_t k = 20,
                                               std::vector<LockstepClock::Event> events = {}) {
        toolbox->lockstep = std::make_shared<LockstepClock>(k, 3000, std::move(events));
        return toolbox->lockstep;
    }
};

// ---- Random numbers ----------------------------------------------------------------------------

TEST(Toolbox, RandomFollowsTheMinimalStandardFromSeedOne) {
    Fixture f;
    EXPECT_EQ(f.toolbox->randSeed, 1);
    // Each pair is the value returned and the seed left behind. The new seed is 16807 times the
    // seed modulo 2^31 - 1. The result is the new seed's low 16 bits read as signed: 1622650073
    // has low half 0xACD9, which reads as -21287.
    const std::pair<int64_t, int64_t> expected[] = {
        {16807, 16807}, {15089, 282475249}, {-21287, 1622650073}};
    for (const auto& [result, seed] : expected) {
        EXPECT_EQ(f.toolbox->random(), result);
        EXPECT_EQ(f.toolbox->randSeed, seed);
    }
}

TEST(Toolbox, RandomFromGivenSeeds) {
    struct Case {
        int64_t seed, result, nextSeed;
    };
    // Each case sets the seed directly. A seed of 0 stays 0, since 16807 times 0 is 0.
    const Case cases[] = {
        {0, 0, 0},
        {32768, 0, 550731776},            // 0x20D38000: low half 0x8000 is given as 0
        {-32768, 0, -550731776},          // the same from the negative side
        {958682087, 0, 32768},            // seed 0x8000 itself
        {-1, -16807, -16807},             // a negative seed keeps a non-positive remainder
        {127773, -2837, 2147480811},      // a product just below the modulus
        {130000, 5297, 37426353},         // a product past it
        {INT64_MAX, -16806, 2147466842},  // a product past 64 bits wraps instead of failing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Fixture f;
        f.toolbox->randSeed = c.seed;
        EXPECT_EQ(f.toolbox->random(), c.result);
        EXPECT_EQ(f.toolbox->randSeed, c.nextSeed);
    }
}

// ---- Events --------------------------------------------------------------------------------

TEST(Toolbox, NoEventGivesANullRecordAndIdlesOnce) {
    Fixture f;
    // With no clock attached, the held shift key is read from the host. The record also gets
    // btnState, which mouse-down records leave out.
    f.host->heldModifiers = Toolbox::shiftKey;
    f.host->clock = 2.0;  // 2 s after construction: tick 120
    f.toolbox->rawMouse = Point(300, 20);
    // Every field starts at 99 or (9, 9), so each check shows that the call wrote that field.
    Toolbox::EventRecord event{99, 99, 99, Point(9, 9), 99};
    // With the host queue empty, the call returns false and idles the host once.
    EXPECT_FALSE(f.toolbox->getNextEvent(Toolbox::everyEvent, event));
    EXPECT_EQ(event.what, Toolbox::nullEvent);
    EXPECT_EQ(event.message, 0);
    EXPECT_EQ(event.when, 120);
    EXPECT_EQ(event.where, Point(300, 20));
    EXPECT_EQ(event.modifiers, Toolbox::shiftKey | Toolbox::btnState);
    EXPECT_EQ(f.host->idleCount, 1);
}

TEST(Toolbox, HostEventsBecomeEventRecords) {
    struct Case {
        HostEvent input;
        int64_t what, message, modifiers;
    };
    // A key record's message puts the key code in the high byte and the character in the low byte,
    // so 0x26 and 'A' (0x41) give 0x2641. A repeat gives autoKey. Key records add btnState;
    // mouse-down records carry only the given modifiers.
    const Case cases[] = {
        {HostEvent::keyDown('A', 0x26, Toolbox::cmdKey, false), Toolbox::keyDown, 0x2641,
         Toolbox::cmdKey | Toolbox::btnState},
        {HostEvent::keyDown(0xFF, 0x7F, 0, true), Toolbox::autoKey, 0x7FFF, Toolbox::btnState},
        {HostEvent::mouseDown(Toolbox::optionKey), Toolbox::mouseDown, 0, Toolbox::optionKey},
        {HostEvent::mouseDown(0), Toolbox::mouseDown, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        Fixture f;
        f.host->events.push_back(c.input);
        Toolbox::EventRecord event{99, 99, 99, Point(9, 9), 99};
        EXPECT_TRUE(f.toolbox->getNextEvent(Toolbox::everyEvent, event));
        EXPECT_EQ(event.what, c.what);
        EXPECT_EQ(event.message, c.message);
        EXPECT_EQ(event.modifiers, c.modifiers);
        // The where field is the raw mouse, still at the centre, and delivering an event never
        // idles the host.
        EXPECT_EQ(event.where, Point(256, 171));
        EXPECT_EQ(f.host->idleCount, 0);
    }
}

TEST(Toolbox, UnderAClockEventsComeFromTheScriptAndEveryCallCounts) {
    Fixture f;
    // With two calls a tick, the first call reads tick 0 and the second reads tick 1, when the
    // scripted click and move both come due.
    auto clock =
        f.attachClock(2, {{1, "click", 0, Toolbox::cmdKey, 0, 0}, {1, "move", 0, 0, 5, 0}});
    // The host mouse-down and held shift are there to show that, under a clock, neither reaches
    // the record.
    f.host->events.push_back(HostEvent::mouseDown(0));
    f.host->heldModifiers = Toolbox::shiftKey;
    Toolbox::EventRecord event;
    EXPECT_FALSE(f.toolbox->getNextEvent(Toolbox::everyEvent, event));  // call 1, tick 0
    EXPECT_EQ(event.modifiers, Toolbox::btnState) << "the host's modifiers are not read";
    EXPECT_EQ(f.host->idleCount, 1);
    // The click arrives with its scripted modifiers and the tick as its time, without btnState, as
    // for any mouse-down.
    EXPECT_TRUE(f.toolbox->getNextEvent(Toolbox::everyEvent, event));  // call 2, tick 1
    EXPECT_EQ(event.what, Toolbox::mouseDown);
    EXPECT_EQ(event.when, 1);
    EXPECT_EQ(event.modifiers, Toolbox::cmdKey);
    EXPECT_EQ(clock->calls, 2);
    // The move behind the click came due on the same tick; the next take drops it.
    EXPECT_FALSE(f.toolbox->getNextEvent(Toolbox::everyEvent, event));
    // Call 3 is still tick 1, so the move was dropped without ever being applied, and the mouse
    // stays at the centre.
    EXPECT_EQ(event.where, Point(256, 171));
    EXPECT_EQ(f.host->events.size(), 1u) << "the host's queue is left alone";
}

TEST(Toolbox, FlushEventsGoesToTheHostOrTheClock) {
    Fixture f;
    f.host->events.push_back(HostEvent::mouseDown(0));
    // Without a clock, the flush goes to the host, which empties its queue.
    f.toolbox->flushEvents();
    EXPECT_EQ(f.host->flushCount, 1);
    EXPECT_TRUE(f.host->events.empty());

    using Event = LockstepClock::Event;
    auto clock = f.attachClock(1, {{0, "key", 'a', 0, 0, 0},
                                   {0, "move", 0, 0, 1, 1},
                                   {0, "click", 0, 0, 0, 0},
                                   {1, "click", 0, 0, 0, 0}});
    // The flush uses the clock's current tick, 0 here, since no calls were made. The tick-0 key
    // and click go, the move and the tick-1 click stay, and the host is not flushed a second time.
    f.toolbox->flushEvents();
    std::deque<Event> expected = {{0, "move", 0, 0, 1, 1}, {1, "click", 0, 0, 0, 0}};
    EXPECT_EQ(clock->events, expected);
    EXPECT_EQ(f.host->flushCount, 1);
}

// ---- Mouse ---------------------------------------------------------------------------------

TEST(Toolbox, MouseDeltaStopsAtTheScreenEdges) {
    struct Case {
        std::pair<int64_t, int64_t> movement;
        Point raw, delta;
    };
    // The delta is the raw mouse minus the centre (256, 171), with the raw mouse clamped to 0..511
    // across and 0..341 down. For example, 1000 to the right stops at 511, a delta of 255. The
    // int64 extremes clamp the same way without overflowing.
    const Case cases[] = {
        {{10, -5}, Point(266, 166), Point(10, -5)},
        {{1000, 1000}, Point(511, 341), Point(255, 170)},
        {{-1000, -1000}, Point(0, 0), Point(-256, -171)},
        {{INT64_MAX, INT64_MIN}, Point(511, 0), Point(255, -171)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movement.first);
        Fixture f;
        f.host->movements.push_back(c.movement);
        EXPECT_EQ(f.toolbox->getMouseDelta(), c.delta);
        EXPECT_EQ(f.toolbox->rawMouse, c.raw);
    }
}

TEST(Toolbox, MouseUnderAClockIgnoresHostMotionAndCenterMouseStillDrainsIt) {
    Fixture f;
    f.attachClock();
    f.host->movements.push_back({40, 40});
    f.toolbox->rawMouse = Point(300, 100);
    // Under a clock, the host's movement is not taken, so the delta is just (300 - 256, 100 - 171)
    // = (44, -71).
    EXPECT_EQ(f.toolbox->getMouseDelta(), Point(44, -71));
    EXPECT_EQ(f.host->takeMovementCount, 0);
    // centerMouse still takes the host's pending movement once, discarding it rather than applying
    // it, and puts the raw mouse back at the centre.
    f.toolbox->centerMouse();
    EXPECT_EQ(f.host->takeMovementCount, 1);
    EXPECT_TRUE(f.host->movements.empty());
    EXPECT_EQ(f.toolbox->rawMouse, Point(256, 171));
}

TEST(Toolbox, AStickThatMovedPutsTheMouseAtItsDeflectionAndTheMouseMovesOnFromThere) {
    struct Case {
        const char* name;
        std::pair<double, double> stick;
        std::pair<int64_t, int64_t> movement;
        Point delta;
    };
    // stickReach 90: full deflection is 90 pixels from the centre, where the ship flies at top
    // speed; the mouse's own motion of the same poll is added after.
    const Case cases[] = {
        {"full right", {1.0, 0.0}, {0, 0}, Point(90, 0)},
        {"full up and left", {-1.0, -1.0}, {0, 0}, Point(-90, -90)},
        {"half way", {0.5, 0.25}, {0, 0}, Point(45, 23)},
        {"at rest", {0.0, 0.0}, {0, 0}, Point(0, 0)},
        {"past full is full", {3.0, -7.0}, {0, 0}, Point(90, -90)},
        {"the mouse moves on", {1.0, 0.0}, {5, -2}, Point(95, -2)},
    };
    // Deflection is clamped to -1..1 and scaled by stickReach from the centre, so the starting
    // (10, 10) plays no part. For half way, 0.5 × 90 = 45 and 0.25 × 90 = 22.5, which comes out as
    // 23. The same poll's mouse motion is then added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.toolbox->stickReach = 90;
        f.toolbox->rawMouse = Point(10, 10);  // wherever the mouse had gone
        f.host->sticks.push_back(c.stick);
        f.host->movements.push_back(c.movement);
        EXPECT_EQ(f.toolbox->getMouseDelta(), c.delta);
        // No new stick position: the mouse stays where it is.
        EXPECT_EQ(f.toolbox->getMouseDelta(), c.delta);
    }
    // Under a lockstep clock the script alone moves the mouse.
    Fixture f;
    f.attachClock();
    f.host->sticks.push_back({1.0, 1.0});
    // Under a clock, the stick queue is not read: its entry stays and the mouse stays at the
    // centre.
    EXPECT_EQ(f.toolbox->getMouseDelta(), Point(0, 0));
    EXPECT_EQ(f.host->sticks.size(), 1u);
}

TEST(Toolbox, AnAwayPauseIsKeptOnlyWhileTheGameSaysItMayPause) {
    Fixture f;
    Toolbox& t = *f.toolbox;
    // A request made while not pausable is lost. Leaving the pausable state also discards a
    // pending request, so a request only counts within one pausable stretch.
    EXPECT_FALSE(t.requestAwayPause()) << "outside a wave a request is dropped at once";
    t.setAwayPausable(true);
    EXPECT_FALSE(t.takeAwayPause()) << "the dropped request does not come back";
    EXPECT_TRUE(t.requestAwayPause());
    EXPECT_TRUE(t.requestAwayPause());
    EXPECT_TRUE(t.takeAwayPause()) << "two requests before the game looks are one pause";
    EXPECT_FALSE(t.takeAwayPause());
    EXPECT_TRUE(t.requestAwayPause());
    t.setAwayPausable(false);
    t.setAwayPausable(true);
    EXPECT_FALSE(t.takeAwayPause()) << "a request left when the wave ends belongs to no wave";

    EXPECT_FALSE(t.isPaused());
    t.setPaused(true);
    EXPECT_TRUE(t.isPaused());
    t.setPaused(false);
    EXPECT_FALSE(t.isPaused());
}

// ---- Time ----------------------------------------------------------------------------------

TEST(Toolbox, WallTicksCountFromConstruction) {
    auto host = std::make_shared<FakeHost>();
    host->clock = 100.0;
    auto toolbox = Toolbox::create(host, false);
    // Ticks run at tickRate, 60.15 a second, from the clock reading at construction (100.0). So
    // 0.0166 s is 0.998 ticks, rounded down to 0; 0.017 s is 1.02; 10 s is 601.5, which becomes
    // 601. A reading before construction gives 0, not a negative tick.
    const std::pair<double, int64_t> cases[] = {{100.0, 0},  {100.0166, 0}, {100.017, 1},
                                                {101.0, 60}, {110.0, 601},  {99.99, 0}};
    for (const auto& [now, tick] : cases) {
        host->clock = now;
        EXPECT_EQ(toolbox->currentTick(), tick) << now;
        EXPECT_EQ(toolbox->tickCount(), tick) << now;
    }
}

TEST(Toolbox, DelayOnTheWallClockSleepsInSmallStepsAndNeverForNothing) {
    Fixture f;
    // Zero and negative delays return without sleeping.
    f.toolbox->delay(0);
    f.toolbox->delay(-4);
    EXPECT_TRUE(f.host->sleeps.empty());
    f.toolbox->delay(3);
    EXPECT_EQ(f.toolbox->currentTick(), 3);
    ASSERT_FALSE(f.host->sleeps.empty());
    // The delay sleeps in 2 ms steps until the wall clock reaches the target, tick 3.
    for (double s : f.host->sleeps) EXPECT_EQ(s, 0.002);
    // Winding the fake clock back one step must land before tick 3. This shows the delay stops at
    // the first sleep that reaches the target.
    f.host->clock -= 0.002;
    EXPECT_LT(f.toolbox->currentTick(), 3) << "one sleep fewer would not have reached the target";
    // Each step names the moment the target tick begins, for a host that can sleep until then.
    for (double d : f.host->deadlines) EXPECT_DOUBLE_EQ(d, 3 / Toolbox::tickRate);
    EXPECT_EQ(f.host->deadlines.size(), f.host->sleeps.size());
}

TEST(Toolbox, DelayHandsOverToAClockAttachedWhileWaiting) {
    Fixture f;
    // The first sleep attaches a clock, and the delay then ends without another wall sleep.
    f.host->onSleep = [&] {
        if (!f.toolbox->lockstep) f.attachClock()->delayTicks = 10;
    };
    f.toolbox->delay(10);
    EXPECT_EQ(f.host->sleeps.size(), 1u);
}

TEST(Toolbox, UnderAClockTimeIsCountedCallsAndDelaysCostNothing) {
    Fixture f;
    auto clock = f.attachClock(2);
    std::vector<int64_t> announced;
    clock->onTick = [&](int64_t tick, int64_t) { announced.push_back(tick); };
    // Each tickCount read counts one call, so with two calls a tick the first read gives tick 0
    // and the second gives tick 1.
    EXPECT_EQ(f.toolbox->tickCount(), 0);
    EXPECT_EQ(f.toolbox->tickCount(), 1);
    EXPECT_EQ(f.toolbox->currentTick(), 1);
    EXPECT_EQ(clock->calls, 2) << "currentTick counts nothing";
    // Under a clock, a delay moves the tick forward by its count, from 1 to 61, without sleeping,
    // and announces the new tick.
    f.toolbox->delay(60);
    EXPECT_EQ(f.toolbox->currentTick(), 61);
    f.toolbox->delay(-5);
    EXPECT_EQ(f.toolbox->currentTick(), 61) << "a negative delay does not turn time back";
    f.toolbox->delay(0);
    f.toolbox->waitMillis(500);
    // Only ticks 0, 1 and 61 were announced: the negative delay, the zero delay and waitMillis
    // announce nothing and take no wall sleep.
    EXPECT_EQ(announced, (std::vector<int64_t>{0, 1, 61}));
    EXPECT_TRUE(f.host->sleeps.empty());
}

TEST(Toolbox, DelayUnannouncedLeavesTheNewTickAndItsMovesToTheNextCountedCall) {
    Fixture f;
    auto clock = f.attachClock(1, {LockstepClock::Event{5, "move", 0, 0, 3, 4}});
    std::vector<std::pair<int64_t, Point>> announced;
    clock->onTick = [&](int64_t tick, int64_t) {
        announced.emplace_back(tick, f.toolbox->rawMouse);
    };
    f.toolbox->tickCount();  // tick 1
    // Five ticks pass, from 1 to 6, with no announcement, no applied move and no wall sleep.
    f.toolbox->delayUnannounced(5, 0.001);
    EXPECT_EQ(f.toolbox->currentTick(), 6);
    EXPECT_EQ(announced.size(), 1u) << "the wait itself announces nothing";
    EXPECT_EQ(f.toolbox->rawMouse, Point(Toolbox::centerH, Toolbox::centerV))
        << "nor moves the mouse";
    // The next counted call reaches tick 7. The move due at tick 5 is applied before onTick runs,
    // so the announced mouse has already moved by (3, 4).
    f.toolbox->tickCount();  // tick 7: announced with the move of tick 5 applied
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[1],
              (std::pair<int64_t, Point>{7, Point(Toolbox::centerH + 3, Toolbox::centerV + 4)}));
    EXPECT_TRUE(f.host->sleeps.empty());
}

TEST(Toolbox, DelayUnannouncedOnTheWallClockSleepsInTheGivenSteps) {
    Fixture f;
    f.toolbox->delayUnannounced(3, 0.004);
    EXPECT_EQ(f.toolbox->currentTick(), 3);
    EXPECT_EQ(f.host->sleeps.size(), 13u) << "3 ticks of 1/60.15 s are 12.5 steps of 4 ms";
    for (double d : f.host->sleeps) EXPECT_DOUBLE_EQ(d, 0.004);
}

TEST(Toolbox, WaitMillisSleepsWallTime) {
    Fixture f;
    f.toolbox->waitMillis(250);
    f.toolbox->waitMillis(-5);
    // waitMillis sleeps its milliseconds as seconds. Unlike delay, a negative value becomes a
    // zero-length sleep rather than being skipped.
    EXPECT_EQ(f.host->sleeps, (std::vector<double>{0.25, 0.0}));
}

// ---- Sound ---------------------------------------------------------------------------------

TEST(Toolbox, SoundVolumeIsClampedOnWrite) {
    // Writes reach the host clamped to 0..7, so 12 is stored as 7 and -3 as 0. soundVolume reads
    // back the stored value.
    const std::pair<int64_t, int64_t> cases[] = {{12, 7}, {-3, 0}, {4, 4}, {0, 0}, {7, 7}};
    for (const auto& [written, stored] : cases) {
        Fixture f;
        f.toolbox->setSoundVolume(written);
        EXPECT_EQ(f.host->volume, stored) << written;
        EXPECT_EQ(f.toolbox->soundVolume(), stored) << written;
    }
}

// A toolbox whose mixer plays a steady non-silent sound and whose synthesiser plays a tone.
std::shared_ptr<Toolbox> playingToolbox(const std::shared_ptr<FakeHost>& host) {
    // Sound 500 goes straight into the cache, one frameLength long, with samples cycling from 160
    // to 209 so the mixer output is not silent.
    auto toolbox = Toolbox::create(host, true);
    auto sound = std::make_shared<SoundKit::Sound>();
    sound->priority = 1;
    sound->loops = 1;
    for (int64_t i = 0; i < SoundKit::frameLength; ++i)
        sound->samples.push_back(static_cast<uint8_t>(160 + i % 50));
    toolbox->soundKit->cache[500] = sound;
    // sndInit and sndMode(1) come before sndPlay, which must return noErr for the sound to be in
    // the render.
    toolbox->soundKit->sndInit();
    toolbox->soundKit->sndMode(1);
    EXPECT_EQ(toolbox->soundKit->sndPlay(500), SoundKit::noErr);
    // Mode word, then one tone: period count 256, amplitude 200, 10 ticks.
    toolbox->synth->start({0, 0, 0x01, 0x00, 0x00, 0xC8, 0x00, 0x0A});
    return toolbox;
}

TEST(Toolbox, RenderAudioWritesTheMixerThenAddsTheSynthAtVolumeOverSeven) {
    auto host = std::make_shared<FakeHost>();
    host->volume = 5;
    // Two toolboxes built the same way hold the same mixer and synthesiser state. This lets the
    // second one replay, step by step, what renderAudio should produce.
    auto toolbox = playingToolbox(host);
    auto reference = playingToolbox(host);
    constexpr int64_t count = 256;
    const float gain = 5.0f / 7.0f;
    std::vector<float> got(count, 99.0f), mixerOnly(count, 99.0f), expected(count, 99.0f);

    // renderAudio's output must equal the mixer rendered at gain 5/7, followed by the synthesiser
    // mixed on top at the same gain.
    toolbox->renderAudio(got.data(), count, 44100.0);
    reference->soundKit->render(expected.data(), count, 44100.0, gain);
    // mixerOnly keeps the buffer between the two steps, for the checks that each step changed
    // something.
    mixerOnly = expected;
    reference->synth->mix(expected.data(), count, 44100.0, gain);

    EXPECT_EQ(got, expected);
    EXPECT_NE(expected, mixerOnly)
        << "the synthesiser must be heard for this test to mean anything";
    EXPECT_NE(mixerOnly, std::vector<float>(count, 0.0f)) << "and so must the mixer";
}

// ---- Saving --------------------------------------------------------------------------------

TEST(Toolbox, SaveActionForwardsChangedResourcesInOrderWhileTheToolboxLives) {
    // The resource manager's save action passes each resource's type, id and data to the host in
    // list order, as one saved list.
    Fixture f;
    auto high = std::make_shared<Resource>();
    high->type = "HIGH";
    high->id = 128;
    high->data = {1, 2, 3};
    auto date = std::make_shared<Resource>();
    date->type = "DATE";
    date->id = 129;
    date->data = {};
    auto resources = f.toolbox->resources;
    ASSERT_TRUE(resources->save);
    resources->save({high, date});
    ASSERT_EQ(f.host->saved.size(), 1u);
    const auto& list = f.host->saved[0];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].type, "HIGH");
    EXPECT_EQ(list[0].id, 128);
    EXPECT_EQ(list[0].data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(list[1].type, "DATE");
    EXPECT_EQ(list[1].id, 129);
    EXPECT_TRUE(list[1].data.empty());

    // Once the toolbox is released, the action does nothing, so the host still holds only one
    // saved list.
    std::weak_ptr<Toolbox> weak = f.toolbox;
    f.toolbox.reset();
    EXPECT_TRUE(weak.expired()) << "the save action must not keep the Toolbox alive";
    resources->save({high});
    EXPECT_EQ(f.host->saved.size(), 1u);
}

}  // namespace
