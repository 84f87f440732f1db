// The command-line search: which mode runs, with which operands, including every way an option
// can be passed over; and --help and --version as the program answers them.

#include <gtest/gtest.h>

#include "Headless/RunMode.h"
#include "VorlanProgram.h"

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

RunMode asking(RunMode::Kind kind) {
    RunMode mode;
    mode.kind = kind;
    return mode;
}

RunMode lockstep(std::string script, std::string out) {
    RunMode mode;
    mode.kind = RunMode::Kind::lockstep;
    mode.script = std::move(script);
    mode.out = std::move(out);
    return mode;
}

RunMode watch(std::string script) {
    RunMode mode;
    mode.kind = RunMode::Kind::watch;
    mode.script = std::move(script);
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
        // --help, then --version, win anywhere, even where a mode would take them as operands.
        {{"vorlan", "--help"}, asking(RunMode::Kind::help)},
        {{"vorlan", "--version"}, asking(RunMode::Kind::version)},
        {{"vorlan", "--version", "--help"}, asking(RunMode::Kind::help)},
        {{"vorlan", "--snapshot", "--help"}, asking(RunMode::Kind::help)},
        {{"vorlan", "--lockstep", "s", "--version"}, asking(RunMode::Kind::version)},
        {{"vorlan", "--bot", "o", "p", "--version"}, asking(RunMode::Kind::version)},
        // Anything not exactly either is an unknown argument, and unknown arguments are ignored.
        {{"vorlan", "-h"}, desktop()},
        {{"vorlan", "-V", "--bot", "o", "p"}, bot("o", "p")},
        {{"vorlan", "--help=all"}, desktop()},
        {{"vorlan", "--Version"}, desktop()},
        {{"vorlan", "--versions", "--snapshot", "d"}, snapshot("d", true, 1)},
        // --watch takes one script and comes after every headless mode.
        {{"vorlan", "--watch", "game.json"}, watch("game.json")},
        {{"vorlan", "--watch"}, desktop()},
        {{"vorlan", "--watch", "--bw"}, watch("--bw")},
        {{"vorlan", "--watch", "w", "--lockstep", "s", "o"}, lockstep("s", "o")},
        {{"vorlan", "--watch", "w", "--snapshot", "d"}, snapshot("d", true, 1)},
        {{"vorlan", "--lockstep", "s", "--watch", "w"}, lockstep("s", "--watch")},
        {{"vorlan", "--watch", "w", "--help"}, asking(RunMode::Kind::help)},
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

TEST(RunMode, UsageNamesEveryOptionAndFitsATerminal) {
    const std::string usage = RunMode::usage();
    for (const char* option :
         {"--snapshot", "--bw", "--2x", "--bot", "--lockstep", "--watch", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    ASSERT_FALSE(usage.empty());
    EXPECT_EQ(usage.back(), '\n');
    size_t start = 0;
    for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

TEST(RunMode, TheProgramAnswersHelpAndVersionOnStandardOutput) {
    const std::string version = std::string("vorlan ") + VORLAN_VERSION + "\n";
    const std::string shots = testDir() + "shots";
    struct Case {
        std::string args;
        std::string out;
    };
    const Case cases[] = {
        {"--help", RunMode::usage()},
        {"--version", version},
        {"--version --help", RunMode::usage()},
        // Asked with a mode, the text comes instead of the mode: no scene is written.
        {"--snapshot " + shots + " --version", version},
        {"--lockstep missing.json " + shots + " --help", RunMode::usage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Ran r = vorlan(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(std::filesystem::exists(shots));
}

TEST(RunMode, TheProgramReportsATextItCouldNotWrite) {
    // /dev/full refuses every write, as a full disk would.
    const std::string err = testDir() + "stderr-full.txt";
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const std::string command = std::string(VORLAN_EXE) + " " + option + " >/dev/full 2>" + err;
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 1);
        EXPECT_EQ(readFile(err), "vorlan: cannot write to standard output\n");
    }
}
