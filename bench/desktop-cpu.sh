#!/usr/bin/env bash
# CPU use of the whole desktop application at 2x, in a private X server: 20 s of the attract
# sequence, then 20 s of a game played with the mouse (a small move and a click every half
# second). Prints the share of one core each phase used, from the process's user and system
# time in /proc/<pid>/stat. Needs Xvfb and xdotool.
#
#   bench/desktop-cpu.sh build/default/Vorlan/vorlan
set -euo pipefail

exe=${1:-build/default/Vorlan/vorlan}
seconds=${VORLAN_CPU_SECONDS:-20}
[[ -x "$exe" ]] || { echo "desktop-cpu: no program at $exe" >&2; exit 2; }

work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  if [[ -n "$app" ]]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes its display number on descriptor 3 once it accepts clients.
exec 3> >(cat > "$work/display")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"

mkdir -p "$work/home/.config/Vorlan"
echo '{"Zoom": 2}' > "$work/home/.config/Vorlan/settings.json"
HOME="$work/home" XDG_CONFIG_HOME="" XDG_DATA_HOME="" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$exe" &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlan$' | head -1)
xdotool mousemove --window "$window" 512 400

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$app/stat"; }
# One line per thread: its id, name and CPU ticks so far.
threads() {
  local t
  for t in /proc/"$app"/task/*; do
    printf '%s %s %s\n' "${t##*/}" "$(tr ' ' _ < "$t/comm")" "$(awk '{ print $14 + $15 }' "$t/stat")"
  done
}
measure() {  # $1: label; the work of the phase runs in the background meanwhile
  local before after
  before=$(cpu)
  threads > "$work/threads.before"
  sleep "$seconds"
  after=$(cpu)
  threads > "$work/threads.after"
  awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$seconds" -v l="$1" \
    'BEGIN { p = 100 * (a - b) / t / s
             printf "%-8s %5.1f%% of one core over %d s (%.2f s of CPU; goal <= 2%%: %s)\n", l, p, s, (a - b) / t,
                    p <= 2 ? "met" : "MISSED" }'
  # The share of each thread that used any: the main thread ("vorlan"), the game ("Vorlan"),
  # SDL's audio thread.
  join "$work/threads.before" "$work/threads.after" |
    awk -v t="$ticks" -v s="$seconds" '$5 > $3 { printf "           %-12s %5.1f%%\n", $2, 100 * ($5 - $3) / t / s }'
}

sleep 2
xdotool key Return   # from the instruction pages to the title and the hall of fame
sleep 1
measure attract

xdotool click 1      # a game starts
sleep 1
( end=$((SECONDS + seconds)); dx=20
  while (( SECONDS < end )); do
    xdotool mousemove_relative -- "$dx" 0 click 1 2>/dev/null || true
    dx=$(( -dx )); sleep 0.5
  done ) &
player=$!
measure play
wait "$player" 2>/dev/null || true
