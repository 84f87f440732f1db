#!/usr/bin/env bash
# Times the script replay, which writes the game's whole state at every tick: on the script
# "{}" (3,000 ticks of attract sequence) and on a 20,000-tick script with play (written by the
# bot). Reports ticks per second, bytes written and the recording's write speed against a
# plain write of as many bytes with dd into the same folder, timed in the same run.
# Goal: the recording at least a quarter as fast as the plain write.
#   bench/lockstep.sh [path/to/vorlan]      RUNS=n sets the number of runs (best is kept)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_setup "$@"
runs=${RUNS:-3}

replay() {
    local what=$1 script=$2
    local bytes ticks rate recording plain ratio
    best_of "$runs" "$VORLAN" --lockstep "$script" "$WORK/recording.jsonl"
    local seconds=$BEST_SECONDS cpu=$BEST_CPU
    bytes=$(stat -c %s "$WORK/recording.jsonl")
    ticks=$(wc -l <"$WORK/recording.jsonl")
    rate=$(calc "$ticks / $seconds")
    recording=$(calc "$bytes / $seconds / 1e6")
    best_of "$runs" dd if=/dev/zero of="$WORK/plain.bin" bs=1M count="$bytes" iflag=count_bytes
    plain=$(calc "$bytes / $BEST_SECONDS / 1e6")
    ratio=$(calc "$recording / $plain")
    printf 'lockstep %s: %d ticks in %.3f s (CPU %.3f s) = %.0f ticks/s; %d bytes at %.0f MB/s\n' \
        "$what" "$ticks" "$seconds" "$cpu" "$rate" "$bytes" "$recording"
    printf '  plain write of as many bytes: %.3f s = %.0f MB/s; recording/plain = %.2f (goal >= 0.25: %s)\n' \
        "$BEST_SECONDS" "$plain" "$ratio" "$(verdict "$ratio >= 0.25")"
}

echo '{}' >"$WORK/empty.json"
replay 'script "{}"' "$WORK/empty.json"

echo '{"ticks":20000}' >"$WORK/options.json"
"$VORLAN" --bot "$WORK/options.json" "$WORK/play.json" >/dev/null
replay "20,000 ticks of play" "$WORK/play.json"
