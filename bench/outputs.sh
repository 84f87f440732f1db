#!/usr/bin/env bash
# Writes every output that a change meant to keep behaviour must leave byte-identical, into
# one folder, so two builds can be compared with `diff -r`:
#   lockstep-empty.jsonl     the replay of the script "{}"
#   bot-options.json, bot.json, bot.txt
#                            a bot game (two players, turbo, black and white, K 7, 20,000
#                            ticks): its script and what it printed
#   lockstep-bot.jsonl       the replay of that script
#   snapshot-color/, snapshot-bw2x/
#                            the 15 scenes in colour, and in black and white at double size
#   images/                  the four compiled resource images
#
#   bench/outputs.sh OUT [path/to/vorlan] [path/to/images]
# Example: compare a change against the commit before it:
#   bench/outputs.sh /tmp/before build-old/Vorlan/vorlan build-old/tools/rezc/images
#   bench/outputs.sh /tmp/after && diff -r /tmp/before /tmp/after && echo identical
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out=${1:?usage: bench/outputs.sh OUT [vorlan] [images]}
vorlan=${2:-$here/../build/default/Vorlan/vorlan}
images=${3:-$here/../build/default/tools/rezc/images}

rm -rf "$out"
mkdir -p "$out/snapshot-color" "$out/snapshot-bw2x" "$out/images"
echo '{}' >"$out/empty.json"
"$vorlan" --lockstep "$out/empty.json" "$out/lockstep-empty.jsonl"
echo '{"twoPlayer":true,"turbo":true,"color":false,"K":7,"ticks":20000}' >"$out/bot-options.json"
"$vorlan" --bot "$out/bot-options.json" "$out/bot.json" >"$out/bot.txt"
"$vorlan" --lockstep "$out/bot.json" "$out/lockstep-bot.jsonl"
"$vorlan" --snapshot "$out/snapshot-color" >"$out/snapshot-color.txt"
"$vorlan" --snapshot "$out/snapshot-bw2x" --bw --2x >"$out/snapshot-bw2x.txt"
cp "$images"/app.rsrc "$images"/sounds.rsrc "$images"/*.font "$out/images/"
echo "outputs written to $out"
