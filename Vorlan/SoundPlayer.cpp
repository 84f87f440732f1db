#include "SoundPlayer.h"

#include <cstdio>

#include "Toolbox/Toolbox.h"

SoundPlayer::SoundPlayer(std::shared_ptr<Toolbox> toolbox) : toolbox_(std::move(toolbox)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = SDL_GetError();
        std::fprintf(stderr, "audio engine: %s\n", failure_.c_str());
        return;
    }
    // The device's own rate spares SDL a resampling step; 44.1 kHz when it does not say.
    int rate = 44100;
    SDL_AudioSpec preferred{};
    if (SDL_GetDefaultAudioInfo(nullptr, &preferred, 0) == 0 && preferred.freq > 0)
        rate = preferred.freq;

    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(bufferSamples(rate));
    want.callback = &SoundPlayer::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts format and channels itself when the device differs; only the rate may be
    // changed to the device's, and the callback is told it through rate_.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        failure_ = SDL_GetError();
        std::fprintf(stderr, "audio engine: %s\n", failure_.c_str());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
}

SoundPlayer::~SoundPlayer() { stop(); }

void SoundPlayer::stop() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int64_t SoundPlayer::bufferSamples(int64_t rate) { return rate > 24000 ? 1024 : 512; }

void SoundPlayer::fill(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SoundPlayer*>(userdata);
    const int64_t count = length / int64_t(sizeof(float));
    self->toolbox_->renderAudio(reinterpret_cast<float*>(stream), count, double(self->rate_));
}
