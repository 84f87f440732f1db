// The audio output: a device that opens pulls its buffers through Toolbox::renderAudio until it
// is stopped; without a device the game runs silent after one line on standard error.

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "FakeHost.h"
#include "SoundPlayer.h"
#include "Toolbox/Toolbox.h"

namespace {

// Counts the audio thread's reads of the volume: Toolbox::renderAudio makes one per buffer.
class CountingHost : public FakeHost {
public:
    std::atomic<int64_t> volumeReads{0};
    int64_t soundVolume() override {
        ++volumeReads;
        return 7;
    }
};

}  // namespace

TEST(DesktopSound, ADeviceFillsItsBuffersFromTheToolboxUntilStopped) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto host = std::make_shared<CountingHost>();
    auto toolbox = Toolbox::create(host, true);
    SoundPlayer player(toolbox);
    ASSERT_TRUE(player.playing()) << player.failure();
    EXPECT_GT(player.rate(), 0);
    for (int i = 0; i < 300 && host->volumeReads < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(host->volumeReads, 3);

    player.stop();
    EXPECT_FALSE(player.playing());
    const int64_t reads = host->volumeReads;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(host->volumeReads, reads);
    unsetenv("SDL_AUDIODRIVER");
}

TEST(DesktopSound, WithoutADeviceOneLineSaysWhyAndNothingPlays) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto toolbox = Toolbox::create(std::make_shared<FakeHost>(), true);
    testing::internal::CaptureStderr();
    SoundPlayer player(toolbox);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(player.rate(), 0);
    EXPECT_FALSE(player.failure().empty());
    EXPECT_EQ(err, "audio engine: " + player.failure() + "\n");
    unsetenv("SDL_AUDIODRIVER");
}
