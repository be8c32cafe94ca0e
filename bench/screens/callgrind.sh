#!/usr/bin/env bash
# Instructions per frame of the real screens, the game's next to the direct draw's, counted by callgrind in
# one run of bench_screens (both sides over the same frames).
# Usage: bench/screens/callgrind.sh [BENCH_SCREENS_BINARY] [--screen NAME] [--frames N]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="$root/build/dev/bench/screens/bench_screens"
if [[ $# -gt 0 && "$1" != --* ]]; then bin="$1"; shift; fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
if ! valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no --callgrind-out-file="$out/cg.%p" \
    "$bin" --callgrind "$@" >"$out/stdout" 2>"$out/stderr"; then
  cat "$out/stderr" >&2
  exit 1
fi
# Every dump names its block ("SCREEN game|direct FRAMES") and carries its instruction total.
for f in $(ls -v "$out"/cg.*); do
  desc="$(sed -n 's/^desc: Trigger: Client Request: //p' "$f" | head -n1)"
  [[ -n "$desc" ]] || continue
  total="$(sed -n -E 's/^(summary|totals): ([0-9]+).*/\2/p' "$f" | head -n1)"
  echo "$desc $total"
done | awk '
  { frames[$1] = $3; count[$1 " " $2] = $4; if (!($1 in seen)) { seen[$1] = 1; order[n++] = $1 } }
  END {
    printf "%-15s %14s %14s %7s   (instructions a frame)\n", "screen", "game", "direct", "ratio"
    for (i = 0; i < n; i++) {
      s = order[i]; g = count[s " game"] / frames[s]; d = count[s " direct"] / frames[s]
      printf "%-15s %14.0f %14.0f %7.2f\n", s, g, d, (d > 0 ? g / d : 0)
    }
  }'
