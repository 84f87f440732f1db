#pragma once
// A started game set up for the nasty rules: black and white (so every shape is drawn with
// exclusive-or and a pixel diff shows what is on the field), the square-wave sound path with one
// hand-made tone sequence per sound id (the tone's period count is the id, so the last sound
// played can be read back from the synthesiser), no embedded shapes, and an empty wave.
// Random draws are checked against the generator worked by hand (HandRandom.h).

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/Screen.h"
#include "GameFixture.h"
#include "HandRandom.h"
#include "Resources/ResourceFile.h"
#include "Resources/ResourceManager.h"
#include "Sound/SquareWaveSynth.h"

namespace nasty {

class NastyTest : public testing::Test {
protected:
    GameRun run{false};
    GameRules& g = run.game->rules();

    void SetUp() override {
        run.startUp();
        g.gSampled = false;
        auto sounds = std::make_shared<ResourceFile>();
        for (int64_t id = 1; id <= 25; ++id)
            sounds->resources["SOND"][id] = std::make_shared<Resource>(
                "SOND", id, std::nullopt,
                std::vector<uint8_t>{0xFF, 0xFF, 0, uint8_t(id), 0, 0xFF, 0, 1});
        g.tb->resources->files.push_back(sounds);
        for (auto& s : g.gShapes) s = nullptr;
        g.gWaveRec = WaveRec{};
        g.gWaveRec.maxNasties = 30;
        g.gWaveRec.maxBullets = 50;
        g.resetObjects();
        // No extra life (and its sound) while these tests score.
        g.gNextLife = 1'000'000'000;
        g.gLives = 3;
        g.setGamePort();
        soundsBefore = generation();
    }

    int64_t generation() {
        std::lock_guard<std::mutex> hold(g.tb->synth->lock);
        return g.tb->synth->generation;
    }
    // Sounds started since the fixture was set up or since the last call.
    int64_t soundsPlayed() {
        const int64_t now = generation();
        const int64_t n = now - soundsBefore;
        soundsBefore = now;
        return n;
    }
    // The id of the last sound started on the synthesiser (0 for none).
    int64_t lastSound() {
        std::lock_guard<std::mutex> hold(g.tb->synth->lock);
        return g.tb->synth->tones.empty() ? 0 : g.tb->synth->tones.front().count;
    }

    int64_t liveNasties(int64_t kind = -1) const {
        int64_t n = 0;
        for (int64_t i = 1; i < GameState::kNasties; ++i)
            if (g.gNasties[i].r.top != -2 && (kind < 0 || g.gNasties[i].kind == kind)) ++n;
        return n;
    }

    // A live nasty of a kind in slot i with box (top, left, top + size, left + size).
    NastyRec& place(int64_t i, int64_t kind, int64_t top, int64_t left, int64_t size = 16) {
        NastyRec& n = g.gNasties[i];
        n = NastyRec{};
        n.kind = kind;
        n.frame = 1;
        n.r = tlbr(top, left, top + size, left + size);
        return n;
    }

    // The screen below the score bar: the play field, where the nasties draw.
    std::vector<uint8_t> pixels() {
        std::lock_guard<std::mutex> hold(g.tb->screen->lock);
        const auto& all = g.tb->screen->pixels;
        return std::vector<uint8_t>(all.begin() + 21 * Screen::width, all.end());
    }
    static int64_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int64_t n = 0;
        for (size_t k = 0; k < a.size(); ++k) n += a[k] != b[k];
        return n;
    }

    int64_t soundsBefore = 0;
};

}  // namespace nasty
