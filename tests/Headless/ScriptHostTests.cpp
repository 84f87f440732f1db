// The headless host: script time charged per call, steps played in time order, the game thread
// and its ending by stop, quit or return.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Headless/ScriptHost.h"

using Step = ScriptHost::Step;

TEST(ScriptHost, StepsPlayInTimeOrderWithTiesInGivenOrder) {
    // Steps are listed out of time order; the host plays them sorted by time, and the three steps
    // tied at 1.0 keep the order they are listed in.
    auto host = std::make_shared<ScriptHost>(std::vector<ScriptHost::TimedStep>{
        {2.0, ScriptHost::Click{}},
        {1.0, ScriptHost::Key{'k', 256}},
        {1.0, ScriptHost::Move{3, 4}},
        {1.0, ScriptHost::Look{"one"}},
    });
    std::vector<std::string> looks;
    // Each look records the clock when it plays; only the "one@" prefix is checked, since
    // std::to_string prints the clock with six decimals.
    host->onLook = [&](const std::string& name) {
        looks.push_back(name + "@" + std::to_string(host->clock));
    };
    // Set once before any step plays; the click due at 2.0 has no fields of its own, so it picks
    // these up.
    host->setModifiers(512);
    // Sleeping 1.0 from clock 0 reaches exactly 1.0, which plays the three tied steps but not the
    // click.
    host->sleep(1.0);
    ASSERT_EQ(host->events.size(), 1u);
    EXPECT_EQ(host->events[0], HostEvent::keyDown('k', 0, 256, false));
    EXPECT_EQ(host->takeMouseMovement(), (std::pair<int64_t, int64_t>{3, 4}));
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].substr(0, 4), "one@");
    host->sleep(1.0);
    ASSERT_EQ(host->events.size(), 2u);
    EXPECT_EQ(host->events[1], HostEvent::mouseDown(512));  // the modifiers held when it plays
}

TEST(ScriptHost, TimeChargedPerCall) {
    ScriptHost host;
    // Each idle charges one millisecond: 1000 calls make 1.0 second.
    for (int i = 0; i < 1000; ++i) host.idle();
    EXPECT_NEAR(host.clock, 1.0, 1e-9);

    struct Case {
        double asked;
        double charged;
    };
    // Sleep charges at least 0.0005: zero, negative and 0.0001 requests all cost 0.0005, while
    // 0.25 costs its own length.
    for (Case c : {Case{0, 0.0005}, Case{-1, 0.0005}, Case{0.0001, 0.0005}, Case{0.25, 0.25}}) {
        const double before = host.clock;
        host.sleep(c.asked);
        EXPECT_NEAR(host.clock - before, c.charged, 1e-12) << "sleep(" << c.asked << ")";
    }
    const double before = host.clock;
    // An empty takeEvent still charges 0.0002.
    EXPECT_FALSE(host.takeEvent().has_value());
    EXPECT_NEAR(host.clock - before, 0.0002, 1e-12);
    host.now();
    host.flushEvents();
    host.takeMouseMovement();
    EXPECT_NEAR(host.clock - before, 0.0002, 1e-12) << "now, flush and movement charge nothing";
}

TEST(ScriptHost, MovementAccumulatesUntilTaken) {
    ScriptHost host({{0, ScriptHost::Move{3, 4}}, {0, ScriptHost::Move{-1, 1}}});
    host.idle();
    // Both moves play on the one idle and add up: (3,4) plus (-1,1) gives (2,5); taking resets the
    // total to zero.
    EXPECT_EQ(host.takeMouseMovement(), (std::pair<int64_t, int64_t>{2, 5}));
    EXPECT_EQ(host.takeMouseMovement(), (std::pair<int64_t, int64_t>{0, 0}));
}

TEST(ScriptHost, TakeEventIsFirstInFirstOut) {
    ScriptHost host({{0, ScriptHost::Key{'a', 0}}, {0, ScriptHost::Click{}}});
    // No idle comes first: this takeEvent call itself plays the steps due at time 0, and both
    // queue in script order.
    ASSERT_EQ(host.takeEvent(), HostEvent::keyDown('a', 0, 0, false));
    ASSERT_EQ(host.takeEvent(), HostEvent::mouseDown(0));
    EXPECT_FALSE(host.takeEvent().has_value());
}

TEST(ScriptHost, RunReturnsWhenTheBodyReturns) {
    ScriptHost host;
    bool ran = false;
    host.run([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(host.finished);
}

TEST(ScriptHost, StopStepEndsTheGameThreadAtItsFirstHostCall) {
    ScriptHost host({{0, ScriptHost::Stop{}}});
    int callsAfterStop = 0;
    host.run([&] {
        host.idle();       // plays the stop step and ends the thread here
        ++callsAfterStop;  // never reached
    });
    EXPECT_TRUE(host.finished);
    EXPECT_EQ(callsAfterStop, 0);
}

TEST(ScriptHost, QuitEndsTheGameThreadAndKeepsWhatWasSaved) {
    ScriptHost host;
    bool afterQuit = false;
    host.run([&] {
        host.saveResources({{"HIGH", 1, {1, 2, 3}}});
        host.quit();
        afterQuit = true;
    });
    EXPECT_FALSE(afterQuit);
    ASSERT_EQ(host.saved.size(), 1u);
    EXPECT_EQ(host.saved[0].type, "HIGH");
    EXPECT_EQ(host.saved[0].data, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ScriptHost, GameThreadHasALargeStack) {
    ScriptHost host;
    size_t depth = 0;
    // A few MiB of frames: more than the 2 MiB some platforms give a new thread by default.
    std::function<void(size_t)> recurse = [&](size_t n) {
        // Sixty 64 KiB frames make 3,840 KiB; the volatile write and read keep each array a real
        // part of its frame.
        volatile char pad[64 * 1024];
        pad[0] = char(n);
        depth = n;
        if (n < 60) recurse(n + 1);
        (void)pad[0];
    };
    host.run([&] { recurse(1); });
    EXPECT_EQ(depth, 60u);
}
