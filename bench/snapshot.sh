#!/usr/bin/env bash
# Times the snapshot mode: the fixed script of 45 s of script time, fifteen scenes written.
# Goals: at least 50 times faster than the script's own time, peak memory under 50 MB.
#   bench/snapshot.sh [path/to/vorlan]      RUNS=n sets the number of runs (best is kept)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_setup "$@"
runs=${RUNS:-5}
script_seconds=45

report() {
    local what=$1
    local factor
    factor=$(calc "$script_seconds / $BEST_SECONDS")
    printf 'snapshot %s: best of %d runs %.3f s for %d s of script time = %.0fx (goal >= 50x: %s)\n' \
        "$what" "$runs" "$BEST_SECONDS" "$script_seconds" "$factor" "$(verdict "$factor >= 50")"
    printf '  CPU %.3f s (%.0fx); peak memory %.1f MB (goal < 50 MB: %s)\n' "$BEST_CPU" \
        "$(calc "$script_seconds / $BEST_CPU")" "$(calc "$PEAK_KB / 1024")" "$(verdict "$PEAK_KB < 50 * 1024")"
}

best_of "$runs" "$VORLAN" --snapshot "$WORK/colour"
report "colour, scale 1"
best_of "$runs" "$VORLAN" --snapshot "$WORK/bw2x" --bw --2x
report "black and white, scale 2"
