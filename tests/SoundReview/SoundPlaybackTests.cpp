// Sounds played through the real engines as the review and the content tests hear them: the
// mixer's level in each channel mode, the whole sound and the frame still in the mixer, and the
// synthesiser's sequence to its last tick.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Game/GameIds.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "SoundPlayback.h"

namespace {

constexpr int64_t kSoundId = 901;  // fixtures' ids, clear of the game's
constexpr int64_t kToneId = 902;

std::vector<uint8_t> smsd(uint8_t value, int64_t frames) {
    std::vector<uint8_t> bytes = {0, 100, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), static_cast<size_t>(frames * SoundKit::frameLength), value);
    return bytes;
}

// A playback of the game's images and, newest, a file of the fixtures.
struct Fixture {
    std::shared_ptr<ResourceManager> manager = std::make_shared<ResourceManager>();
    SoundPlayback playback{manager};

    Fixture() {
        auto file = std::make_shared<ResourceFile>();
        file->resources["SMSD"][kSoundId] =
            std::make_shared<Resource>("SMSD", kSoundId, std::nullopt, smsd(255, 3));
        // Count 1280 (612 Hz), amplitude 255, 3 ticks; then the end.
        file->resources["SOND"][kToneId] = std::make_shared<Resource>(
            "SOND", kToneId, std::nullopt,
            std::vector<uint8_t>{0xFF, 0xFF, 0x05, 0x00, 0x00, 0xFF, 0x00, 0x03, 0, 0, 0, 0, 0, 0});
        manager->files.push_back(file);
    }
};

}  // namespace

TEST(SoundPlayback, ASampledSoundPlaysWholeAtTheMixersLevelForItsChannelMode) {
    const Fixture fixture;
    const SoundPlayback* playback = &fixture.playback;
    // A sound of constant 255 sums with the silence of the other channels: one channel passes it
    // whole, two halve it (127 + 64), four quarter it (63 + 3 x 32).
    struct Case {
        int64_t channels;
        double level;
    };
    for (const Case c : {Case{1, 127.0 / 128}, Case{2, 63.0 / 128}, Case{4, 31.0 / 128}}) {
        const std::vector<float> out = playback->sampled(kSoundId, c.channels);
        SCOPED_TRACE(c.channels);
        // Three frames of sound at the output rate, then the end of the mixer's last frame.
        const double soundSamples =
            3 * SoundKit::frameLength * SoundPlayback::outputRate / SoundKit::sourceRate;
        ASSERT_GE(static_cast<double>(out.size()), soundSamples);
        EXPECT_LE(static_cast<double>(out.size()), soundSamples + 2 * 734);
        size_t loud = 0;
        for (float v : out) loud += std::abs(v - c.level) < 1e-6;
        EXPECT_NEAR(static_cast<double>(loud), soundSamples, 2);
        EXPECT_EQ(out.back(), 0.0f) << "the sound ends in silence";
    }
}

TEST(SoundPlayback, AToneSequencePlaysToItsLastTick) {
    const Fixture fixture;
    const SoundPlayback* playback = &fixture.playback;
    const std::vector<float> out = playback->tones(kToneId);
    // 3 ticks of 1/60.15 s at 44.1 kHz.
    EXPECT_EQ(out.size(), 2200u);
    for (float v : out) ASSERT_NEAR(std::abs(v), 0.5, 1e-6);
}

TEST(SoundPlayback, MissingSoundsPlayNothing) {
    const Fixture fixture;
    const SoundPlayback* playback = &fixture.playback;
    EXPECT_TRUE(playback->sampled(903, 4).empty());
    EXPECT_TRUE(playback->tones(903).empty());
}

TEST(SoundPlayback, OnlyTheHallOfFamePlaysAlone) {
    EXPECT_EQ(SoundPlayback::channelMode(SoundId::hallOfFame), 1);
    for (int64_t id :
         {SoundId::shot, SoundId::shipExplosion, SoundId::todaysName, SoundId::bonusCount}) {
        EXPECT_EQ(SoundPlayback::channelMode(id), 4) << id;
    }
}

TEST(SoundPlayback, EverySoundOfTheGameIsPlayedOnceUnderItsKey) {
    const Fixture fixture;
    const SoundPlayback* playback = &fixture.playback;
    const std::vector<PlayedSound> all = playback->all();
    // The game's 25 sampled sounds and 24 sequences, and the fixtures' one of each.
    EXPECT_EQ(all.size(), 51u);
    struct Case {
        size_t index;
        const char* key;
        int64_t channels;
    };
    for (const Case c : {Case{2, "smsd-003-Explosion", 4}, Case{14, "smsd-016-Hall-Of-Fame", 1},
                         Case{26, "sond-001", 0}, Case{40, "sond-015", 0}}) {
        ASSERT_LT(c.index, all.size());
        EXPECT_EQ(all[c.index].key(), c.key);
        EXPECT_EQ(all[c.index].channels, c.channels) << c.key;
        EXPECT_FALSE(all[c.index].samples.empty()) << c.key;
    }
}
