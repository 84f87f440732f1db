// A settings change as the game thread makes it (a volume key): how long the caller waits. The
// write itself, with its two flushes to the disk, happens on the settings' writer thread; the
// atomic write alone is timed beside it, as the wait a change would cost on the caller's thread.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "AtomicFile.h"
#include "Settings.h"

namespace {

// A fresh folder for one benchmark, removed afterwards.
struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorlan-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void BM_SettingsChange(benchmark::State& state) {
    Folder folder;
    Settings settings(folder.path / "settings.json");
    int64_t volume = 0;
    for (auto _ : state) settings.setInteger(Settings::speakerVolumeKey, ++volume % 8);
    settings.flush();
}
BENCHMARK(BM_SettingsChange);

void BM_AtomicWriteOfTheSettings(benchmark::State& state) {
    Folder folder;
    const std::string text = "{\n  \"SpeakerVolume\": 3,\n  \"Zoom\": 2\n}\n";
    for (auto _ : state) benchmark::DoNotOptimize(AtomicFile::write(folder.path / "s.json", text));
}
BENCHMARK(BM_AtomicWriteOfTheSettings);

}  // namespace
