// The entry: reads the command line and hands the whole run to one mode. The headless modes
// (snapshot, bot, script replay) return their exit status here; the desktop application ends
// the process itself when the user quits. The entry itself builds nothing and prints nothing.

#include <cstdio>
#include <string>
#include <vector>

#include "Headless/Lockstep.h"
#include "Headless/RunMode.h"
#include "Headless/Snapshot.h"
#if VORLAN_DESKTOP
#include "AppDelegate.h"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const RunMode mode = chooseRunMode(args);
    switch (mode.kind) {
        case RunMode::Kind::lockstep: return Lockstep::run(mode.script, mode.out);
        case RunMode::Kind::snapshot: return Snapshot::run(mode.directory, mode.color, mode.scale);
        case RunMode::Kind::bot: return Lockstep::bot(mode.options, mode.out);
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
