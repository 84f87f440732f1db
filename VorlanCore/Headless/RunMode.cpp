/*
 * Turns the argument vector into a RunMode and holds the usage text. chooseRunMode checks the
 * options in a fixed order of priority and returns at the first one that applies. Each option is
 * looked up only at its first exact match, and its operands are the elements right after that
 * match, whatever they are.
 */
#include "Headless/RunMode.h"

#include <algorithm>

namespace {

// The index of the first element equal to `option`, or -1.
int64_t find(const std::vector<std::string>& argv, const char* option) {
    auto found = std::find(argv.begin(), argv.end(), option);
    return found == argv.end() ? -1 : found - argv.begin();
}

// Whether `count` operands follow index i.
bool hasOperands(const std::vector<std::string>& argv, int64_t i, int64_t count) {
    // Index i + count must exist. For {vorlan, --bot, a}, i = 1 and 1 + 2 < 3 fails, so --bot is
    // passed over. An absent option (i = -1) fails too.
    return i >= 0 && i + count < static_cast<int64_t>(argv.size());
}

}  // namespace

RunMode chooseRunMode(const std::vector<std::string>& argv) {
    RunMode mode;
    // The requests for text come first, so that they never start a game or write a file.
    if (find(argv, "--help") >= 0) {
        mode.kind = RunMode::Kind::help;
        return mode;
    }
    if (find(argv, "--version") >= 0) {
        mode.kind = RunMode::Kind::version;
        return mode;
    }
    // Only the first --snapshot is tried. In {vorlan, --snapshot, --watch, w} it takes "--watch"
    // as its directory, and the watch request is never seen.
    if (int64_t i = find(argv, "--snapshot"); hasOperands(argv, i, 1)) {
        mode.kind = RunMode::Kind::snapshot;
        mode.directory = argv[i + 1];
        // --bw and --2x are searched over the whole vector, so they may come before --snapshot or
        // sit where another option expects an operand.
        mode.color = find(argv, "--bw") < 0;
        mode.scale = find(argv, "--2x") < 0 ? 1 : 2;
        return mode;
    }
    if (int64_t i = find(argv, "--bot"); hasOperands(argv, i, 2)) {
        mode.kind = RunMode::Kind::bot;
        mode.options = argv[i + 1];
        mode.out = argv[i + 2];
        return mode;
    }
    if (int64_t i = find(argv, "--lockstep"); hasOperands(argv, i, 2)) {
        mode.kind = RunMode::Kind::lockstep;
        mode.script = argv[i + 1];
        mode.out = argv[i + 2];
        return mode;
    }
    if (int64_t i = find(argv, "--watch"); hasOperands(argv, i, 1)) {
        mode.kind = RunMode::Kind::watch;
        mode.script = argv[i + 1];
        return mode;
    }
    // No option had enough operands, so the default desktop mode is returned with every other
    // field at its default.
    return mode;
}

// The order of priority stated here must match the order of the checks in chooseRunMode.
std::string RunMode::usage() {
    return "Usage: vorlan [--snapshot DIR [--bw] [--2x] | --bot OPTIONS OUT |\n"
           "              --lockstep SCRIPT OUT | --watch SCRIPT | --help | --version]\n"
           "An arcade game for one or two players. With no option it opens in a window;\n"
           "--watch plays a recorded game in the window; the other options run it without\n"
           "one.\n"
           "\n"
           "  --snapshot DIR       play a fixed script and write its scenes into DIR as\n"
           "                       PNG files\n"
           "      --bw             with --snapshot: in black and white\n"
           "      --2x             with --snapshot: at double size\n"
           "  --bot OPTIONS OUT    let the built-in bot play with the JSON OPTIONS; write\n"
           "                       what it did to OUT as a script\n"
           "  --lockstep SCRIPT OUT\n"
           "                       replay the JSON SCRIPT; write the game's state at every\n"
           "                       tick to OUT, one JSON line a tick\n"
           "  --watch SCRIPT       play the JSON SCRIPT (a --bot OUT, say) in the window at\n"
           "                       the game's speed, with sound; Space pauses; it quits at\n"
           "                       the script's end\n"
           "  --help               print this text and exit\n"
           "  --version            print the version and exit\n"
           "\n"
           "--help, then --version, win over everything else; then --snapshot, --bot,\n"
           "--lockstep and --watch, in that order. An option without its operands is\n"
           "passed over, and any other argument is ignored.\n"
           "\n"
           "Exit status: 0 when all went well; 1 when a scene could not be written or the\n"
           "window could not open; 2 when the input or output of --bot, --lockstep or\n"
           "--watch is bad (the reason goes to standard error).\n"
           "\n"
           "The controls, the settings and the files the game keeps: man 6 vorlan.\n";
}
