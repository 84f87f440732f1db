#!/usr/bin/env bash
# The same game in WebAssembly: the headless program built by Emscripten, run under Node,
# records byte for byte what the native program records from the same script.
#
#   lockstep-matches-native.sh NATIVE_VORLAN NODE_VORLAN_JS
set -euo pipefail
native="$1"
web="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The empty script records the attract sequence; a game the native bot played (waves, shots,
# deaths, bursts) is replayed too.
echo '{}' >"$work/attract.json"
echo '{"ticks": 3000}' >"$work/options.json"
"$native" --bot "$work/options.json" "$work/game.json" >/dev/null

for script in attract game; do
  "$native" --lockstep "$work/$script.json" "$work/native.jsonl"
  # Modules built by Debian's Emscripten run under Node 20 only without Node's own fetch.
  node --no-experimental-fetch "$web" --lockstep "$work/$script.json" "$work/web.jsonl"
  lines=$(wc -l <"$work/native.jsonl")
  if [[ "$lines" -lt 2000 ]]; then
    echo "FAIL: $script: the native recording has $lines lines, too few for 3000 ticks"
    exit 1
  fi
  if ! cmp "$work/native.jsonl" "$work/web.jsonl"; then
    echo "FAIL: $script: the WebAssembly recording differs from the native one"
    exit 1
  fi
  echo "$script: identical, $lines lines, $(wc -c <"$work/native.jsonl") bytes"
done
