/*
 * Tests the sound mixer. parseSound decodes an SMSD resource into a priority, a loop count and
 * 8-bit samples padded with silence to whole frames. sndPlay finds a sound in the cache or the
 * resources and places it on a channel, and render mixes the channels in use one frame at a time
 * into floats at the output rate. Most tests skip loading by putting Sound objects straight into
 * kit->cache, and where an exact state is needed they write channels and numChannels directly.
 * sndInit, then sndMode, must come before sndPlay places anything.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"

namespace {

using Sound = SoundKit::Sound;

// A frame is the mixing unit; the padding cases below pin it at 370 source samples.
constexpr int64_t frame = SoundKit::frameLength;

// An "SMSD" resource: header, then the samples.
std::vector<uint8_t> smsd(int64_t priority, int64_t loops, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> bytes;
    bytes.reserve(8 + samples.size());
    // Each header word is written high byte first in 16 bits, so -200 becomes 0xFF 0x38 and
    // parseSound must read it back as signed. The last two words are zero, making the header 8
    // bytes.
    for (const int64_t word : {priority, loops, int64_t{0}, int64_t{0}}) {
        bytes.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
        bytes.push_back(static_cast<uint8_t>(word & 0xFF));
    }
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
}

// A resource manager whose newest file holds the given "SMSD" resources by id.
std::shared_ptr<ResourceManager> soundResources(
    const std::map<int64_t, std::vector<uint8_t>>& sounds) {
    // The manager holds just this one file, keyed by type and then id, so a lookup of any other id
    // misses.
    auto manager = std::make_shared<ResourceManager>();
    auto file = std::make_shared<ResourceFile>();
    for (const auto& [id, data] : sounds)
        file->resources["SMSD"][id] = std::make_shared<Resource>("SMSD", id, std::nullopt, data);
    manager->files.push_back(file);
    return manager;
}

std::shared_ptr<const Sound> constantSound(int64_t priority, int64_t loops, int64_t frames,
                                           uint8_t value) {
    // Builds an already decoded Sound of whole frames all holding value, so it never passes
    // through parseSound's padding.
    return std::make_shared<const Sound>(
        Sound{priority, loops, std::vector<uint8_t>(static_cast<size_t>(frames * frame), value)});
}

// A mixer started with `channels` in use; sounds are put straight into its cache, as if loaded.
std::shared_ptr<SoundKit> startedKit(int64_t channels) {
    auto kit = std::make_shared<SoundKit>();
    // sndInit leaves numChannels at 0, so sndMode must follow before sndPlay can place anything.
    kit->sndInit();
    EXPECT_EQ(kit->sndMode(channels), SoundKit::noErr);
    return kit;
}

// Renders at the source rate, one output sample per source sample.
std::vector<float> renderAtSourceRate(SoundKit& kit, int64_t count, float gain = 1.0f) {
    // Prefilled with 99 so that any output sample render leaves unwritten stands out against the
    // -1 to 1 range it writes.
    std::vector<float> out(static_cast<size_t>(count), 99.0f);
    kit.render(out.data(), count, SoundKit::sourceRate, gain);
    return out;
}

std::set<int64_t> busyChannels(const SoundKit& kit) {
    std::set<int64_t> result;
    for (size_t i = 0; i < kit.channels.size(); ++i) {
        // A channel counts as busy exactly when it holds a sound pointer; the index set lets cases
        // compare whole channel layouts.
        if (kit.channels[i].sound) result.insert(static_cast<int64_t>(i));
    }
    return result;
}

}  // namespace

// ---- Decoding and loading ----

TEST(SoundKitTest, DecodesTheHeaderAndPadsToWholeFrames) {
    struct Case {
        size_t samples;
        size_t padded;
    };
    // Padding rounds up to a multiple of 370: 1 and 369 give 370, 371 gives 740, 10,880 gives
    // 11,100 (30 frames), and an empty sound stays empty.
    for (const Case c :
         std::vector<Case>{{0, 0}, {1, 370}, {369, 370}, {370, 370}, {371, 740}, {10880, 11100}}) {
        std::vector<uint8_t> samples(c.samples);
        // Multiplying by 7 makes neighbouring samples differ, so a shifted copy would fail the
        // comparison.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
        const Result<Sound> sound = SoundKit::parseSound(smsd(-200, -1, samples));
        ASSERT_TRUE(sound.ok());
        EXPECT_EQ(sound.value().priority, -200);
        EXPECT_EQ(sound.value().loops, -1);
        const std::vector<uint8_t>& got = sound.value().samples;
        ASSERT_EQ(got.size(), c.padded) << c.samples << " samples";
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), got.begin()))
            << c.samples << " samples";
        // 128 is the midpoint of unsigned 8-bit samples, which render maps to 0.0, so the padding
        // is silent.
        EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(c.samples), got.end(),
                                [](uint8_t b) { return b == 128; }))
            << "padding of " << c.samples << " samples is silence";
    }

    // 0x7FFF, the largest positive 16-bit word, must not come back negative.
    const Result<Sound> stored = SoundKit::parseSound(smsd(700, 0x7FFF, {}));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value().priority, 700);
    EXPECT_EQ(stored.value().loops, 32767);
}

TEST(SoundKitTest, RefusesDataShorterThanTheHeader) {
    // Every length from 0 to 7 is short of the 8 header bytes and must be refused.
    for (size_t length = 0; length < 8; ++length) {
        EXPECT_FALSE(SoundKit::parseSound(std::vector<uint8_t>(length, 0)).ok())
            << length << " bytes";
    }
}

TEST(SoundKitTest, PlaysSoundsFromTheResources) {
    std::vector<uint8_t> samples(10880, 0);
    auto kit = startedKit(1);
    // Only one channel is in use, so each sndPlay below lands on channel 0.
    kit->resources = soundResources({{12, smsd(300, 0, samples)}, {13, smsd(300, 0, {1, 2, 3})}});

    EXPECT_EQ(kit->sndPlay(12), SoundKit::noErr);
    EXPECT_EQ(kit->channels[0].id, 12);
    EXPECT_EQ(kit->channels[0].frames, 30) << "10,880 samples padded to 30 frames";
    // left counts the frames still to play and starts equal to frames.
    EXPECT_EQ(kit->channels[0].left, 30);
    EXPECT_EQ(kit->channels[0].priority, 300);

    // Decoded once: later changes to the resource are not seen.
    kit->resources->get("SMSD", 12)->data = smsd(900, 0, {});
    // If sndPlay re-read the resource, the rewritten empty sound would give 0 frames; the cached
    // decode keeps 30.
    ASSERT_EQ(kit->sndPlay(12), SoundKit::noErr);
    EXPECT_EQ(kit->channels[0].frames, 30);
}

TEST(SoundKitTest, MissingSoundsReportResourceNotFound) {
    struct Case {
        const char* name;
        std::shared_ptr<ResourceManager> resources;
    };
    // Each case must fail the same way, leaving no channel busy and nothing cached. The too-short
    // resource exists under id 2 but cannot be decoded.
    const std::vector<Case> cases = {
        {"no resource manager", nullptr},
        {"no such id", soundResources({{1, smsd(100, 0, std::vector<uint8_t>(370, 0))}})},
        {"shorter than the header", soundResources({{2, std::vector<uint8_t>{0, 100, 0}}})},
    };
    for (const Case& c : cases) {
        auto kit = startedKit(4);
        kit->resources = c.resources;
        EXPECT_EQ(kit->sndPlay(2), SoundKit::resNotFound) << c.name;
        EXPECT_FALSE(kit->busy()) << c.name;
        EXPECT_TRUE(kit->cache.empty()) << c.name;
    }
}

TEST(SoundKitTest, SoundWithoutSamplesTakesNoChannel) {
    auto kit = startedKit(4);
    kit->resources = soundResources({{5, smsd(100, 0, {})}});
    // An empty sample vector still counts as a successful play, but no channel is taken and the
    // output stays 0.0.
    EXPECT_EQ(kit->sndPlay(5), SoundKit::noErr);
    EXPECT_FALSE(kit->busy());
    const std::vector<float> out = renderAtSourceRate(*kit, 2 * frame);
    EXPECT_EQ(out, std::vector<float>(2 * frame, 0.0f));
}

// ---- Mixing ----

TEST(SoundKitTest, MixesTheChannelsInUseIntoOneByte) {
    struct Case {
        const char* name;
        int64_t channels;
        std::vector<int> values;  // constant sample value per channel from 0; -1 = free
        uint8_t mixed;
    };
    // Each channel in use adds its sample divided by the channel count, truncated, and a free one
    // adds 128 divided by the count. With two channels, 255 gives 127 and the free one 64, 191 in
    // all. With four: 255/4 + 0/4 + 200/4 + 128/4 = 63 + 0 + 50 + 32 = 145.
    const std::vector<Case> cases = {
        {"one channel of silence", 1, {-1}, 128},
        {"one channel of 0", 1, {0}, 0},
        {"one channel of 255", 1, {255}, 255},
        {"two free channels", 2, {-1, -1}, 128},
        {"two channels, one of 255", 2, {255, -1}, 127 + 64},
        {"two channels of 0 and 200", 2, {0, 200}, 0 + 100},
        {"four free channels", 4, {-1, -1, -1, -1}, 128},
        {"four channels", 4, {255, 0, 200, -1}, 63 + 0 + 50 + 32},
        {"channels past the count are not heard", 2, {255, -1, 0, 0}, 127 + 64},
    };
    for (const Case& c : cases) {
        auto kit = startedKit(4);
        for (size_t i = 0; i < c.values.size(); ++i) {
            if (c.values[i] < 0) continue;
            // Cache ids start at 1, so channel i plays sound i + 1. Three frames keep every
            // channel busy through the whole rendered frame.
            kit->cache[static_cast<int64_t>(i) + 1] =
                constantSound(100, 0, 3, static_cast<uint8_t>(c.values[i]));
            kit->channels[i].sound = kit->cache[static_cast<int64_t>(i) + 1];
            kit->channels[i].frames = kit->channels[i].left = 3;
        }
        // Lowering numChannels after startedKit(4) leaves sounds on channels past the count,
        // showing they are neither mixed nor advanced.
        kit->numChannels = c.channels;
        const std::vector<float> out = renderAtSourceRate(*kit, frame, 0.5f);
        // kit->frame holds the mixed bytes of the current frame. Output is (byte - 128) / 128
        // times the gain, so 191 at gain 0.5 gives 63/128 * 0.5.
        EXPECT_EQ(kit->frame[0], c.mixed) << c.name;
        EXPECT_EQ(kit->frame[369], c.mixed) << c.name;
        EXPECT_FLOAT_EQ(out[0], (static_cast<float>(c.mixed) - 128.0f) / 128.0f * 0.5f) << c.name;
        EXPECT_FLOAT_EQ(out[369], out[0]) << c.name;
        for (size_t i = static_cast<size_t>(c.channels); i < c.values.size(); ++i) {
            if (c.values[i] >= 0) {
                EXPECT_EQ(kit->channels[i].left, 3)
                    << c.name << ": channel " << i << " stood still";
            }
        }
    }
}

TEST(SoundKitTest, GainScalesTheOutput) {
    for (const float gain : {0.0f, 0.25f, 1.0f}) {
        auto kit = startedKit(1);
        // One frame of 0 renders as exactly -gain, and the channel is free again by the second
        // frame.
        kit->cache[1] = constantSound(100, 0, 1, 0);
        ASSERT_EQ(kit->sndPlay(1), SoundKit::noErr);
        const std::vector<float> out = renderAtSourceRate(*kit, 2 * frame, gain);
        EXPECT_EQ(out[0], -gain) << "all-0 samples at gain " << gain;
        EXPECT_EQ(out[frame - 1], -gain);
        EXPECT_EQ(out[frame], 0.0f) << "silence after the sound at gain " << gain;
    }
}

// ---- Channels ----

TEST(SoundKitTest, ChoosesAFreeChannelOrStealsTheLeastImportant) {
    struct Busy {
        int64_t priority;
        int64_t loops = 0;
        int64_t frames = 10;
        int64_t left = 10;
    };
    struct Case {
        const char* name;
        int64_t channels;
        std::vector<std::optional<Busy>> state;  // channels 0..3
        int64_t priority;                        // of the new sound
        int64_t taken;                           // -1: dropped
    };
    // p builds a busy channel with 10 frames and 10 left unless told otherwise.
    const auto p = [](int64_t priority, int64_t loops = 0, int64_t frames = 10, int64_t left = 10) {
        return std::optional<Busy>(Busy{priority, loops, frames, left});
    };
    const std::optional<Busy> free;
    // Free channels win, the highest free index first. Otherwise only channels whose priority is
    // at or below the new sound's may be taken, lowest priority first, with ties going to the
    // smaller non-negative loop count, then fewer frames in all, then fewer left, then the lower
    // index. In the last endless case, channel 3 with -1 is taken over three channels holding 0.
    // If no channel qualifies, the sound is dropped yet sndPlay still returns noErr.
    const std::vector<Case> cases = {
        {"all free: the highest index", 4, {free, free, free, free}, 100, 3},
        {"the highest free index", 4, {free, free, p(500), p(500)}, 100, 1},
        {"free beats a steal", 4, {free, p(100), p(100), p(100)}, 700, 0},
        {"every channel more important", 4, {p(200), p(200), p(200), p(200)}, 100, -1},
        {"lowest priority, equal left: lower index", 4, {p(200), p(100), p(100), p(300)}, 300, 1},
        {"lowest priority, fewer frames left",
         4,
         {p(200), p(100, 0, 10, 9), p(100, 0, 10, 4), p(300)},
         300,
         2},
        {"equal priority can be stolen", 4, {p(300), p(300), p(300), p(300)}, 300, 0},
        {"higher-priority channels are skipped", 4, {p(400), p(250), p(400), p(400)}, 300, 1},
        {"smaller non-negative loop count",
         4,
         {p(100, 3), p(100, -1), p(100, 1), p(100, 2)},
         100,
         2},
        {"equal loops: fewer frames in all",
         4,
         {p(100, 2, 8, 1), p(100, 2, 3, 3), p(100, 2, 5, 5), p(100, 3)},
         100,
         1},
        {"equal loops and frames: lower index",
         4,
         {p(100, 2, 5, 1), p(100, 2, 5, 4), p(100, 4), p(100, 4)},
         100,
         0},
        {"an endless candidate is kept", 4, {p(100), p(100), p(100), p(100, -1)}, 100, 3},
        {"only channels in use count", 2, {p(500), p(500), free, free}, 100, -1},
        {"no channels in use", 0, {free, free, free, free}, 100, -1},
    };
    for (const Case& c : cases) {
        auto kit = startedKit(4);
        for (size_t i = 0; i < 4; ++i) {
            if (!c.state[i]) continue;
            const Busy& b = *c.state[i];
            // Ids 100 + i keep every existing channel distinct from the new sound's id 7.
            kit->channels[i] = SoundKit::Channel{constantSound(b.priority, b.loops, b.frames, 128),
                                                 0,
                                                 b.frames,
                                                 b.left,
                                                 b.priority,
                                                 b.loops,
                                                 100 + static_cast<int64_t>(i)};
        }
        kit->numChannels = c.channels;
        // The new sound lasts 2 frames, so a channel it takes must show left 2 and cur 0, whatever
        // it held before.
        kit->cache[7] = constantSound(c.priority, 0, 2, 128);

        EXPECT_EQ(kit->sndPlay(7), SoundKit::noErr) << c.name;
        int64_t taken = -1;
        for (size_t i = 0; i < 4; ++i) {
            if (kit->channels[i].sound && kit->channels[i].id == 7) taken = static_cast<int64_t>(i);
            // Every channel other than the one taken must be busy exactly when the case set it
            // busy, so a play never frees or fills a second channel.
            if (static_cast<int64_t>(i) != taken) {
                EXPECT_EQ(kit->channels[i].sound != nullptr, c.state[i].has_value())
                    << c.name << ": channel " << i;
            }
        }
        EXPECT_EQ(taken, c.taken) << c.name;
        if (taken >= 0) {
            const SoundKit::Channel& channel = kit->channels[static_cast<size_t>(taken)];
            EXPECT_EQ(channel.cur, 0) << c.name;
            EXPECT_EQ(channel.left, 2) << c.name;
            EXPECT_EQ(channel.priority, c.priority) << c.name;
        }
    }
}

TEST(SoundKitTest, ModeChoosesHowManyChannelsPlay) {
    struct Case {
        int64_t n;
        int64_t status;
        int64_t numChannels;
        std::set<int64_t> busy;
        bool silentFrame;
    };
    // Modes 0, 1, 2 and 4 are accepted and free the channels at or past the new count; 3, -1 and 5
    // return status 6 and change nothing. Mode 0 also resets the current mixed frame to 128, which
    // is silence, while the others leave the mixed frame as it was.
    const std::vector<Case> cases = {
        {0, 0, 0, {}, true},
        {1, 0, 1, {0}, false},
        {2, 0, 2, {0, 1}, false},
        {4, 0, 4, {0, 1, 2, 3}, false},
        {3, 6, 4, {0, 1, 2, 3}, false},
        {-1, 6, 4, {0, 1, 2, 3}, false},
        {5, 6, 4, {0, 1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        auto kit = startedKit(4);
        for (int64_t id = 1; id <= 4; ++id) {
            // Endless one-frame sounds of 0 fill all four channels, each play taking the highest
            // free index.
            kit->cache[id] = constantSound(100, -1, 1, 0);
            ASSERT_EQ(kit->sndPlay(id), SoundKit::noErr);
        }
        // Rendering one sample mixes the first frame, so frame[0] is no longer 128 before the mode
        // change.
        renderAtSourceRate(*kit, 1);
        ASSERT_NE(kit->frame[0], 128);

        EXPECT_EQ(kit->sndMode(c.n), c.status) << "mode " << c.n;
        EXPECT_EQ(kit->numChannels, c.numChannels) << "mode " << c.n;
        EXPECT_EQ(busyChannels(*kit), c.busy) << "mode " << c.n;
        EXPECT_EQ(kit->frame[0] == 128, c.silentFrame) << "mode " << c.n;
    }
}

TEST(SoundKitTest, LoopCountSaysHowManyPasses) {
    struct Case {
        int64_t loops;
        int64_t passes;  // -1: endless
    };
    // Loop counts 0 and 1 both give one pass, n gives n passes, and -1 repeats; the endless case
    // is checked over 40 frames, which is 20 passes.
    for (const Case c : std::vector<Case>{{0, 1}, {1, 1}, {2, 2}, {3, 3}, {-1, -1}}) {
        auto kit = startedKit(1);
        // Two frames: the first all 10, the second all 20, so each pass is recognisable.
        std::vector<uint8_t> samples(2 * frame, 10);
        std::fill(samples.begin() + frame, samples.end(), 20);
        kit->cache[1] = std::make_shared<const Sound>(Sound{100, c.loops, samples});
        ASSERT_EQ(kit->sndPlay(1), SoundKit::noErr);

        const int64_t frames = c.passes < 0 ? 40 : 2 * c.passes;
        const std::vector<float> out = renderAtSourceRate(*kit, frames * frame);
        for (int64_t f = 0; f < frames; ++f) {
            // Each pass is two frames: even frames map 10 to (10 - 128) / 128, odd frames map 20
            // to (20 - 128) / 128.
            const float expected = (f % 2 == 0 ? 10.0f - 128.0f : 20.0f - 128.0f) / 128.0f;
            ASSERT_EQ(out[static_cast<size_t>(f * frame)], expected)
                << "loops " << c.loops << " frame " << f;
        }
        // A finite sound frees its channel at the end of its last pass, and the next frame is
        // silent; an endless one keeps sounding.
        EXPECT_EQ(kit->busy(), c.passes < 0) << "loops " << c.loops;
        const std::vector<float> after = renderAtSourceRate(*kit, frame);
        EXPECT_EQ(after[0] == 0.0f, c.passes >= 0) << "loops " << c.loops;
    }
}

TEST(SoundKitTest, NewSoundCutsOffTheOneOnItsChannel) {
    auto kit = startedKit(1);
    // With one channel, sound 2 must replace sound 1 while it still has 3 of its 5 frames left.
    // Sound 1 is not resumed after sound 2's two frames of 255 (127/128).
    kit->cache[1] = constantSound(100, 0, 5, 0);
    kit->cache[2] = constantSound(100, 0, 2, 255);
    ASSERT_EQ(kit->sndPlay(1), SoundKit::noErr);
    renderAtSourceRate(*kit, 2 * frame);
    ASSERT_EQ(kit->sndPlay(2), SoundKit::noErr);
    const std::vector<float> out = renderAtSourceRate(*kit, 3 * frame);
    EXPECT_EQ(out[0], 127.0f / 128.0f);
    EXPECT_EQ(out[frame], 127.0f / 128.0f);
    EXPECT_EQ(out[2 * frame], 0.0f) << "the first sound does not come back";
}

// ---- Starting and stopping ----

TEST(SoundKitTest, StoppedOrQuitDriverRendersSilence) {
    struct Case {
        const char* name;
        void (*stop)(SoundKit&);
        bool channelsKept;
    };
    const std::vector<Case> cases = {
        {"sndStopAll", [](SoundKit& kit) { kit.sndStopAll(); }, false},
        {"sndQuit", [](SoundKit& kit) { kit.sndQuit(); }, true},
        {"installed cleared by the game",
         [](SoundKit& kit) {
             std::lock_guard<std::mutex> guard(kit.lock);
             kit.installed = false;
         },
         true},
    };
    for (const Case& c : cases) {
        auto kit = startedKit(4);
        // With 4 channels, the two plays of this endless sound take two channels, both full of 0.
        kit->cache[1] = constantSound(100, -1, 2, 0);
        ASSERT_EQ(kit->sndPlay(1), SoundKit::noErr);
        ASSERT_EQ(kit->sndPlay(1), SoundKit::noErr);
        // Half a frame is out, so the silence must begin at the next frame.
        std::vector<float> out = renderAtSourceRate(*kit, frame / 2);
        ASSERT_NE(out[0], 0.0f);
        // sndStopAll frees the channels, while sndQuit and a cleared installed flag keep them but
        // stop mixing. None of the three changes numChannels.
        c.stop(*kit);
        EXPECT_EQ(kit->busy(), c.channelsKept) << c.name;
        EXPECT_EQ(kit->numChannels, 4) << c.name;
        // The first 185 outputs finish the frame mixed before the stop; from the next frame on,
        // everything must be 0.
        out = renderAtSourceRate(*kit, 3 * frame);
        EXPECT_EQ(out[frame / 2 + 1], 0.0f) << c.name << ": the next frame is silent";
        EXPECT_EQ(std::vector<float>(out.begin() + frame, out.end()),
                  std::vector<float>(2 * frame, 0.0f))
            << c.name;
    }

    // A fresh mixer is not installed: silence, whatever the channels hold.
    const auto idle = std::make_shared<SoundKit>();
    // Without sndInit the mixer is not installed, so render writes zeros over the 99 prefill.
    EXPECT_EQ(renderAtSourceRate(*idle, 10), std::vector<float>(10, 0.0f));
}

TEST(SoundKitTest, InitStartsAfreshAfterQuit) {
    auto kit = startedKit(4);
    kit->cache[1] = constantSound(100, -1, 2, 0);
    ASSERT_EQ(kit->sndPlay(1), SoundKit::noErr);
    // After sndQuit and sndInit the channels are empty and numChannels is back to 0. resources was
    // never set, so the successful sndPlay shows the cache survives.
    kit->sndQuit();
    kit->sndInit();
    EXPECT_FALSE(kit->busy());
    EXPECT_EQ(kit->numChannels, 0);
    EXPECT_TRUE(kit->installed && kit->enabled);
    EXPECT_EQ(kit->sndMode(1), SoundKit::noErr);
    ASSERT_EQ(kit->sndPlay(1), SoundKit::noErr);
    EXPECT_EQ(renderAtSourceRate(*kit, 1)[0], -1.0f);
}

// ---- Resampling ----

TEST(SoundKitTest, HoldsEachSourceSampleForItsShareOfOutputSamples) {
    // Source sample s holds the value s, so each output shows which source sample it came from.
    std::vector<uint8_t> ramp(frame);
    for (size_t s = 0; s < ramp.size(); ++s) ramp[s] = static_cast<uint8_t>(s % 256);
    struct Case {
        double rate;
        int64_t hold;  // output samples per source sample, or
        int64_t skip;  // source samples per output sample
    };
    // At twice the source rate each source sample lasts two outputs; at half the rate every second
    // sample is skipped. For example, output 5 at double rate is 5 / 2 * 1 = 2, giving (2 - 128) /
    // 128.
    for (const Case c : std::vector<Case>{{SoundKit::sourceRate * 2, 2, 1},
                                          {SoundKit::sourceRate / 2, 1, 2},
                                          {SoundKit::sourceRate, 1, 1}}) {
        auto kit = startedKit(1);
        kit->cache[1] = std::make_shared<const Sound>(Sound{100, 0, ramp});
        ASSERT_EQ(kit->sndPlay(1), SoundKit::noErr);
        std::vector<float> out(100);
        kit->render(out.data(), 100, c.rate, 1.0f);
        for (size_t i = 0; i < out.size(); ++i) {
            const auto source = static_cast<float>(static_cast<int64_t>(i) / c.hold * c.skip);
            ASSERT_EQ(out[i], (source - 128.0f) / 128.0f) << "rate " << c.rate << " output " << i;
        }
    }
}

TEST(SoundKitTest, FrameLastsAbout733OutputSamplesAt44100) {
    // Frames alternate between all 0 and all 255, so every frame is one run of equal samples.
    std::vector<uint8_t> samples(80 * frame, 0);
    for (size_t f = 1; f < 80; f += 2)
        std::fill(samples.begin() + static_cast<std::ptrdiff_t>(f * frame),
                  samples.begin() + static_cast<std::ptrdiff_t>((f + 1) * frame), 255);
    auto kit = startedKit(1);
    kit->cache[1] = std::make_shared<const Sound>(Sound{100, 0, samples});
    ASSERT_EQ(kit->sndPlay(1), SoundKit::noErr);

    std::vector<float> out(44100);
    // Rendering in 512-sample calls checks that the position inside a frame carries over from one
    // call to the next.
    for (size_t at = 0; at < out.size(); at += 512)
        kit->render(out.data() + at, std::min<int64_t>(512, static_cast<int64_t>(out.size() - at)),
                    44100.0, 1.0f);
    std::vector<size_t> runs{1};
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i] == out[i - 1]) {
            runs.back() += 1;
        } else {
            runs.push_back(1);
        }
    }
    // One second holds 60.15 frames: 60 whole ones and the start of the 61st.
    ASSERT_EQ(runs.size(), 61u);
    for (size_t k = 0; k + 1 < runs.size(); ++k)
        EXPECT_TRUE(runs[k] == 733 || runs[k] == 734) << "frame " << k << ": " << runs[k];
    // 61 frames have been started, and a started frame is already counted off left, leaving 80 -
    // 61 = 19.
    EXPECT_EQ(kit->channels[0].left, 80 - 61);
}

TEST(SoundKitTest, UnusableRateRendersSilence) {
    auto kit = startedKit(1);
    kit->cache[1] = constantSound(100, 0, 1, 0);
    ASSERT_EQ(kit->sndPlay(1), SoundKit::noErr);
    std::vector<float> out(16, 5.0f);
#ifdef NDEBUG
    for (const double rate : {0.0, -44100.0, std::nan(""), 1e-320}) {
        std::fill(out.begin(), out.end(), 5.0f);
        kit->render(out.data(), 16, rate, 1.0f);
        EXPECT_EQ(out, std::vector<float>(16, 0.0f)) << "rate " << rate;
    }
    // Nothing moved, so the sound plays normally at a good rate.
    EXPECT_EQ(kit->channels[0].left, 1);
    EXPECT_EQ(renderAtSourceRate(*kit, 2)[1], -1.0f);
#else
    // The assertion message must contain "positive output rate".
    EXPECT_DEATH(kit->render(out.data(), 16, -44100.0, 1.0f), "positive output rate");
#endif
}
