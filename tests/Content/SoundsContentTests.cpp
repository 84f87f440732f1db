// The game's sounds as the game relies on them: the 25 sampled sounds of the sound image with
// their ids and names, each one the mixer can play (priority, loops, whole frames, length) and
// clean (starting and ending at silence, never at the limits of the 8-bit range, no two alike);
// and the tone sequences of the application image, one per sound the synthesiser plays.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Resources/OriginalResources.h"
#include "Resources/ResourceFile.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "Sound/SquareWaveSynth.h"

namespace {

struct Named {
    int64_t id;
    const char* name;
};

// The sampled sounds, by the use the game puts them to.
constexpr Named kSampled[] = {
    {1, "Crystal"},           {2, "Shot"},           {3, "Explosion"},     {4, "Gate Open"},
    {5, "Through Gate"},      {6, "Extra Life"},     {7, "Bonus"},         {8, "Nasty Killed"},
    {9, "Game Over"},         {10, "Nasty Appears"}, {11, "Bounce"},       {12, "Nasty Shot"},
    {13, "Mine Laid"},        {14, "Laser"},         {16, "Hall Of Fame"}, {17, "Shrapnel Burst"},
    {18, "Smart Bomb"},       {19, "No Bombs"},      {20, "Bomb Pickup"},  {21, "Armour Hit"},
    {22, "Armour Destroyed"}, {23, "Splitter Hit"},  {25, "Bounty"},       {350, "Bonus Count"},
    {380, "Bonus Tally"},
};

const ResourceFile& soundImage() {
    static const ResourceFile file(OriginalResources::sounds());
    return file;
}

// Every sampled sound decoded, by id; a sound that fails to decode is reported and left out.
std::map<int64_t, SoundKit::Sound> decodedSounds() {
    std::map<int64_t, SoundKit::Sound> sounds;
    for (const Named& s : kSampled) {
        const auto resource = soundImage().find("SMSD", s.id);
        if (!resource) continue;
        auto sound = SoundKit::parseSound(resource->data);
        EXPECT_TRUE(sound.ok()) << "SMSD " << s.id << ": " << (sound.ok() ? "" : sound.error());
        if (sound.ok()) sounds.emplace(s.id, std::move(sound).value());
    }
    return sounds;
}

constexpr double kRate = SoundKit::sourceRate;

TEST(SoundsContent, TheSoundImageHoldsEachSampledSoundUnderItsName) {
    EXPECT_EQ(soundImage().count("SMSD"), 25);
    for (const Named& s : kSampled) {
        const auto resource = soundImage().find("SMSD", s.id);
        ASSERT_NE(resource, nullptr) << "SMSD " << s.id;
        EXPECT_EQ(resource->name, std::string(s.name)) << "SMSD " << s.id;
    }
    EXPECT_EQ(soundImage().find("SMSD", 15), nullptr)
        << "today's-table sound is a tone sequence only";
}

TEST(SoundsContent, EverySampledSoundSuitsTheMixer) {
    const auto sounds = decodedSounds();
    ASSERT_EQ(sounds.size(), 25u);
    for (const auto& [id, sound] : sounds) {
        SCOPED_TRACE("SMSD " + std::to_string(id));
        EXPECT_GE(sound.priority, 100);
        EXPECT_LE(sound.priority, 700);
        EXPECT_EQ(sound.loops, 0);
        EXPECT_EQ(sound.samples.size() % SoundKit::frameLength, 0u);
        const double seconds = static_cast<double>(sound.samples.size()) / kRate;
        EXPECT_GE(seconds, 0.2);
        EXPECT_LE(seconds, 1.8);
    }
    // The ship's explosion and the end of the game win a channel from any shot.
    for (int64_t big : {3, 9}) {
        for (int64_t shot : {2, 12}) {
            EXPECT_GT(sounds.at(big).priority, sounds.at(shot).priority)
                << big << " against " << shot;
        }
    }
}

TEST(SoundsContent, SampledSoundsAreCleanAndDistinct) {
    const auto sounds = decodedSounds();
    for (const auto& [id, sound] : sounds) {
        SCOPED_TRACE("SMSD " + std::to_string(id));
        const auto& s = sound.samples;
        ASSERT_FALSE(s.empty());
        // No click at either end: the sound starts at silence, and its last 5 ms (the end of
        // the padding included) stay close to it.
        EXPECT_NEAR(s.front(), 128, 2);
        for (size_t i = s.size() - 111; i < s.size(); ++i)
            ASSERT_NEAR(s[i], 128, 4) << "sample " << i;
        // Headroom: nothing touches the ends of the range.
        int64_t low = 255, high = 0;
        for (uint8_t v : s) {
            low = std::min<int64_t>(low, v);
            high = std::max<int64_t>(high, v);
        }
        EXPECT_GT(low, 0);
        EXPECT_LT(high, 255);
        EXPECT_GT(high - low, 40) << "too quiet to hear in a mix of four";
    }
    for (auto a = sounds.begin(); a != sounds.end(); ++a) {
        for (auto b = std::next(a); b != sounds.end(); ++b) {
            EXPECT_NE(a->second.samples, b->second.samples)
                << "SMSD " << a->first << " and " << b->first;
        }
    }
}

TEST(SoundsContent, BonusCountStepsAreShortTicks) {
    // The count plays these many times a second: all that is heard is over within 0.05 s.
    const auto sounds = decodedSounds();
    for (int64_t id : {350, 380}) {
        const auto& s = sounds.at(id).samples;
        size_t lastHeard = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] < 126 || s[i] > 130) lastHeard = i;
        }
        EXPECT_GT(lastHeard, 0u) << id;
        EXPECT_LT(static_cast<double>(lastHeard) / kRate, 0.05) << id;
    }
}

TEST(SoundsContent, ToneSequencesCoverEverySoundButTwentyFour) {
    ResourceManager manager;
    EXPECT_EQ(manager.count("SOND"), 24);
    for (int64_t id = 1; id <= 25; ++id) {
        const auto resource = manager.get("SOND", id);
        if (id == 24) {
            EXPECT_EQ(resource, nullptr);
            continue;
        }
        ASSERT_NE(resource, nullptr) << "SOND " << id;
        const auto tones = SquareWaveSynth::parseTones(resource->data);
        EXPECT_FALSE(tones.empty()) << "SOND " << id;
        for (const auto& tone : tones) EXPECT_GT(tone.duration, 0) << "SOND " << id;
    }
    const auto first = SquareWaveSynth::parseTones(manager.get("SOND", 1)->data);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].count, 1280);
    EXPECT_EQ(first[0].amplitude, 255);
    EXPECT_EQ(first[0].duration, 3);
}

}  // namespace
