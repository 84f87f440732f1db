#pragma once
// SoundPlayback: renders the game's sounds the way a player hears them, through the real engines
// at a desktop output rate. A sampled sound plays alone through the mixer (SoundKit) in the
// channel mode the game plays it in, so it sounds at the level it has in a game; a tone sequence
// plays through the square-wave synthesiser. Both at full volume (gain 1), the level the host
// gives at the loudest volume setting.
//
// Used by the sound-review tool and by the content tests that hold the mix's figures. Every
// rendering is deterministic: the same images give the same samples.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ResourceManager;

// One sound as played: where it comes from and its samples at SoundPlayback::outputRate.
struct PlayedSound {
    int64_t id = 0;
    bool sampled = false;  // an SMSD sampled sound (through the mixer), else a SOND sequence
    std::string name;      // the SMSD resource's name; empty for a tone sequence
    int64_t channels = 0;  // the mixer's channel mode it played in; 0 for a tone sequence
    std::vector<float> samples;

    // A file-name stem that sorts by kind and id: "smsd-003-Explosion", "sond-015".
    std::string key() const;
};

class SoundPlayback {
public:
    // Output samples per second: the common rate of desktop audio devices.
    static constexpr double outputRate = 44100;

    // Plays from the application image and the sound image (opened here) of `resources`.
    explicit SoundPlayback(std::shared_ptr<ResourceManager> resources);

    // The mixer's channel mode the game is in when it plays sampled sound `id`: 1 while a name
    // is entered in the all-time table (the hall-of-fame fanfare plays alone), else 4.
    static int64_t channelMode(int64_t id);

    // Sampled sound `id` played alone through the mixer with `channels` channels in use, from its
    // start until the mixer has output its last frame. Empty when there is no such sound.
    std::vector<float> sampled(int64_t id, int64_t channels) const;

    // Tone sequence `id` played through the synthesiser until its last tone is over. Empty when
    // there is no such sequence.
    std::vector<float> tones(int64_t id) const;

    // Every sampled sound in its game's channel mode, then every tone sequence, each in id order.
    std::vector<PlayedSound> all() const;

private:
    std::shared_ptr<ResourceManager> resources_;
};
