#pragma once
// RunMode: which of the program's four modes the command line asks for, with the operands that
// mode receives. The entry calls chooseRunMode and hands the operands, unchecked, to the mode;
// checking them is the mode's own work.

#include <cstdint>
#include <string>
#include <vector>

struct RunMode {
    enum class Kind { desktop, snapshot, bot, lockstep };

    Kind kind = Kind::desktop;
    // snapshot: the output directory, colour (false with --bw) and image scale (2 with --2x).
    std::string directory;
    bool color = true;
    int64_t scale = 1;
    // bot: the JSON options file; lockstep: the script file. Both write to `out`.
    std::string options;
    std::string script;
    std::string out;

    bool operator==(const RunMode&) const = default;
};

// Chooses the mode from the full argument vector (the program path at index 0). An option is
// the first element exactly equal to "--snapshot", "--bot" or "--lockstep"; its operands are
// the elements right after it, whatever they look like. Snapshot wins over bot, bot over
// lockstep; an option short of operands is passed over, and with none left the desktop
// application runs. "--bw" and "--2x" count anywhere in the list, but only for a snapshot.
// Nothing is ever rejected.
RunMode chooseRunMode(const std::vector<std::string>& argv);
