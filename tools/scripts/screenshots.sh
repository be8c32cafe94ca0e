#!/usr/bin/env bash
# Regenerates the README's screenshots (docs/screenshots/) from the replays in docs/replays/.
# Usage: tools/scripts/screenshots.sh [MARBLESORT_BINARY] [OUTPUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-$root/build/dev/marblesort}"
out="${2:-$root/docs/screenshots}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() {  # replay name, extra options...
  local name="$1"; shift
  sed "s|{OUT}|$out|g" "$root/docs/replays/$name.replay" > "$work/$name.replay"
  "$bin" --headless --seed 1 --ads instant --store "$work/$name.sqlite" --replay "$work/$name.replay" "$@" 2>/dev/null
}
run menus
run board --level 186
echo "screenshots written to $out"
