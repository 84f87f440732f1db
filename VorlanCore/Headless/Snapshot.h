#pragma once
// Snapshot: the mode that takes the reference pictures of the game. It runs the real game on the
// scripted host through a fixed script of clicks, mouse moves and keys, and at fifteen named
// moments writes the screen as "<name>.png" into a folder: the six instruction pages, the
// title, the first wave (still, moving, firing, smart bomb, later), the screen after the game
// is abandoned, and the demo (early and later).
//
// Times are the scripted host's script time, which moves only as the game idles, sleeps and
// polls, so the same scenes come out on every machine.
//
// For every scene one line goes to standard output, "%6.2f  <name>.png" with the script time;
// a scene that could not be written is also reported on standard error as
// "vorlan: <file>: <reason>", and the run then ends with status 1 (0 when every scene was
// written).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Headless/ScriptHost.h"

struct Snapshot {
    // The script: for n = 1...6 a look at "instructions-n" at 2n s and a click 0.1 s later,
    // then the fixed scenes from 15 s to the stop step at 45 s.
    static std::vector<ScriptHost::TimedStep> script();

    // Plays the script once, headless, writing each scene into `dir` (created first with its
    // parents) in colour or black and white at `scale` (1 or 2). Scene lines go to `out` and
    // failed writes to `err`. Returns the number of scenes that could not be written.
    static int64_t take(const std::filesystem::path& dir, bool color, int64_t scale, std::FILE* out,
                        std::FILE* err);

    // The snapshot mode: take() on standard output and error. Returns the exit status: 0, or 1
    // when a scene could not be written.
    static int run(const std::filesystem::path& dir, bool color, int64_t scale);
};
