#!/usr/bin/env bash
# Recompresses the game's opaque PNGs losslessly with Debian's zopflipng (run after generate.py; the two
# backgrounds are most of the saving). Only images without an alpha channel are touched, and a file is
# replaced only when zopflipng kept its colour type: every image then decodes to exactly the pixels, in the
# format, that generate.py wrote, so the game draws the same frames. (With an alpha channel zopflipng
# rewrites the colour hidden under fully transparent pixels, which a scaled draw blends into the edges.)
#   tools/assets/optimise_png.sh [PNG...]      default: every PNG in assets/
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
command -v zopflipng >/dev/null || { echo "optimise_png: needs Debian's zopfli (apt-get install zopfli)" >&2; exit 1; }
[ $# -gt 0 ] || set -- "$root"/assets/*.png
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
kind() { file -b "$1" | cut -d, -f2-3; }
one() {
  local png="$1" out
  out="$work/$(basename "$png")"
  case "$(kind "$png")" in *RGBA* | *alpha* | *colormap*) return 0 ;; esac
  zopflipng -y -m "$png" "$out" >/dev/null
  if [ "$(kind "$png")" = "$(kind "$out")" ] && [ "$(stat -c %s "$out")" -lt "$(stat -c %s "$png")" ]; then
    cp "$out" "$png"
  fi
}
export -f one kind
export work
before=$(cat "$@" | wc -c)
printf '%s\n' "$@" | xargs -P "$(nproc)" -I{} bash -c 'one "$1"' _ {}
after=$(cat "$@" | wc -c)
echo "optimise_png: $# PNGs, $before -> $after bytes"
