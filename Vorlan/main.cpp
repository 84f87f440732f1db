// The entry: reads the command line and hands the whole run to one mode. The headless modes
// (snapshot, bot, script replay) end the process themselves; the desktop application returns
// when the user quits. The entry itself builds nothing and prints nothing.

#include <cstdio>
#include <string>
#include <vector>

#include "Lockstep/Lockstep.h"
#include "RunMode.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const RunMode mode = chooseRunMode(args);
    switch (mode.kind) {
    case RunMode::Kind::lockstep:
        Lockstep::run(mode.script, mode.out);
    case RunMode::Kind::snapshot:
    case RunMode::Kind::bot:
    case RunMode::Kind::desktop:
        std::fprintf(stderr, "vorlan: this mode is not built yet\n");
        return 1;
    }
    return 0;
}
