// The sampled-sound mixer.
//   parseSound, load     decoding "SMSD" resources, with the cache
//   driver calls         sndInit, sndMode, sndPlay, sndStopAll, sndQuit, busy
//   findChannel          which channel a new sound takes
//   mixFrame, render     mixing one frame; resampling frames to the output rate

#include "Sound/SoundKit.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "Bytes.h"
#include "Resources/ResourceManager.h"
#include "Truncate.h"

namespace {
constexpr uint8_t silence = 128;
constexpr size_t headerLength = 8;
}  // namespace

SoundKit::SoundKit() { frame.fill(silence); }

// ---- Decoding ----

Result<SoundKit::Sound> SoundKit::parseSound(const std::vector<uint8_t>& data) {
    if (data.size() < headerLength)
        return Result<Sound>::failure("sound shorter than its 8-byte header");
    Sound sound;
    sound.priority = bigS16(data, 0);
    sound.loops = bigS16(data, 2);
    sound.samples.assign(data.begin() + headerLength, data.end());
    // The mixer works on whole frames, so a short last frame is filled out with silence.
    const size_t remainder = sound.samples.size() % frameLength;
    if (remainder != 0)
        sound.samples.resize(sound.samples.size() + (frameLength - remainder), silence);
    return sound;
}

std::shared_ptr<const SoundKit::Sound> SoundKit::load(int64_t id) {
    if (auto it = cache.find(id); it != cache.end()) return it->second;
    if (!resources) return nullptr;
    const std::shared_ptr<Resource> resource = resources->get("SMSD", id);
    if (!resource) return nullptr;
    Result<Sound> parsed = parseSound(resource->data);
    if (!parsed) return nullptr;
    auto sound = std::make_shared<const Sound>(std::move(parsed).value());
    cache.emplace(id, sound);
    return sound;
}

// ---- Driver calls ----

void SoundKit::sndInit() {
    std::lock_guard<std::mutex> guard(lock);
    for (Channel& channel : channels) channel.sound = nullptr;
    numChannels = 0;
    enabled = true;
    installed = true;
    frame.fill(silence);
}

int64_t SoundKit::sndMode(int64_t n) {
    if (n != 0 && n != 1 && n != 2 && n != 4) return unsupportedMode;
    std::lock_guard<std::mutex> guard(lock);
    if (n == 0) frame.fill(silence);
    for (int64_t index = n; index < static_cast<int64_t>(channels.size()); ++index)
        channels[static_cast<size_t>(index)].sound = nullptr;
    numChannels = n;
    return noErr;
}

int64_t SoundKit::sndPlay(int64_t id) {
    const std::shared_ptr<const Sound> sound = load(id);
    if (!sound) return resNotFound;
    const int64_t frames = static_cast<int64_t>(sound->samples.size()) / frameLength;
    // A sound without samples is over before it starts; it takes no channel.
    if (frames == 0) return noErr;

    std::lock_guard<std::mutex> guard(lock);
    const int64_t index = findChannel(sound->priority);
    if (index < 0) return noErr;
    Channel& channel = channels[static_cast<size_t>(index)];
    channel.sound = sound;
    channel.cur = 0;
    channel.frames = frames;
    channel.left = frames;
    channel.priority = sound->priority;
    channel.loops = sound->loops;
    channel.id = id;
    return noErr;
}

void SoundKit::sndStopAll() {
    std::lock_guard<std::mutex> guard(lock);
    for (Channel& channel : channels) channel.sound = nullptr;
}

void SoundKit::sndQuit() {
    std::lock_guard<std::mutex> guard(lock);
    installed = false;
}

bool SoundKit::busy() {
    std::lock_guard<std::mutex> guard(lock);
    return std::any_of(channels.begin(), channels.end(),
                       [](const Channel& channel) { return channel.sound != nullptr; });
}

int64_t SoundKit::channelsInUse() const {
    return std::clamp<int64_t>(numChannels, 0, static_cast<int64_t>(channels.size()));
}

// ---- Channel choice ----

// A free channel is taken at once, the highest-numbered first. Otherwise the least important
// busy channel is stolen, if it is no more important than the new sound. Among channels of that
// priority the one nearest its end goes: the smaller non-negative loop count, then, for equal
// counts, fewer frames left (single pass) or fewer frames in all (looping); an endless sound is
// never preferred over another of the same priority; remaining ties go to the lower index.
int64_t SoundKit::findChannel(int64_t priority) const {
    int64_t candidate = -1;
    int64_t threshold = priority;
    for (int64_t index = channelsInUse() - 1; index >= 0; --index) {
        const Channel& c = channels[static_cast<size_t>(index)];
        if (!c.sound) return index;
        if (c.priority > threshold) continue;
        if (c.priority < threshold || candidate < 0) {
            candidate = index;
            threshold = c.priority;
            continue;
        }
        const Channel& b = channels[static_cast<size_t>(candidate)];
        bool replace = c.loops >= 0 && b.loops >= c.loops;
        if (replace && b.loops == c.loops)
            replace = c.loops == 0 ? b.left >= c.left : b.frames >= c.frames;
        if (replace) candidate = index;
    }
    return candidate;
}

// ---- Mixing and output ----

void SoundKit::mixFrame() {
    const int64_t count = channelsInUse();
    if (!installed || count < 1) return;

    // Each channel is scaled down so that the sum of all of them fits in eight bits; silence on
    // every channel still sums to 128 (128; 64 + 64; 4 x 32).
    const int64_t shift = count == 1 ? 0 : count == 2 ? 1 : 2;
    const int64_t mask = count == 1 ? 255 : count == 2 ? 127 : 63;

    if (enabled) {
        std::array<int64_t, frameLength> sum{};
        for (int64_t index = 0; index < count; ++index) {
            const Channel& channel = channels[static_cast<size_t>(index)];
            const bool playable =
                channel.sound && channel.cur >= 0 &&
                channel.cur + frameLength <= static_cast<int64_t>(channel.sound->samples.size());
            assert((!channel.sound || playable) &&
                   "SoundKit::channels holds a position outside its sound");
            if (!playable) {
                const int64_t quiet = (silence >> shift) & mask;
                for (int64_t& value : sum) value += quiet;
                continue;
            }
            const uint8_t* samples = channel.sound->samples.data() + channel.cur;
            for (size_t s = 0; s < sum.size(); ++s) sum[s] += (int64_t{samples[s]} >> shift) & mask;
        }
        for (size_t s = 0; s < sum.size(); ++s) frame[s] = static_cast<uint8_t>(u8(sum[s]));
    }

    for (int64_t index = 0; index < count; ++index) {
        Channel& channel = channels[static_cast<size_t>(index)];
        if (!channel.sound) continue;
        channel.cur += frameLength;
        channel.left -= 1;
        if (channel.left > 0) continue;
        // The pass is over: an endless sound starts again; otherwise the loop count says
        // whether another pass follows (0 and 1 both mean the sound played once).
        if (channel.loops > 0) channel.loops -= 1;
        if (channel.loops == 0) {
            channel.sound = nullptr;
        } else {
            channel.left = channel.frames;
            channel.cur = 0;
        }
    }
}

void SoundKit::render(float* buffer, int64_t count, double sampleRate, float gain) {
    assert((count <= 0 || buffer != nullptr) && "SoundKit::render given no buffer for its samples");
    // Source samples per output sample. A rate that is not positive and finite, or so small
    // that the step overflows, would leave the read position stuck or the phase undefined.
    const double step = sourceRate / sampleRate;
    const bool usableRate = step > 0 && std::isfinite(step);
    assert(usableRate && "SoundKit::render needs a positive output rate");
    if (count <= 0) return;
    if (!usableRate) {
        std::fill(buffer, buffer + count, 0.0f);
        return;
    }

    std::lock_guard<std::mutex> guard(lock);
    // The byte's offset from silence times 1/128 times the gain, with the two factors joined;
    // 1/128 is a power of two, so the product is the same.
    const float scale = gain / 128.0f;
    for (int64_t i = 0; i < count; ++i) {
        if (framePos >= frameLength) {
            if (installed) {
                mixFrame();
            } else {
                frame.fill(silence);
            }
            framePos = 0;
        }
        buffer[i] =
            static_cast<float>(int64_t{frame[static_cast<size_t>(framePos)]} - silence) * scale;
        fraction += step;
        if (fraction >= 1 && fraction < 2) {
            framePos += 1;
            fraction -= 1;
        } else if (fraction >= 2) {
            // Several source samples passed (output rates below the source rate); at very low
            // rates whole frames are skipped.
            const double whole = std::floor(fraction);
            fraction -= whole;
            framePos = whole >= static_cast<double>(frameLength)
                           ? frameLength
                           : std::min(frameLength, framePos + static_cast<int64_t>(whole));
        }
    }
}
