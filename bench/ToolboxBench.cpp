// The Toolbox's random generator: the game draws from it many times a frame, and every nasty's
// choices go through it. Goal: at or under 5 ns a call.

#include <benchmark/benchmark.h>

#include "Toolbox/MacHost.h"
#include "Toolbox/Toolbox.h"

namespace {

// A host that does nothing: random() never reaches it.
class QuietHost : public MacHost {
public:
    double now() override { return 0; }
    void idle() override {}
    void sleep(double) override {}
    std::optional<HostEvent> takeEvent() override { return std::nullopt; }
    void flushEvents() override {}
    std::pair<int64_t, int64_t> takeMouseMovement() override { return {0, 0}; }
    int64_t modifiers() override { return 0; }
    int64_t soundVolume() override { return 7; }
    void setSoundVolume(int64_t) override {}
    void saveResources(const std::vector<SavedResource>&) override {}
    void beep() override {}
    [[noreturn]] void quit() override { std::abort(); }
};

void BM_Random(benchmark::State& state) {
    auto toolbox = Toolbox::create(std::make_shared<QuietHost>(), true);
    for (auto _ : state) benchmark::DoNotOptimize(toolbox->random());
}
BENCHMARK(BM_Random);

}  // namespace
