#pragma once
// SoundKit: the sampled-sound mixer, a four-channel sound driver in the classic style. Sounds are
// 8-bit unsigned samples at 22,254.54 Hz (128 is silence), loaded from "SMSD" resources. Up to
// four channels play at once, each with the priority of its sound; a new sound takes a free
// channel or steals the least important busy one. The channels are mixed into frames of 370
// samples, which `render` resamples (sample and hold) to the output rate.
//
// The game thread starts and stops sounds; the audio thread pulls output through `render`.
// Every operation takes `lock`, except the loading of a sound from the resources, which happens
// on the game thread before the lock is taken.
//
// An "SMSD" resource (big-endian): priority (signed 16 bits), loop count (signed 16 bits), four
// bytes not read, then the samples.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Result.h"

class ResourceManager;

class SoundKit {
public:
    // Samples per mixed frame, at the source rate.
    static constexpr int64_t frameLength = 370;
    // Samples per second of every stored sound.
    static constexpr double sourceRate = 22254.54;

    // Status codes of the driver's calls.
    static constexpr int64_t noErr = 0;  // done; also when a sound is dropped for want of a channel
    static constexpr int64_t unsupportedMode = 6;
    static constexpr int64_t resNotFound = -192;  // no such "SMSD" resource

    // One decoded "SMSD" resource.
    struct Sound {
        int64_t priority = 0;
        int64_t loops = 0;             // passes to play; 0 and 1 both mean once; negative = endless
        std::vector<uint8_t> samples;  // 128 = silence; length a multiple of frameLength
    };

    // One playback channel. A channel is free when it has no sound; the other fields of a freed
    // channel keep their last values.
    struct Channel {
        std::shared_ptr<const Sound> sound;  // null = free
        int64_t cur = 0;     // index in sound->samples of the first sample of the current frame
        int64_t frames = 0;  // the sound's length in frames
        int64_t left = 0;    // frames left in the current pass
        int64_t priority = 0;
        int64_t loops = 0;  // passes still to play
        int64_t id = 0;     // resource id of the sound
    };

    SoundKit();

    // Decodes an "SMSD" resource: the samples are padded with silence to a whole number of
    // frames. Fails on data too short for the eight-byte header.
    static Result<Sound> parseSound(const std::vector<uint8_t>& data);

    // Starts the driver: every channel free, no channel in use (numChannels 0), mixing enabled,
    // the frame silent.
    void sndInit();
    // Chooses how many channels play: 0 (silence, all channels freed), 1, 2 or 4 (channels past
    // the count are freed). Returns noErr, or unsupportedMode for any other count.
    int64_t sndMode(int64_t n);
    // Starts sound `id`, cutting off whatever played on the channel it takes. Returns
    // resNotFound when there is no such sound, else noErr, also when every channel in use plays
    // something more important and the sound is dropped.
    int64_t sndPlay(int64_t id);
    // Frees all four channels.
    void sndStopAll();
    // Stops the driver: from then on `render` outputs silence.
    void sndQuit();
    // Whether any of the four channels has a sound.
    bool busy();

    // Writes `count` samples at `sampleRate` (Hz, above 0) into `buffer`, scaled by `gain`
    // (0 to 1), overwriting what was there. Called on the audio thread.
    void render(float* buffer, int64_t count, double sampleRate, float gain);

    // Guards the channels, the counts and flags, and the output state below. The game writes
    // `numChannels` and `installed` directly, holding it.
    std::mutex lock;
    std::array<Channel, 4> channels{};
    int64_t numChannels = 0;  // channels in use, from index 0; values past 4 count as 4
    bool enabled = false;     // mixing allowed
    bool installed = false;   // the driver is running
    std::array<uint8_t, frameLength> frame;  // the current mixed frame
    int64_t framePos = frameLength;          // read position in `frame`; frameLength = used up
    double fraction = 0;                     // resampling phase between source samples

    // Game-thread data, not guarded: decoded sounds by id (kept for the life of the mixer), and
    // where they are loaded from (null: no sounds at all).
    std::map<int64_t, std::shared_ptr<const Sound>> cache;
    std::shared_ptr<ResourceManager> resources;

private:
    // The decoded sound `id`, from the cache or the resources; null when there is none.
    // Game thread only, without the lock.
    std::shared_ptr<const Sound> load(int64_t id);
    // The channel a sound of `priority` should take, or -1 to drop it. Lock held.
    int64_t findChannel(int64_t priority) const;
    // Mixes the channels in use into `frame` and advances them by one frame. Lock held.
    void mixFrame();
    // The number of channels that play: numChannels within 0 to 4.
    int64_t channelsInUse() const;
};
