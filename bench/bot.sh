#!/usr/bin/env bash
# Times the bot mode on 100,000 ticks: ticks per second and how many times faster than real
# time (60.15 ticks a second) that is. Goals: at least 2,000 times real time, peak memory
# under 50 MB.
#   bench/bot.sh [path/to/vorlan]      RUNS=n sets the number of runs (best is kept)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_setup "$@"
runs=${RUNS:-3}
ticks=100000

echo "{\"ticks\":$ticks}" >"$WORK/options.json"
best_of "$runs" "$VORLAN" --bot "$WORK/options.json" "$WORK/script.json"
rate=$(calc "$ticks / $BEST_SECONDS")
times=$(calc "$rate / 60.15")
printf 'bot: %d ticks, best of %d runs %.3f s = %.0f ticks/s = %.0fx real time (goal >= 2000x: %s)\n' \
    "$ticks" "$runs" "$BEST_SECONDS" "$rate" "$times" "$(verdict "$times >= 2000")"
printf '  CPU %.3f s (%.0fx real time); peak memory %.1f MB (goal < 50 MB: %s)\n' "$BEST_CPU" \
    "$(calc "$ticks / $BEST_CPU / 60.15")" "$(calc "$PEAK_KB / 1024")" "$(verdict "$PEAK_KB < 50 * 1024")"
printf '  the game: %s; script %d bytes\n' "$(cat "$WORK/out.txt")" "$(stat -c %s "$WORK/script.json")"
