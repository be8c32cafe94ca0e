#!/usr/bin/env bash
# The install works: `cmake --install` into a temporary prefix gives a program that finds its assets and
# plays a headless replay, with its desktop entry, its icons of every size, its software-centre entry,
# its manual page, copyright file and changelog beside it. (The Debian package, made from the same
# install rules by dpkg-buildpackage, is checked by tests/packaging/run.sh.)
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "$*" >&2; exit 1; }

# Runs the program at $1 headless into level 1 and checks the dump shows it got there.
plays_level_one() {
  local program="$1" tag="$2"
  printf 'at 1.3 tap @play\nat 3 tap @level:1\nat 4 dump %s\nat 4 end\n' "$work/$tag.json" > "$work/$tag.txt"
  "$program" --headless --ads off --store "$work/$tag.sqlite" --replay "$work/$tag.txt" 2> "$work/$tag.log" \
    || { cat "$work/$tag.log" >&2; fail "$program did not play the replay"; }
  grep -q '"scene": "transition"\|"scene": "PlayArea"' "$work/$tag.json" || fail "$program: the replay did not reach level 1"
}

# A plain install into a prefix of the user's choosing.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
plays_level_one "$prefix/games/marblesort" prefix
ls "$prefix"/share/metainfo/*.metainfo.xml > /dev/null || fail "cmake --install did not install the metainfo"
for f in share/applications/marblesort.desktop share/icons/hicolor/scalable/apps/marblesort.svg \
  share/man/man6/marblesort.6.gz share/doc/marblesort/copyright share/doc/marblesort/changelog.gz; do
  test -f "$prefix/$f" || fail "cmake --install did not install $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  test -f "$prefix/share/icons/hicolor/${size}x${size}/apps/marblesort.png" || fail "cmake --install did not install the ${size}x${size} icon"
done
echo "installed into a prefix: the program plays; desktop entry, icons, metainfo, manual, copyright and changelog are there"
