# Shared by the timing scripts (sourced, not run): a scratch folder, the measuring wrapper
# (measure.c, compiled on first use with the build's C compiler) and helpers to time a run.
#
#   bench_setup "$@"        sets VORLAN (the program, first argument or the default build) and
#                           WORK (a scratch folder, removed when the script ends)
#   best_of N COMMAND...    runs COMMAND N times, standard output in $WORK/out.txt; sets
#                           BEST_SECONDS (the fastest run's wall time), BEST_CPU (the least
#                           CPU time of a run, user and system) and PEAK_KB (the largest peak
#                           resident memory of any run); a failing run ends the script.
#                           The CPU time shows how far a busy machine stretched the wall time.
#   calc EXPRESSION         prints an awk expression's value
#   verdict CONDITION       prints "met" or "MISSED" for an awk condition

bench_setup() {
    local here
    here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    VORLAN="${1:-$here/../build/default/Vorlan/vorlan}"
    if [[ ! -x "$VORLAN" ]]; then
        echo "bench: no program at $VORLAN (build it first, or pass its path)" >&2
        exit 1
    fi
    WORK="$(mktemp -d "${TMPDIR:-/tmp}/vorlan-bench.XXXXXX")"
    trap 'rm -rf "$WORK"' EXIT
    MEASURE="$WORK/measure"
    cc -O2 -o "$MEASURE" "$here/measure.c"
}

best_of() {
    local runs=$1 seconds kb status cpu i
    shift
    BEST_SECONDS=""
    BEST_CPU=""
    PEAK_KB=0
    for ((i = 0; i < runs; i++)); do
        if ! "$MEASURE" "$WORK/result" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt"; then
            echo "bench: failed: $*" >&2
            cat "$WORK/err.txt" >&2
            exit 1
        fi
        read -r seconds kb status cpu <"$WORK/result"
        BEST_SECONDS=$(least "$BEST_SECONDS" "$seconds")
        BEST_CPU=$(least "$BEST_CPU" "$cpu")
        if ((kb > PEAK_KB)); then PEAK_KB=$kb; fi
    done
}

least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }

calc() { awk "BEGIN { print $1 }"; }

verdict() { awk "BEGIN { print ($1) ? \"met\" : \"MISSED\" }"; }
