// The game's sounds: each request goes to the sampled-sound mixer when the sound file is open,
// or to the square-wave synthesiser as a tone sequence from the game's own resources.

#include <mutex>

#include "Game/GameRules.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "Sound/SquareWaveSynth.h"
#include "Truncate.h"

void GameRules::playSound(int64_t id) {
    if (gSilentDemo || !gSoundOn) return;
    // The gate sound can be asked to come from the synthesiser even when samples are playing.
    if (gSampled && !(id == 5 && tb->replaceThruSound)) {
        tb->soundKit->sndPlay(id);
        return;
    }
    auto sond = tb->resources->get("SOND", id);
    if (!sond) return;
    stopSounds();
    tb->synth->start(sond->data);
}

void GameRules::playTone(int64_t value, int64_t duration, bool async) {
    if (gSilentDemo || !gSoundOn) return;
    if (gSampled) {
        // 350 and 380 are the sampled versions of the bonus-count tones.
        playSound(value);
        return;
    }
    const std::vector<uint8_t> sequence = {
        0xFF, 0xFF, uint8_t(u16(value) >> 8),    uint8_t(u8(value)),
        0x00, 0xFF, uint8_t(u16(duration) >> 8), uint8_t(u8(duration))};
    stopSounds();
    tb->synth->start(sequence);
    if (async) return;
    // Waits for the audio output to play the tone. A host that renders no audio would never
    // finish it, so the wait is bounded by the tone's own length and a little more.
    const double bound = double(u16(duration)) / Toolbox::tickRate + 0.25;
    for (double waited = 0; waited < bound && tb->synth->playing(); waited += 0.002)
        tb->host->sleep(0.002);
}

void GameRules::stopSounds() {
    // Only a busy synthesiser stops anything, sampled sounds included.
    if (!tb->synth->playing()) return;
    if (gSampled) {
        tb->soundKit->sndStopAll();
    } else {
        std::lock_guard<std::mutex> hold(tb->synth->lock);
        tb->synth->tones.clear();
    }
}

void GameRules::initSound() {
    gAppRes = 1;
    const int64_t r = tb->resources->openSoundFile();
    gSampled = r >= 0;
    if (gSampled) {
        tb->soundKit->sndInit();
        tb->soundKit->sndMode(gSndVolMode);
    }
}
