#pragma once
// RunMode: which of the program's four modes the command line asks for, with the operands that
// mode receives, or whether it asks only for the usage or the version. The entry calls
// chooseRunMode and hands the operands, unchecked, to the mode; checking them is the mode's own
// work.

#include <cstdint>
#include <string>
#include <vector>

struct RunMode {
    // help and version print their text on standard output and end with status 0.
    enum class Kind { desktop, snapshot, bot, lockstep, watch, help, version };

    Kind kind = Kind::desktop;
    // snapshot: the output directory, colour (false with --bw) and image scale (2 with --2x).
    std::string directory;
    bool color = true;
    int64_t scale = 1;
    // bot: the JSON options file; lockstep and watch: the script file. The first two write to
    // `out`; watch plays the script in the window.
    std::string options;
    std::string script;
    std::string out;

    bool operator==(const RunMode&) const = default;

    // The text `vorlan --help` prints: the synopsis of every option, the order in which the
    // modes win, and the exit statuses. Lines fit 80 columns; the text ends with a newline.
    static std::string usage();
};

// Chooses the mode from the full argument vector (the program path at index 0). An element
// exactly equal to "--help", or else to "--version", anywhere in the list (even where a mode
// would take it as an operand) asks for that text and no mode runs. Otherwise an option is
// the first element exactly equal to "--snapshot", "--bot", "--lockstep" or "--watch"; its
// operands are the elements right after it, whatever they look like. Snapshot wins over bot,
// bot over lockstep, lockstep over watch; an option short of operands is passed over, and with
// none left the desktop application runs. "--bw" and "--2x" count anywhere in the list, but only
// for a snapshot. Nothing is ever rejected: arguments the search does not know are ignored, since
// launchers and scripts may pass them.
RunMode chooseRunMode(const std::vector<std::string>& argv);
