#!/usr/bin/env bash
# The install works: `cmake --install` into a temporary prefix gives a binary that finds its assets and
# plays a headless replay, and CPack makes a .deb holding the program and its assets.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > /dev/null
printf 'at 1.3 tap @play\nat 3 tap @level:1\nat 4 dump %s\nat 4 end\n' "$work/dump.json" > "$work/r.txt"
"$work/prefix/bin/marblesort" --headless --ads off --store "$work/s.sqlite" --replay "$work/r.txt" 2> "$work/log.txt" \
  || { cat "$work/log.txt"; exit 1; }
grep -q '"scene": "transition"\|"scene": "PlayArea"' "$work/dump.json" || { echo "the replay did not reach level 1"; exit 1; }
test -f "$work/prefix/share/applications/marblesort.desktop"
test -f "$work/prefix/share/icons/hicolor/256x256/apps/marblesort.png"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" > /dev/null)
deb="$(ls "$work"/deb/*.deb)"
contents="$(dpkg-deb -c "$deb")"
grep -q 'usr/bin/marblesort' <<< "$contents" || { echo "no binary in $deb"; exit 1; }
grep -q 'marblesort/assets/PA_TestTube.png' <<< "$contents" || { echo "no assets in $deb"; exit 1; }
echo "installed and packaged: $(basename "$deb")"
