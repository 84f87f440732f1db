#pragma once
// The headless modes that run the game under a lockstep clock: the script replay, which writes
// the game's whole state at every tick, and (with the bot) the automatic player. Both read a
// JSON object of options, run the game on the scripted host's thread, and return the process's
// exit status to the entry once the game thread has ended.
//
// Bad input (an unreadable file, text that is not a JSON object, an "events" entry that is not
// an object, a "K" below 1, an output that cannot be written) is reported on stderr as
// "vorlan: <path>: <reason>" with exit status 2, and no output is written. A key the script's
// format does not have, or a known key holding a value of the wrong type, is no error: it is
// reported the same way as a warning, one line per key (LockstepScript::warnings), and the run
// goes on with the key's default.

#include <string>

namespace Lockstep {

// The script replay: runs the game on the script's clock and input and writes one line per
// announced tick to `out`: {"calls":…,"state":{…},"tick":…} with sorted keys. Returns 0 once
// the tick limit is passed (or the game quits), 2 after a reported error.
int run(const std::string& script, const std::string& out);

// The bot mode: plays a game with the Bot on the options' clock ("K", "ticks", "color", "now"
// as in a script; "twoPlayer" and "turbo", Booleans, default false; any "events" are dropped).
// When the tick limit is passed it writes the options back to `out` with "events" holding
// every event the bot scheduled (a script the replay plays back to the same game), prints
// "N events; wave W reached; score S" and returns 0. `out` is checked before the game starts
// but only replaced at the end; a game that quits by itself first writes nothing. Returns 2
// after a reported error.
int bot(const std::string& options, const std::string& out);

}  // namespace Lockstep
