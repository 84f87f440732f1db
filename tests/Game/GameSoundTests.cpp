// Game sounds: which engine a request goes to (sampled mixer or square-wave synthesiser, and the
// gate sound's option to come from the synthesiser), silence for missing tone sequences, the
// bytes of a single tone and its bounded wait, and the silent demo. The sounds are hand-made
// resources in a file opened after the embedded ones, so they win every look-up.

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Resources/ResourceFile.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "Sound/SquareWaveSynth.h"

namespace {

std::shared_ptr<Resource> resource(const std::string& type, int64_t id, std::vector<uint8_t> data) {
    return std::make_shared<Resource>(type, id, std::nullopt, std::move(data));
}

// A sampled sound: priority, loop count, four unread bytes, then one frame of samples.
std::vector<uint8_t> sampled(int64_t priority) {
    std::vector<uint8_t> d = {0, static_cast<uint8_t>(priority), 0, 1, 0, 0, 0, 0};
    d.resize(8 + SoundKit::frameLength, 200);
    return d;
}

// A tone sequence of one tone: mode word, then count, amplitude and duration.
std::vector<uint8_t> toneSequence(uint8_t count) { return {0, 0, 0, count, 0, 200, 0, 30, 0, 0}; }

struct Sounds {
    GameRun run;
    GameRules& game;

    // A started game with or without the sound file, and hand-made SMSD 1, 5 and 380 and SOND
    // 5 (tone count 50) and 6 (tone count 60).
    explicit Sounds(bool withSoundFile) : run(true), game(run.game->rules()) {
        run.tb->resources->soundFilePresent = withSoundFile;
        run.startUp();
        auto file = std::make_shared<ResourceFile>();
        for (auto r : {resource("SMSD", 1, sampled(10)), resource("SMSD", 5, sampled(10)),
                       resource("SMSD", 380, sampled(10)), resource("SOND", 5, toneSequence(50)),
                       resource("SOND", 6, toneSequence(60))})
            file->resources[r->type][r->id] = r;
        run.tb->resources->files.push_back(file);
    }

    // The ids of the sounds the mixer is playing, in increasing order.
    std::vector<int64_t> mixer() {
        std::lock_guard<std::mutex> hold(run.tb->soundKit->lock);
        std::vector<int64_t> ids;
        for (const auto& c : run.tb->soundKit->channels)
            if (c.sound) ids.push_back(c.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The tone counts the synthesiser still has to play.
    std::vector<int64_t> synth() {
        std::lock_guard<std::mutex> hold(run.tb->synth->lock);
        std::vector<int64_t> counts;
        for (size_t i = static_cast<size_t>(run.tb->synth->current);
             i < run.tb->synth->tones.size(); ++i)
            counts.push_back(run.tb->synth->tones[i].count);
        return counts;
    }
};

using Ids = std::vector<int64_t>;

// The desktop's menu sets the gate-sound flag on the main thread while the game reads it on its
// own thread, so the flag must be an atomic.
static_assert(std::is_same_v<decltype(Toolbox::replaceThruSound), std::atomic<bool>>);

TEST(GameSound, WithSampledSoundTheGateSoundCanComeFromTheSynthesiser) {
    Sounds s(true);
    ASSERT_TRUE(s.game.gSampled);

    s.run.tb->replaceThruSound = false;
    s.game.playSound(5);
    EXPECT_EQ(s.mixer(), Ids{5});
    EXPECT_EQ(s.synth(), Ids{});

    // The synthesiser is idle, so the sampled sound plays on beside it.
    s.run.tb->replaceThruSound = true;
    s.game.playSound(5);
    EXPECT_EQ(s.synth(), Ids{50});
    EXPECT_EQ(s.mixer(), Ids{5});

    // Any other id still goes to the mixer.
    s.game.playSound(1);
    EXPECT_EQ(s.mixer(), (Ids{1, 5}));

    // Now the synthesiser is busy: starting the gate sound again stops the sampled sounds.
    s.game.playSound(5);
    EXPECT_EQ(s.mixer(), Ids{});
    EXPECT_EQ(s.synth(), Ids{50});
}

TEST(GameSound, WithoutSampledSoundEverySoundIsAToneSequenceAndMissingOnesAreSilent) {
    Sounds s(false);
    ASSERT_FALSE(s.game.gSampled);

    s.game.playSound(5);
    EXPECT_EQ(s.synth(), Ids{50});
    s.game.playSound(6);
    EXPECT_EQ(s.synth(), Ids{60}) << "a new sequence cuts the one playing";

    const int64_t generation = s.run.tb->synth->generation;
    s.game.playSound(24);
    EXPECT_EQ(s.synth(), Ids{60}) << "no SOND 24: silence, and the sequence plays on";
    EXPECT_EQ(s.run.tb->synth->generation, generation);
    EXPECT_EQ(s.mixer(), Ids{});
}

TEST(GameSound, PlayToneBuildsOneFullLoudnessToneAndBoundsItsWait) {
    Sounds s(false);
    const double before = s.run.host->clock;
    s.game.playTone(100, 1, true);
    {
        std::lock_guard<std::mutex> hold(s.run.tb->synth->lock);
        ASSERT_EQ(s.run.tb->synth->tones.size(), 1u);
        const SquareWaveSynth::Tone t = s.run.tb->synth->tones[0];
        EXPECT_EQ(t.count, 100);
        EXPECT_EQ(t.amplitude, 255);
        EXPECT_EQ(t.duration, 1);
    }
    EXPECT_EQ(s.run.host->clock, before) << "an asynchronous tone returns at once";

    // Nothing renders audio here, so the tone never ends; the wait gives up after the tone's
    // length and a little more, on the host's (scripted) clock.
    s.game.playTone(300, 6, false);
    EXPECT_EQ(s.synth(), Ids{300});
    EXPECT_GT(s.run.host->clock - before, 6 / 60.15);
    EXPECT_LT(s.run.host->clock - before, 1.0);

    // The two bytes of each field keep the low 16 bits.
    s.game.playTone(65536 + 7, 65536 + 2, true);
    std::lock_guard<std::mutex> hold(s.run.tb->synth->lock);
    ASSERT_EQ(s.run.tb->synth->tones.size(), 1u);
    EXPECT_EQ(s.run.tb->synth->tones[0].count, 7);
    EXPECT_EQ(s.run.tb->synth->tones[0].duration, 2);
}

TEST(GameSound, WithSampledSoundATonePlaysTheSampleOfTheSameId) {
    Sounds s(true);
    s.game.playTone(380, 1, false);
    EXPECT_EQ(s.mixer(), Ids{380});
    EXPECT_EQ(s.synth(), Ids{});
}

TEST(GameSound, ASilentDemoOrSoundOffPlaysNothingButStopSoundsStillStops) {
    // Either a silent demo with sound wanted, or sound switched off outside a demo.
    for (bool silentDemo : {true, false}) {
        for (bool withSoundFile : {true, false}) {
            Sounds s(withSoundFile);
            s.game.playSound(5);
            s.game.gSilentDemo = silentDemo;
            s.game.gSoundOn = silentDemo;
            const Ids mixer = s.mixer();
            const Ids synth = s.synth();
            const int64_t generation = s.run.tb->synth->generation;

            s.game.playSound(1);
            s.game.playSound(6);
            s.game.playTone(100, 1, true);
            s.game.playTone(380, 1, true);
            EXPECT_EQ(s.mixer(), mixer);
            EXPECT_EQ(s.synth(), synth);
            EXPECT_EQ(s.run.tb->synth->generation, generation);

            if (!withSoundFile) {
                s.game.stopSounds();
                EXPECT_EQ(s.synth(), Ids{}) << "stopSounds empties the sequence even now";
            }
        }
    }
}

}  // namespace
