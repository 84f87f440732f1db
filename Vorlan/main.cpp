// The entry: reads the command line and hands the whole run to one mode. The headless modes
// (snapshot, bot, script replay) return their exit status here; the desktop application ends
// the process itself when the user quits. The entry itself builds nothing and prints nothing
// but the usage (--help) and the version (--version).

#include <cstdio>
#include <string>
#include <vector>

#include "Headless/Lockstep.h"
#include "Headless/RunMode.h"
#include "Headless/Snapshot.h"
#include "Resources/VersionResource.h"
#if VORLAN_DESKTOP
#include "AppDelegate.h"
#endif

namespace {

// Writes `text` on standard output. Returns 0, or 1 with a message on standard error when it
// could not be written (a closed pipe, a full disk), so a caller never takes a lost text for
// one that arrived.
int print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "vorlan: cannot write to standard output\n");
    return 1;
}

// The version line of --version, "vorlan 1.0", from the program's version resource.
int printVersion() {
    const auto vers = VersionResource::application();
    if (!vers) {
        std::fprintf(stderr, "vorlan: %s\n", vers.error().c_str());
        return 1;
    }
    return print("vorlan " + vers.value().shortVersion + "\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const RunMode mode = chooseRunMode(args);
    switch (mode.kind) {
        case RunMode::Kind::help: return print(RunMode::usage());
        case RunMode::Kind::version: return printVersion();
        case RunMode::Kind::lockstep: return Lockstep::run(mode.script, mode.out);
        case RunMode::Kind::snapshot: return Snapshot::run(mode.directory, mode.color, mode.scale);
        case RunMode::Kind::bot: return Lockstep::bot(mode.options, mode.out);
        case RunMode::Kind::watch:
#if VORLAN_DESKTOP
            AppDelegate::watch(args, mode.script);
#else
            std::fprintf(stderr,
                         "vorlan: this build has no desktop application (configure with "
                         "VORLAN_DESKTOP=ON)\n");
            return 1;
#endif
        case RunMode::Kind::desktop:
#if VORLAN_DESKTOP
            AppDelegate::main(args);
#else
            std::fprintf(stderr,
                         "vorlan: this build has no desktop application (configure with "
                         "VORLAN_DESKTOP=ON)\n");
            return 1;
#endif
    }
    return 0;
}
