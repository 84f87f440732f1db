#include "SoundPlayback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Game/GameIds.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "Sound/SquareWaveSynth.h"

namespace {
// Output samples rendered per call, about 12 ms: a typical audio device buffer.
constexpr int64_t kBlock = 512;
// A bound on any one sound's length, so that a looping sound cannot render for ever.
constexpr double kLongestSeconds = 30;
}  // namespace

std::string PlayedSound::key() const {
    char text[32];
    std::snprintf(text, sizeof text, "%s-%03lld", sampled ? "smsd" : "sond",
                  static_cast<long long>(id));
    std::string result = text;
    if (!name.empty()) {
        result += '-';
        for (char c : name) result += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '-';
    }
    return result;
}

SoundPlayback::SoundPlayback(std::shared_ptr<ResourceManager> resources)
    : resources_(std::move(resources)) {
    resources_->openSoundFile();
}

int64_t SoundPlayback::channelMode(int64_t id) { return id == SoundId::hallOfFame ? 1 : 4; }

std::vector<float> SoundPlayback::sampled(int64_t id, int64_t channels) const {
    SoundKit kit;
    kit.resources = resources_;
    kit.sndInit();
    kit.sndMode(channels);
    if (kit.sndPlay(id) != SoundKit::noErr) return {};
    std::vector<float> out;
    // The mixer frees a channel as it mixes the sound's last frame, and that frame is still to
    // be output: one more frame's worth of samples follows the last busy block.
    const auto frameOut =
        static_cast<int64_t>(SoundKit::frameLength * outputRate / SoundKit::sourceRate) + 1;
    int64_t tail = -1;
    while (tail != 0 && static_cast<double>(out.size()) < kLongestSeconds * outputRate) {
        const int64_t count = tail < 0 ? kBlock : std::min(kBlock, tail);
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(count));
        kit.render(out.data() + at, count, outputRate, 1.0f);
        if (tail < 0 && !kit.busy())
            tail = frameOut;
        else if (tail > 0)
            tail -= count;
    }
    return out;
}

std::vector<float> SoundPlayback::tones(int64_t id) const {
    const auto sond = resources_->get("SOND", id);
    if (!sond) return {};
    SquareWaveSynth synth;
    synth.start(sond->data);
    // The sequence lasts its tones' ticks; the synthesiser leaves the buffer untouched once it is
    // over, so rendering whole blocks and cutting at that length loses nothing.
    int64_t ticks = 0;
    for (const auto& tone : SquareWaveSynth::parseTones(sond->data)) ticks += tone.duration;
    const double length =
        std::min(static_cast<double>(ticks) / SquareWaveSynth::tickRate, kLongestSeconds) *
        outputRate;
    std::vector<float> out;
    while (synth.playing() && static_cast<double>(out.size()) < length) {
        const size_t at = out.size();
        out.resize(at + kBlock, 0.0f);
        synth.mix(out.data() + at, kBlock, outputRate, 1.0f);
    }
    out.resize(static_cast<size_t>(std::ceil(length)), 0.0f);
    return out;
}

std::vector<PlayedSound> SoundPlayback::all() const {
    std::vector<PlayedSound> result;
    std::vector<std::pair<int64_t, std::string>> sampledIds;
    for (const auto& file : resources_->files) {
        const auto type = file->resources.find("SMSD");
        if (type == file->resources.end()) continue;
        for (const auto& [id, resource] : type->second)
            sampledIds.emplace_back(id, resource->name.value_or(""));
    }
    std::sort(sampledIds.begin(), sampledIds.end());
    sampledIds.erase(std::unique(sampledIds.begin(), sampledIds.end()), sampledIds.end());
    for (const auto& [id, name] : sampledIds) {
        const int64_t channels = channelMode(id);
        result.push_back({id, true, name, channels, sampled(id, channels)});
    }
    std::vector<int64_t> toneIds;
    for (const auto& file : resources_->files) {
        const auto type = file->resources.find("SOND");
        if (type == file->resources.end()) continue;
        for (const auto& entry : type->second) toneIds.push_back(entry.first);
    }
    std::sort(toneIds.begin(), toneIds.end());
    toneIds.erase(std::unique(toneIds.begin(), toneIds.end()), toneIds.end());
    for (int64_t id : toneIds) result.push_back({id, false, "", 0, tones(id)});
    return result;
}
