#!/usr/bin/env bash
# Recompresses the game's PNGs losslessly with Debian's zopflipng (run after generate.py; the two
# backgrounds and the level complete panel are most of the saving). A file is replaced only when zopflipng
# kept its colour type: every image then decodes to exactly the pixels, in the format, that generate.py
# wrote, so the game draws the same frames. zopflipng keeps the colour under fully transparent pixels too
# (only its --lossy_transparent, not used here, would drop it; a scaled draw blends that colour into edges).
#   tools/assets/optimise_png.sh [PNG...]      default: every PNG in assets/ and the desktop icons
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
command -v zopflipng >/dev/null || { echo "optimise_png: needs Debian's zopfli (apt-get install zopfli)" >&2; exit 1; }
[ $# -gt 0 ] || set -- "$root"/assets/*.png "$root"/packaging/icons/hicolor/*/apps/*.png
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
kind() { file -b "$1" | cut -d, -f2-3; }
one() {
  local png="$1" out
  out="$(mktemp -p "$work" XXXXXX.png)"  # the icons of every size share one name
  zopflipng -y -m "$png" "$out" >/dev/null
  if [ "$(kind "$png")" = "$(kind "$out")" ] && [ "$(stat -c %s "$out")" -lt "$(stat -c %s "$png")" ]; then
    cp "$out" "$png"
  fi
}
export -f one kind
export work
before=$(cat "$@" | wc -c)
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6  # a shared machine
printf '%s\n' "$@" | xargs -P "$jobs" -I{} bash -c 'one "$1"' _ {}
after=$(cat "$@" | wc -c)
echo "optimise_png: $# PNGs, $before -> $after bytes"
