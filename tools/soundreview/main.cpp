// soundreview: writes every sound of the game as a player hears it into a folder, for review.
//   soundreview FOLDER
// For each sound, <key>.wav (44.1 kHz, 16-bit) and <key>.png (its spectrogram); then
// loudness.txt, the loudness table, which is also printed, and index.html, which shows it all.
// The build's `sound-review` target runs it with <build>/sound-review. Exits with status 1 when
// a file could not be written and 2 on bad arguments.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Resources/ResourceManager.h"
#include "ReviewPage.h"
#include "SoundPlayback.h"
#include "Spectrogram.h"
#include "WavFile.h"

namespace {

// The time the spectrograms span, so that every one has the same scale: the longest sound
// lasts 1.75 s.
constexpr double kSpectrogramSeconds = 2.0;

std::optional<std::string> writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return "cannot write " + path.string();
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: soundreview FOLDER\n");
        return argc != 2 ? 2 : 0;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "soundreview: cannot create %s: %s\n", folder.c_str(),
                     failure.message().c_str());
        return 1;
    }

    auto resources = std::make_shared<ResourceManager>();
    const SoundPlayback playback(resources);
    std::vector<std::string> errors;
    std::vector<ReviewPage::Row> rows;
    constexpr double rate = SoundPlayback::outputRate;
    for (const PlayedSound& sound : playback.all()) {
        std::vector<uint8_t> sond;
        if (!sound.sampled) sond = resources->get("SOND", sound.id)->data;
        rows.push_back(ReviewPage::measure(sound, sond));
        const std::string key = sound.key();
        if (auto e =
                WavFile::write(sound.samples, static_cast<int64_t>(rate), folder / (key + ".wav")))
            errors.push_back(*e);
        if (auto e = Spectrogram::write(sound.samples, rate, kSpectrogramSeconds,
                                        folder / (key + ".png")))
            errors.push_back(*e);
    }
    const std::string table = ReviewPage::table(rows);
    if (auto e = writeText(folder / "loudness.txt", table)) errors.push_back(*e);
    if (auto e = writeText(folder / "index.html", ReviewPage::html(rows))) errors.push_back(*e);
    std::fputs(table.c_str(), stdout);
    for (const std::string& error : errors)
        std::fprintf(stderr, "soundreview: %s\n", error.c_str());
    return errors.empty() ? 0 : 1;
}
