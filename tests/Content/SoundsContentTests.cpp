// The game's sounds as the game relies on them: the 25 sampled sounds of the sound image with
// their ids and names, each one the mixer can play (priority, loops, whole frames, length) and
// clean (starting and ending at silence, never at the limits of the 8-bit range, no two alike);
// and the tone sequences of the application image, one per sound the synthesiser plays.
//
// Then the sounds as a player hears them, rendered through the real mixer and synthesiser
// (SoundPlayback) and measured as the sound review measures them (SoundMeasures): a balanced mix,
// tones at the pitches written for them, sounds that stay distinct and carry on small speakers;
// and a laser beam through the real mixer, which never takes the channels of the sounds played
// during it.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/GameIds.h"
#include "Resources/OriginalResources.h"
#include "Resources/ResourceFile.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "Sound/SquareWaveSynth.h"
#include "SoundMeasures.h"
#include "SoundPlayback.h"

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

// ---- The sounds as played -----------------------------------------------------------------------

namespace {

constexpr double kOutRate = SoundPlayback::outputRate;

// Every sound of the game as played, with its loudness plain and weighted for hearing.
struct Played {
    std::vector<float> samples;
    double loudness = 0;
    double weighted = 0;
};

struct Mix {
    std::map<int64_t, Played> sampled;  // by SMSD id
    std::map<int64_t, Played> tones;    // by SOND id
};

const Mix& mix() {
    static const Mix played = [] {
        Mix m;
        const SoundPlayback playback(std::make_shared<ResourceManager>());
        for (PlayedSound& sound : playback.all()) {
            Played p{std::move(sound.samples), 0, 0};
            p.loudness = SoundMeasures::loudness(p.samples, kOutRate, false);
            p.weighted = SoundMeasures::loudness(p.samples, kOutRate, true);
            (sound.sampled ? m.sampled : m.tones).emplace(sound.id, std::move(p));
        }
        return m;
    }();
    return played;
}

double Played::*const kMeasures[] = {&Played::loudness, &Played::weighted};
const char* const kMeasureNames[] = {"plain", "weighted"};

}  // namespace

TEST(SoundsAsPlayed, TheSampledSoundsStayWithinNineDecibelsOfEachOther) {
    ASSERT_EQ(mix().sampled.size(), 25u);
    for (size_t m = 0; m < 2; ++m) {
        double loudest = -1000, quietest = 1000;
        for (const auto& [id, p] : mix().sampled) {
            loudest = std::max(loudest, p.*kMeasures[m]);
            quietest = std::min(quietest, p.*kMeasures[m]);
        }
        EXPECT_LE(loudest - quietest, 9.0) << kMeasureNames[m];
        // Loud enough to be heard in play: a channel in four can swing a quarter of full scale.
        EXPECT_GT(quietest, -30.0) << kMeasureNames[m];
    }
}

TEST(SoundsAsPlayed, TheBigEventsAreTheLoudestSampledSounds) {
    const int64_t big[] = {SoundId::shipExplosion, SoundId::smartBomb, SoundId::extraLife,
                           SoundId::gameOver};
    double quietestBig = 1000;
    for (int64_t id : big) quietestBig = std::min(quietestBig, mix().sampled.at(id).weighted);
    for (const auto& [id, p] : mix().sampled) {
        if (std::find(std::begin(big), std::end(big), id) != std::end(big)) continue;
        EXPECT_LT(p.weighted, quietestBig) << "SMSD " << id;
    }
}

TEST(SoundsAsPlayed, TheBounceAndTheBonusCountAreHeardAboveTheMiddleOfTheMix) {
    std::vector<double> levels;
    for (const auto& [id, p] : mix().sampled) levels.push_back(p.weighted);
    std::sort(levels.begin(), levels.end());
    const double median = levels[levels.size() / 2];
    for (int64_t id : {SoundId::bounce, SoundId::bonusCount, SoundId::bonusTally})
        EXPECT_GE(mix().sampled.at(id).weighted, median) << "SMSD " << id;

    // The bounce is short: everything audible of it is over within a tenth of a second.
    const std::vector<float>& bounce = mix().sampled.at(SoundId::bounce).samples;
    size_t lastHeard = 0;
    for (size_t i = 0; i < bounce.size(); ++i)
        if (std::abs(bounce[i]) > 0.01f) lastHeard = i;
    EXPECT_LT(static_cast<double>(lastHeard) / kOutRate, 0.1);
}

TEST(SoundsAsPlayed, TheDefaultGateToneIsNoLouderThanTheLoudestSample) {
    // Unless the player asks for the sampled gate sound, tone sequence 5 plays among the samples.
    const Played& gate = mix().tones.at(SoundId::throughGate);
    for (size_t m = 0; m < 2; ++m) {
        double loudest = -1000;
        for (const auto& [id, p] : mix().sampled) loudest = std::max(loudest, p.*kMeasures[m]);
        EXPECT_LE(gate.*kMeasures[m], loudest) << kMeasureNames[m];
    }
}

TEST(SoundsAsPlayed, TheOtherToneSequencesStayWithinNineDecibelsOfEachOther) {
    ASSERT_EQ(mix().tones.size(), 24u);
    for (size_t m = 0; m < 2; ++m) {
        double loudest = -1000, quietest = 1000;
        for (const auto& [id, p] : mix().tones) {
            if (id == SoundId::throughGate) continue;
            loudest = std::max(loudest, p.*kMeasures[m]);
            quietest = std::min(quietest, p.*kMeasures[m]);
        }
        EXPECT_LE(loudest - quietest, 9.0) << kMeasureNames[m];
    }
}

TEST(SoundsAsPlayed, EveryToneSoundsBetweenSixtyHertzAndFiveKilohertz) {
    ResourceManager manager;
    for (const auto& [id, p] : mix().tones) {
        const auto pitches = SoundMeasures::tonePitches(manager.get("SOND", id)->data);
        ASSERT_FALSE(pitches.empty()) << "SOND " << id;
        for (double hz : pitches) {
            EXPECT_GE(hz, 60.0) << "SOND " << id;
            EXPECT_LE(hz, 5000.0) << "SOND " << id;
        }
    }
}

TEST(SoundsAsPlayed, ToneSweepsRunTheWayTheirSoundsAreDescribed) {
    enum Way { rising, falling, dipping };
    struct Case {
        int64_t id;
        Way way;
    };
    // As the comments in assets/sounds say: the shot dives, the gate's run climbs, ...
    const Case cases[] = {
        {SoundId::shot, falling},
        {SoundId::gateOpen, rising},
        {SoundId::throughGate, rising},
        {SoundId::extraLife, rising},
        {SoundId::bonus, rising},
        {SoundId::nastyKilled, falling},
        {SoundId::gameOver, falling},
        {SoundId::nastyAppears, rising},
        {SoundId::bounce, falling},
        {SoundId::nastyShot, falling},
        {SoundId::mineLaid, falling},
        {SoundId::laser, falling},
        {SoundId::shrapnelBurst, falling},
        {SoundId::smartBomb, falling},
        {SoundId::noBombs, falling},
        {SoundId::bombPickup, rising},
        {SoundId::armourDestroyed, falling},
        {SoundId::splitterHit, dipping},
    };
    ResourceManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE("SOND " + std::to_string(c.id));
        const auto pitches = SoundMeasures::tonePitches(manager.get("SOND", c.id)->data);
        ASSERT_GE(pitches.size(), 2u);
        const auto lowest = std::min_element(pitches.begin(), pitches.end());
        const auto highest = std::max_element(pitches.begin(), pitches.end());
        switch (c.way) {
            case rising:
                EXPECT_GT(pitches.back(), pitches.front());
                EXPECT_LT(lowest, highest) << "the lowest tone comes before the highest";
                break;
            case falling:
                EXPECT_LT(pitches.back(), pitches.front());
                EXPECT_LT(highest, lowest) << "the highest tone comes before the lowest";
                break;
            case dipping:
                EXPECT_LT(*lowest, pitches.front());
                EXPECT_LT(*lowest, pitches.back());
                break;
        }
    }
}

TEST(SoundsAsPlayed, HeavySoundsKeepTheirWeightWhereSmallSpeakersPlay) {
    for (int64_t id : {SoundId::smartBomb, SoundId::laser, SoundId::noBombs}) {
        const std::vector<float>& s = mix().sampled.at(id).samples;
        // Little below 150 Hz, which laptop speakers do not play ...
        EXPECT_LE(SoundMeasures::shareBelow(s, kOutRate, 150), 0.2) << "SMSD " << id;
        // ... and still heavy: about half the energy or more below 600 Hz.
        EXPECT_GE(SoundMeasures::shareBelow(s, kOutRate, 600), 0.45) << "SMSD " << id;
    }
}

TEST(SoundsAsPlayed, ArmourDestroyedCarriesTheArmoursClankNotTheNastysPop) {
    const auto& s = mix().sampled;
    const std::vector<float>& destroyed = s.at(SoundId::armourDestroyed).samples;
    const double likeHit =
        SoundMeasures::likeness(destroyed, s.at(SoundId::armourHit).samples, kOutRate);
    const double likeKill =
        SoundMeasures::likeness(destroyed, s.at(SoundId::nastyKilled).samples, kOutRate);
    EXPECT_GT(likeHit, likeKill + 0.1);
    EXPECT_LT(likeKill, 0.6);
}

// ---- A laser beam among other sounds ------------------------------------------------------------

namespace {

// What playDuringBeam heard.
struct BeamRun {
    std::vector<int64_t> heard;  // for each play of the sound, its frames mixed in their turn
    int64_t laserTicks = 0;      // ticks in which some channel played the laser
};

// Plays a laser beam through the mixer in the game's four-channel mode, started again every 4
// ticks as its nasty moves, for `ticks` ticks, and sound `id` every `every` ticks from tick 1.
// A tick is one mixed frame.
BeamRun playDuringBeam(int64_t id, int64_t every, int64_t ticks) {
    SoundKit kit;
    kit.resources = std::make_shared<ResourceManager>();
    kit.resources->openSoundFile();
    kit.sndInit();
    kit.sndMode(4);
    std::vector<int64_t> channelOf;  // for each play, the channel it took, or -1
    BeamRun run;
    std::vector<float> out(SoundKit::frameLength);
    for (int64_t tick = 0; tick < ticks; ++tick) {
        if (tick % 4 == 0) kit.sndPlay(SoundId::laser);
        if (tick % every == 1) {
            kit.sndPlay(id);
            int64_t taken = -1;
            for (size_t c = 0; c < kit.channels.size(); ++c) {
                const SoundKit::Channel& ch = kit.channels[c];
                if (ch.sound && ch.id == id && ch.cur == 0) taken = static_cast<int64_t>(c);
            }
            channelOf.push_back(taken);
            run.heard.push_back(0);
        }
        // What the next frame mixes: each play still on its channel at its next frame.
        bool laser = false;
        for (const SoundKit::Channel& ch : kit.channels)
            laser = laser || (ch.sound && ch.id == SoundId::laser);
        run.laserTicks += laser;
        for (size_t k = 0; k < channelOf.size(); ++k) {
            if (channelOf[k] < 0) continue;
            const SoundKit::Channel& ch = kit.channels[static_cast<size_t>(channelOf[k])];
            if (ch.sound && ch.id == id && ch.cur == run.heard[k] * SoundKit::frameLength)
                run.heard[k] += 1;
        }
        // At the source rate a call of one frame's length mixes exactly one frame.
        kit.render(out.data(), SoundKit::frameLength, SoundKit::sourceRate, 1.0f);
    }
    return run;
}

}  // namespace

TEST(SoundsContent, ALaserBeamLeavesEverySoundPlayedDuringItWhole) {
    // For two seconds of beam, each sound is played again and again, as often as leaves at
    // most three of it playing at once (a fourth would take the channel of the oldest, laser or
    // no laser). Every play must be heard from its first frame to its last, and the beam must
    // still be heard throughout, on the channel the sounds leave it.
    const int64_t ids[] = {SoundId::shot,      SoundId::bounce,       SoundId::nastyShot,
                           SoundId::mineLaid,  SoundId::nastyAppears, SoundId::bonusCount,
                           SoundId::bonusTally};
    constexpr int64_t ticks = 120;
    const auto sounds = decodedSounds();
    for (int64_t id : ids) {
        SCOPED_TRACE("SMSD " + std::to_string(id));
        const auto frames =
            static_cast<int64_t>(sounds.at(id).samples.size()) / SoundKit::frameLength;
        const int64_t every = frames / 3 + 1;
        const BeamRun run = playDuringBeam(id, every, ticks);
        ASSERT_EQ(static_cast<int64_t>(run.heard.size()), (ticks - 2) / every + 1);
        for (size_t k = 0; k < run.heard.size(); ++k) {
            // The last plays may still be going when the beam's time is up.
            const int64_t left = ticks - (static_cast<int64_t>(k) * every + 1);
            EXPECT_EQ(run.heard[k], std::min(frames, left)) << "play " << k;
        }
        EXPECT_EQ(run.laserTicks, ticks);
    }
}

TEST(SoundsContent, TheLaserHasTheLowestPriorityOfAllSampledSounds) {
    const auto sounds = decodedSounds();
    for (const auto& [id, sound] : sounds) {
        if (id == SoundId::laser) continue;
        EXPECT_GT(sound.priority, sounds.at(SoundId::laser).priority) << "SMSD " << id;
    }
}
