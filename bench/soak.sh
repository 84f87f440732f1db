#!/usr/bin/env bash
# A long soak: the bot plays 1,000,000 ticks (about 4.6 hours of game time) and the replay plays
# its script back; then a 20,000-tick bot run under valgrind looks for leaks. Goals: the replay
# ends on the bot's score; peak memory when the replay passes tick 100,000 and at its end differ
# by less than 1 MB, as do the peaks of a 100,000-tick and the 1,000,000-tick bot run; valgrind
# finds no leak. Takes several minutes; not part of CI.
#   bench/soak.sh [path/to/vorlan]      TICKS=n and LEAK_TICKS=n change the two lengths
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_setup "$@"
ticks=${TICKS:-1000000}
early=100000
leakTicks=${LEAK_TICKS:-20000}

# The bot, short and long: the long run's script is what the replay plays back.
echo "{\"ticks\":$early}" >"$WORK/early.json"
best_of 1 "$VORLAN" --bot "$WORK/early.json" "$WORK/early-script.json"
earlyPeak=$PEAK_KB
echo "{\"ticks\":$ticks}" >"$WORK/options.json"
best_of 1 "$VORLAN" --bot "$WORK/options.json" "$WORK/script.json"
botPeak=$PEAK_KB
botSays=$(cat "$WORK/out.txt")
botScore=$(sed -n 's/.*; score \([0-9-]*\)$/\1/p' "$WORK/out.txt")
printf 'bot: %d ticks in %.1f s (CPU %.1f s): %s; script %d bytes\n' "$ticks" "$BEST_SECONDS" \
    "$BEST_CPU" "$botSays" "$(stat -c %s "$WORK/script.json")"
printf '  peak memory %.1f MB after %d ticks, %.1f MB after %d (goal: under 1 MB apart: %s)\n' \
    "$(calc "$earlyPeak / 1024")" "$early" "$(calc "$botPeak / 1024")" "$ticks" \
    "$(verdict "$botPeak - $earlyPeak < 1024")"

# The replay writes its recording into a pipe; the reader reads the replay's peak memory from
# /proc as the recording passes tick 100,000, and keeps the last tick and its score. (Not every
# tick has a line: the game's own waits add ticks without announcing them.)
mkfifo "$WORK/recording"
"$MEASURE" "$WORK/replay-result" "$VORLAN" --lockstep "$WORK/script.json" "$WORK/recording" \
    2>"$WORK/replay-err.txt" &
measurer=$!
awk -v early="$early" -v parent="$measurer" '
    BEGIN { ("pgrep -P " parent) | getline pid }
    { last = $0 }
    !peak && match($0, /"tick":[0-9]+}$/) && substr($0, RSTART + 7, RLENGTH - 8) + 0 >= early {
        status = "/proc/" pid "/status"
        while ((getline line < status) > 0) if (line ~ /^VmHWM:/) { split(line, f, " "); peak = f[2] }
        close(status)
    }
    END {
        match(last, /"tick":[0-9]+}$/); tick = substr(last, RSTART + 7, RLENGTH - 8)
        match(last, /"gScore":-?[0-9]+/); score = substr(last, RSTART + 9, RLENGTH - 9)
        print tick, (peak ? peak : 0), score
    }' <"$WORK/recording" >"$WORK/reader.txt"
wait "$measurer" || { echo "soak: the replay failed" >&2; cat "$WORK/replay-err.txt" >&2; exit 1; }
read -r lastTick replayEarlyPeak replayScore <"$WORK/reader.txt"
read -r seconds replayPeak _ cpu <"$WORK/replay-result"
printf 'replay: to tick %d in %.1f s (CPU %.1f s); final score %s (the bot'"'"'s: %s: %s)\n' \
    "$lastTick" "$seconds" "$cpu" "$replayScore" "$botScore" \
    "$(verdict "\"$replayScore\" == \"$botScore\" && $lastTick == $ticks + 1")"
printf '  peak memory %.1f MB at tick %d, %.1f MB at the end (goal: under 1 MB apart: %s)\n' \
    "$(calc "$replayEarlyPeak / 1024")" "$early" "$(calc "$replayPeak / 1024")" \
    "$(verdict "$replayEarlyPeak > 0 && $replayPeak - $replayEarlyPeak < 1024")"

# Leaks: every block the program allocates is freed or still reachable at its end.
if command -v valgrind >/dev/null; then
    echo "{\"ticks\":$leakTicks}" >"$WORK/leak.json"
    if valgrind --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
        --error-exitcode=9 --log-file="$WORK/valgrind.txt" \
        "$VORLAN" --bot "$WORK/leak.json" "$WORK/leak-script.json" >/dev/null; then
        leaks=none
    else
        leaks="found (see below)"
    fi
    printf 'leaks in a %d-tick bot run under valgrind: %s\n' "$leakTicks" "$leaks"
    grep -E "in use at exit|total heap usage|no leaks are possible|definitely lost|indirectly lost|possibly lost|still reachable|ERROR SUMMARY" \
        "$WORK/valgrind.txt" | sed 's/^==[0-9]*== /  /'
else
    echo "leaks: valgrind is not installed; skipped"
fi
