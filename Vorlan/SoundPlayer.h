#pragma once
// SoundPlayer: the game's audio output. It opens the default SDL audio device for mono 32-bit
// float samples at the device's own rate, in buffers of 512 to 1024 samples, and fills each
// buffer from Toolbox::renderAudio on SDL's audio thread. Without a usable device it writes one
// line "audio engine: <reason>" to standard error and the game runs silent.
//
// Built and destroyed on the main thread, after SDL_Init; the audio subsystem is started here.

#include <cstdint>
#include <memory>
#include <string>

#include <SDL.h>

class Toolbox;

class SoundPlayer {
public:
    // Opens the device and starts playing at once.
    explicit SoundPlayer(std::shared_ptr<Toolbox> toolbox);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // The buffer length for a device rate: 1024 samples at the usual rates (21 to 23 ms at 48
    // and 44.1 kHz, a delay no player notices), 512 at 24 kHz and below. Longer buffers wake the
    // audio thread less often.
    static int64_t bufferSamples(int64_t rate);

    // Whether a device is playing, its rate in Hz (0 when none) and, when none, the reason.
    bool playing() const { return device_ != 0; }
    int64_t rate() const { return rate_; }
    const std::string& failure() const { return failure_; }

    // Stops the device; the callback does not run again afterwards. Called before the process
    // ends, so that no buffer is being filled while the program comes down.
    void stop();

private:
    static void fill(void* userdata, Uint8* stream, int length);

    const std::shared_ptr<Toolbox> toolbox_;
    SDL_AudioDeviceID device_ = 0;
    int64_t rate_ = 0;
    std::string failure_;
};
