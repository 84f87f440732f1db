// Fuzzes the reading of sampled sounds ("SMSD" resources) and their playback through the mixer.
// Input: three control bytes (output rate, channel count, gain), then up to four sounds
// separated by the bytes "SMSD". The sounds are installed as resources 1 to 4, started one after
// the other and rendered into a buffer of a few thousand samples with guard samples on both
// sides. Whatever the sounds hold: the decoded sound is the resource's samples padded with
// silence to whole frames, every playing channel stays inside its sound, the buffer holds
// finite samples within the gain, and nothing is written outside it.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"

namespace {

constexpr std::array<double, 6> kRates = {8000, 11025, 22050, 22254.54, 44100, 48000};
constexpr int64_t kChunk = 160;  // samples per render call, as a small audio callback asks
constexpr int64_t kChunks = 6;   // bounds the work of one input
constexpr size_t kGuard = 16;    // guard samples on each side of the buffer
constexpr float kSentinel = -7.25f;

// One manager for every run, with an empty file of its own for the fuzzed sounds: building
// the application image again for each input would cost more than the mixing.
const std::shared_ptr<ResourceManager>& manager() {
    static const auto resources = [] {
        auto m = std::make_shared<ResourceManager>();
        m->files.push_back(std::make_shared<ResourceFile>());
        return m;
    }();
    return resources;
}

void checkDecoded(const std::vector<uint8_t>& data) {
    const auto parsed = SoundKit::parseSound(data);
    if (data.size() < 8) {
        if (parsed.ok()) abort();
        return;
    }
    if (!parsed.ok()) abort();
    const SoundKit::Sound& sound = parsed.value();
    const size_t n = data.size() - 8;
    if (sound.samples.size() % SoundKit::frameLength != 0) abort();
    if (sound.samples.size() < n || sound.samples.size() >= n + SoundKit::frameLength) abort();
    if (!std::equal(data.begin() + 8, data.end(), sound.samples.begin())) abort();
    if (std::any_of(sound.samples.begin() + static_cast<long>(n), sound.samples.end(),
                    [](uint8_t s) { return s != 128; }))
        abort();
}

void checkChannels(const SoundKit& kit) {
    for (const SoundKit::Channel& c : kit.channels) {
        if (!c.sound) continue;
        const auto size = static_cast<int64_t>(c.sound->samples.size());
        if (c.cur < 0 || c.cur + SoundKit::frameLength > size) abort();
        if (c.left < 1 || c.left > c.frames || c.frames * SoundKit::frameLength != size) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const double rate = kRates[data[0] % kRates.size()];
    const int64_t mode = data[1] & 7;  // 0, 1, 2 and 4 are counts; the rest are refused
    const float gain = static_cast<float>(data[2]) / 255.0f;

    const std::shared_ptr<ResourceManager>& resources = manager();
    ResourceFile* file = resources->files.back().get();
    file->resources.erase("SMSD");
    const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    size_t from = 0;
    int64_t sounds = 0;
    bool readable[4] = {};
    while (sounds < 4 && from <= rest.size()) {
        const size_t at = std::min(rest.find("SMSD", from), rest.size());
        const std::vector<uint8_t> bytes(rest.begin() + static_cast<long>(from),
                                         rest.begin() + static_cast<long>(at));
        checkDecoded(bytes);
        readable[sounds] = bytes.size() >= 8;
        ++sounds;
        file->resources["SMSD"][sounds] =
            std::make_shared<Resource>("SMSD", sounds, std::nullopt, bytes);
        from = at + 4;
    }

    // A fresh mixer for every input: its state is small, and a sound left playing must not
    // carry into the next input.
    SoundKit kit;
    kit.resources = resources;
    kit.sndInit();
    const bool supported = mode == 0 || mode == 1 || mode == 2 || mode == 4;
    if ((kit.sndMode(mode) == SoundKit::noErr) != supported) abort();
    if (kit.sndPlay(sounds + 1) != SoundKit::resNotFound) abort();

    std::vector<float> buffer(kChunk + 2 * kGuard, kSentinel);
    for (int64_t chunk = 0; chunk < kChunks; ++chunk) {
        // A sound too short for its header is no sound at all.
        if (chunk < sounds &&
            kit.sndPlay(chunk + 1) != (readable[chunk] ? SoundKit::noErr : SoundKit::resNotFound))
            abort();
        checkChannels(kit);
        std::fill(buffer.begin(), buffer.end(), kSentinel);
        kit.render(buffer.data() + kGuard, kChunk, rate, gain);
        for (size_t i = 0; i < buffer.size(); ++i) {
            const bool inside = i >= kGuard && i < kGuard + kChunk;
            if (!inside && std::memcmp(&buffer[i], &kSentinel, sizeof(float)) != 0) abort();
            if (inside && !(std::fabs(buffer[i]) <= gain)) abort();
        }
        checkChannels(kit);
        if (chunk >= sounds && !kit.busy()) break;
    }
    return 0;
}
