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
    return i >= 0 && i + count < static_cast<int64_t>(argv.size());
}

}  // namespace

RunMode chooseRunMode(const std::vector<std::string>& argv) {
    RunMode mode;
    if (int64_t i = find(argv, "--snapshot"); hasOperands(argv, i, 1)) {
        mode.kind = RunMode::Kind::snapshot;
        mode.directory = argv[i + 1];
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
    return mode;
}
