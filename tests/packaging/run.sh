#!/usr/bin/env bash
# The Debian package, made and checked as a Debian maintainer would: the tree is copied to a scratch folder
# (only the files git knows, so nothing of a build tree comes along) and built there with
# `dpkg-buildpackage -us -uc`, source and binaries, with Debian's build flags; the build must print no
# warning. Then lintian on the whole upload (no error, no warning; the info tags are printed),
# hardening-check on the program, appstreamcli on the metainfo, and the package's contents: the program
# starts from where the package puts it and plays, the icons of every size and the metainfo are there,
# the desktop entry runs a program the package ships, the versions agree (package, changelog, manual page,
# metainfo, --version), every option has its entry in the manual page, and in a window (under Xvfb) the
# program sets its icon and prints nothing.
#   tests/packaging/run.sh [--twice] [--keep DIR]
#     --twice     build a second time in another folder and require the same bytes (reproducible)
#     --keep DIR  leave the packages and the logs in DIR
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
twice=0
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --twice) twice=1 ;;
    --keep) keep="$2"; shift ;;
    *) echo "usage: tests/packaging/run.sh [--twice] [--keep DIR]" >&2; exit 2 ;;
  esac
  shift
done

source tools/scripts/deps.sh
# The package's own build dependencies are the build's (marblesort_packages); these are the tools.
marblesort_install_missing debhelper devscripts lintian appstream desktop-file-utils file xvfb xauth x11-utils
jobs=$(nproc 2>/dev/null || echo 2)

work="$(mktemp -d)"
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  trap 'cp -a "$work"/*.deb "$work"/*.changes "$work"/*.log "$keep"/ 2>/dev/null || true; rm -rf "$work"' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi
fail() { echo "packaging: $*" >&2; exit 1; }

version="$(dpkg-parsechangelog -l debian/changelog -S Version)"

# Builds the package in DIR/marblesort-VERSION from a copy of the tree; its files land in DIR.
build_package() {
  local dir="$1" src="$1/marblesort-$version"
  mkdir -p "$src"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$src"
  (cd "$src" && dpkg-buildpackage -us -uc -j"$jobs") > "$dir/build.log" 2>&1 ||
    { tail -40 "$dir/build.log" >&2; fail "dpkg-buildpackage failed (log above)"; }
  if grep -i "warning:" "$dir/build.log" >&2; then
    fail "the package build has warnings (above)"
  fi
}

build_package "$work"
deb="$work/marblesort_${version}_$(dpkg --print-architecture).deb"
dbgsym="$work/marblesort-dbgsym_${version}_$(dpkg --print-architecture).deb"
changes="$work/marblesort_${version}_$(dpkg --print-architecture).changes"
[ -f "$deb" ] || fail "no $(basename "$deb")"
[ -f "$dbgsym" ] || fail "no debug-symbols package $(basename "$dbgsym")"
echo "packaging: built $(basename "$deb") and $(basename "$dbgsym") from a copy of the tree, no warning"

if [ "$twice" = 1 ]; then
  build_package "$work/again"
  for f in "$deb" "$dbgsym"; do
    cmp "$f" "$work/again/$(basename "$f")" || fail "$(basename "$f") differs from one build to the next"
  done
  echo "packaging: a second build in another folder gave the same bytes"
fi

# lintian on the upload: the source, the package and its debug symbols.
status=0
report="$(lintian --fail-on error,warning --display-info --pedantic "$changes" 2>&1)" || status=$?
report="$(grep -v '^running with root privileges' <<< "$report" || true)"
[ -z "$report" ] || echo "$report"
[ "$status" -eq 0 ] || fail "lintian finds errors or warnings in the upload"
echo "packaging: lintian finds no error or warning"

root="$work/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/games/marblesort"

# Hardening. Debian 12's C library start files carry no control-flow mark, so no program linked here has
# one and hardening-check cannot say yes; our own code is compiled for it, which the entry of main shows.
hardening-check "$program" || true
hardening-check --nocfprotection "$program" > /dev/null || fail "the program lacks some hardening (above)"
dpkg-deb -x "$dbgsym" "$work/dbgsym"
main_at="$(nm "$(find "$work/dbgsym" -name '*.debug' | head -1)" | awk '$3 == "main" { print $1 }')"
[ -n "$main_at" ] || fail "the debug symbols do not name main"
objdump -d --start-address="0x$main_at" --stop-address="$(printf '0x%x' $((0x$main_at + 4)))" "$program" |
  grep -q endbr64 || fail "the program's code is not compiled for control-flow protection (no endbr64 at main)"
echo "packaging: hardened (control-flow protection compiled in: main starts with endbr64)"

# The software-centre entry, the icons, the desktop entry.
metainfo="$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')"
[ -n "$metainfo" ] || fail "no metainfo in usr/share/metainfo"
appstreamcli validate --no-net "$metainfo" || fail "the metainfo is not valid"
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/marblesort.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is $(file -b "$icon")"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/marblesort.svg" || fail "no scalable icon"
desktop="$root/usr/share/applications/marblesort.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
exec_command="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
test -x "$root/usr/games/$exec_command" || fail "the desktop entry runs '$exec_command', which the package does not ship in /usr/games"
grep -q "^Icon=marblesort$" "$desktop" || fail "the desktop entry names another icon"
launchable="$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")"
[ "$launchable" = "marblesort.desktop" ] || fail "the metainfo launches '$launchable'"
# Its screenshots are the README's.
for shot in $(grep -o 'screenshots/[^<]*\.png' "$metainfo"); do
  [ -f "docs/$shot" ] || fail "the metainfo shows $shot, which is not in docs/"
done

# One version everywhere.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package is not version $version"
changelog_version="$(zcat "$root/usr/share/doc/marblesort/changelog.gz" | dpkg-parsechangelog -l - -S Version)"
[ "$changelog_version" = "$version" ] || fail "the package's changelog names $changelog_version, not $version"
[ "$("$program" --version)" = "marblesort $version" ] || fail "--version says '$("$program" --version)', not $version"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's releases do not start at $version"
title_line="$(zcat "$root/usr/share/man/man6/marblesort.6.gz" | sed -n '/^\.TH /p')"
[[ "$title_line" == *"\"Marble Sort $version\""* ]] ||
  fail "the manual page's title line ($title_line) does not name version $version"
# Every option the program lists in its usage has its entry in the manual page.
manual="$(zcat "$root/usr/share/man/man6/marblesort.6.gz")"
for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  pattern="^\.B[RI]* ${option//-/\\\\-}\b"  # the page writes each dash as \-
  grep -q "$pattern" <<< "$manual" || fail "the manual page has no entry for $option"
done

# The packaged program plays from where the package puts it, with its own assets.
test -f "$root/usr/share/marblesort/assets/PA_TestTube.png" || fail "no assets in the package"
printf 'at 1.3 tap @play\nat 3 tap @level:1\nat 4 dump %s\nat 4 end\n' "$work/play.json" > "$work/play.txt"
"$program" --headless --ads off --store "$work/play.sqlite" --replay "$work/play.txt" 2> "$work/play.log" ||
  { cat "$work/play.log" >&2; fail "the packaged program did not play the replay"; }
grep -q '"scene": "transition"\|"scene": "PlayArea"' "$work/play.json" || fail "the packaged program's replay did not reach level 1"

# In a window: the icon is set, and with no sound card (as here) the only line is ours.
xvfb-run -a -s "-screen 0 1024x1024x24" bash -c '
  "$1" --until 3 --store "$2/window.sqlite" 2> "$2/window.log" &
  game=$!
  for _ in $(seq 50); do
    xprop -name "Marble Sort" _NET_WM_ICON > "$2/icon.txt" 2>/dev/null || true
    grep -q "(CARDINAL)" "$2/icon.txt" && break
    sleep 0.1
  done
  wait $game' _ "$program" "$work" || { cat "$work/window.log" >&2; fail "the packaged program did not run in a window"; }
grep -q "Icon (64 x 64)" "$work/icon.txt" || fail "the window has no 64 x 64 icon: $(head -c 200 "$work/icon.txt")"
if grep -v "^audio: no sound (" "$work/window.log" >&2; then
  fail "the window printed more than its no-sound warning (above)"
fi

echo "packaging: $(basename "$deb"): lintian-clean, hardened, metainfo valid, icons 16 to 512 px and SVG, version $version throughout"
