#include "Headless/Snapshot.h"

#include <cassert>
#include <string>
#include <system_error>

#include "Game/Game.h"
#include "Headless/PNG.h"
#include "Toolbox/HostEvent.h"
#include "Toolbox/Toolbox.h"

std::vector<ScriptHost::TimedStep> Snapshot::script() {
    using S = ScriptHost;
    std::vector<S::TimedStep> steps;
    for (int64_t n = 1; n <= 6; ++n) {
        steps.push_back(
            {2.0 * static_cast<double>(n), S::Look{"instructions-" + std::to_string(n)}});
        steps.push_back({2.0 * static_cast<double>(n) + 0.1, S::Click{}});
    }
    // The fixed scenes, timed from the end of the instruction pages.
    const double t = 14.0;
    const std::vector<S::TimedStep> fixed = {
        {t + 1.0, S::Look{"title"}},
        {t + 1.1, S::Click{}},
        {t + 3.0, S::Look{"wave-1"}},
        {t + 3.2, S::Move{30, 12}},
        {t + 5.0, S::Look{"wave-1-moving"}},
        {t + 5.1, S::Click{}},
        {t + 5.3, S::Look{"wave-1-shot"}},
        {t + 8.0, S::Key{CharCode::space, 0}},  // smart bomb
        {t + 8.05, S::Look{"smart-bomb"}},
        {t + 10.0, S::Look{"wave-1-later"}},
        {t + 10.1, S::Key{'a', Toolbox::cmdKey}},  // command-A: abandon the game
        {t + 13.0, S::Look{"after-game"}},
        {t + 13.1, S::Key{'d', 0}},  // d: the demo
        {t + 20.0, S::Look{"demo"}},
        {t + 30.0, S::Look{"demo-later"}},
        {t + 31.0, S::Stop{}},
    };
    steps.insert(steps.end(), fixed.begin(), fixed.end());
    return steps;
}

int64_t Snapshot::take(const std::filesystem::path& dir, bool color, int64_t scale, std::FILE* out,
                       std::FILE* err) {
    assert((scale == 1 || scale == 2) && "Snapshot::take: the scale must be 1 or 2");
    // A folder that cannot be made shows up as a failed write of every scene, which says more
    // than one message here would.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);

    auto host = std::make_shared<ScriptHost>(script());
    auto toolbox = Toolbox::create(host, color);
    auto game = std::make_shared<Game>(toolbox);

    int64_t failures = 0;
    // Plain pointers: the host must not own what owns it (the toolbox holds the host).
    ScriptHost* h = host.get();
    Screen* screen = toolbox->screen.get();
    host->onLook = [&, h, screen](const std::string& name) {
        const std::filesystem::path file = dir / (name + ".png");
        if (auto error = PNG::write(*screen, file, scale)) {
            // The writer says "cannot write <file>: <reason>"; the reason is what is reported.
            const std::string prefix = "cannot write " + file.string() + ": ";
            const std::string reason =
                error->starts_with(prefix) ? error->substr(prefix.size()) : *error;
            std::fprintf(err, "vorlan: %s: %s\n", file.c_str(), reason.c_str());
            ++failures;
        }
        std::fprintf(out, "%6.2f  %s.png\n", h->clock, name.c_str());
    };
    host->run([game] { game->run(); });
    host->onLook = nullptr;
    std::fflush(out);
    std::fflush(err);
    return failures;
}

int Snapshot::run(const std::filesystem::path& dir, bool color, int64_t scale) {
    const int64_t failures = take(dir, color, scale, stdout, stderr);
    return failures == 0 ? 0 : 1;
}
