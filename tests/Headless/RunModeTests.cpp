// The command-line search: which mode runs, with which operands, including every way an option
// can be passed over.

#include <gtest/gtest.h>

#include "Headless/RunMode.h"

namespace {

RunMode desktop() { return RunMode{}; }

RunMode snapshot(std::string directory, bool color, int64_t scale) {
    RunMode mode;
    mode.kind = RunMode::Kind::snapshot;
    mode.directory = std::move(directory);
    mode.color = color;
    mode.scale = scale;
    return mode;
}

RunMode bot(std::string options, std::string out) {
    RunMode mode;
    mode.kind = RunMode::Kind::bot;
    mode.options = std::move(options);
    mode.out = std::move(out);
    return mode;
}

RunMode lockstep(std::string script, std::string out) {
    RunMode mode;
    mode.kind = RunMode::Kind::lockstep;
    mode.script = std::move(script);
    mode.out = std::move(out);
    return mode;
}

struct Case {
    std::vector<std::string> argv;
    RunMode expected;
};

TEST(RunMode, ChoosesModeAndOperands) {
    const Case cases[] = {
        {{}, desktop()},
        {{"vorlan"}, desktop()},
        {{"vorlan", "--snapshot", "shots"}, snapshot("shots", true, 1)},
        {{"vorlan", "--snapshot"}, desktop()},
        // Flags anywhere in the list count for a snapshot, before or after it.
        {{"vorlan", "--bw", "--snapshot", "shots"}, snapshot("shots", false, 1)},
        {{"vorlan", "--snapshot", "shots", "--2x", "--bw"}, snapshot("shots", false, 2)},
        // An operand is taken as it stands, even when it looks like an option.
        {{"vorlan", "--snapshot", "--bw"}, snapshot("--bw", false, 1)},
        // Snapshot wins over the later modes; bot over lockstep.
        {{"vorlan", "--snapshot", "d", "--lockstep", "s.json", "o.jsonl"}, snapshot("d", true, 1)},
        {{"vorlan", "--lockstep", "s", "o", "--bot", "b", "p"}, bot("b", "p")},
        {{"vorlan", "--bot", "opts.json", "out.json"}, bot("opts.json", "out.json")},
        {{"vorlan", "--bot", "opts.json"}, desktop()},
        {{"vorlan", "--bot", "--lockstep", "x"}, bot("--lockstep", "x")},
        // A snapshot without its directory falls through to the next mode named.
        {{"vorlan", "--bot", "o", "p", "--snapshot"}, bot("o", "p")},
        {{"vorlan", "--lockstep", "s.json", "o.jsonl"}, lockstep("s.json", "o.jsonl")},
        {{"vorlan", "--lockstep", "s.json"}, desktop()},
        {{"vorlan", "--bot", "o", "--lockstep", "s", "out"}, bot("o", "--lockstep")},
        {{"vorlan", "--lockstep", "s", "out", "--bot", "o"}, lockstep("s", "out")},
        // The flags alone, or with another mode, change nothing.
        {{"vorlan", "--2x"}, desktop()},
        {{"vorlan", "--bw", "--lockstep", "s", "o"}, lockstep("s", "o")},
        // Only whole, exact, case-sensitive matches are options.
        {{"vorlan", "--snapshot=shots"}, desktop()},
        {{"vorlan", "--snap", "shots"}, desktop()},
        {{"vorlan", "--Snapshot", "shots"}, desktop()},
        {{"vorlan", "--snapshot", "shots", "--BW"}, snapshot("shots", true, 1)},
        // The search starts at index 0, the program path.
        {{"--lockstep", "s", "o"}, lockstep("s", "o")},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& arg : c.argv) line += arg + " ";
        SCOPED_TRACE(line);
        RunMode got = chooseRunMode(c.argv);
        EXPECT_EQ(int(got.kind), int(c.expected.kind));
        EXPECT_TRUE(got == c.expected);
    }
}

}  // namespace
