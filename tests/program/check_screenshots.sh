#!/usr/bin/env bash
# The README's screenshots are current: the script regenerates them byte for byte.
set -euo pipefail
bin="$1"; root="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$root/tools/scripts/screenshots.sh" "$bin" "$out" > /dev/null 2>&1
status=0
for f in "$root"/docs/screenshots/*.png; do
  if ! cmp -s "$f" "$out/$(basename "$f")"; then
    echo "out of date: docs/screenshots/$(basename "$f") (run tools/scripts/screenshots.sh)"
    status=1
  fi
done
[ "$(ls "$out" | wc -l)" -eq "$(ls "$root/docs/screenshots" | wc -l)" ] || { echo "screenshot set changed"; status=1; }
exit $status
