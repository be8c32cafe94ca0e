#!/usr/bin/env bash
# The install works and the package is one a Debian user can trust: `cmake --install` into a temporary
# prefix gives a program that finds its assets and plays a headless replay; CPack makes a .deb whose
# own program starts from where the package puts it, whose desktop entry runs a program it ships,
# whose changelog and manual page name its version, and on which lintian finds no error and no warning.
# Exits 77 (a skip) only when lintian is missing and cannot be installed.
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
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

# lintian and desktop-file-validate, installed the way the build's own dependencies are when missing.
if ! command -v lintian > /dev/null || ! command -v desktop-file-validate > /dev/null; then
  (source "$source_dir/tools/scripts/deps.sh" && marblesort_install_missing lintian desktop-file-utils) || true
fi

# 1. A plain install into a prefix of the user's choosing.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
plays_level_one "$prefix/games/marblesort" prefix
for f in share/applications/marblesort.desktop share/icons/hicolor/256x256/apps/marblesort.png \
  share/man/man6/marblesort.6.gz share/doc/marblesort/copyright share/doc/marblesort/changelog.gz; do
  test -f "$prefix/$f" || fail "cmake --install did not install $f"
done

# 2. The package, unpacked where dpkg would put it (relative to a scratch root).
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" > /dev/null)
deb="$(ls "$work"/deb/*.deb)"
root="$work/root"
dpkg-deb -x "$deb" "$root"
plays_level_one "$root/usr/games/marblesort" package
test -f "$root/usr/share/marblesort/assets/PA_TestTube.png" || fail "no assets in $deb"

exec_command="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/marblesort.desktop")"
test -x "$root/usr/games/$exec_command" || fail "the desktop entry runs '$exec_command', which the package does not ship in /usr/games"

package_version="$(dpkg-deb -f "$deb" Version)"
changelog_version="$(zcat "$root/usr/share/doc/marblesort/changelog.gz" | dpkg-parsechangelog -l - -S Version)"
[ "$package_version" = "$changelog_version" ] \
  || fail "the package is version $package_version but its changelog's latest entry is $changelog_version"
title_line="$(zcat "$root/usr/share/man/man6/marblesort.6.gz" | sed -n '/^\.TH /p')"
[[ "$title_line" == *"\"Marble Sort $package_version\""* ]] \
  || fail "the manual page's title line ($title_line) does not name version $package_version"
# Every option the program lists in its usage has its entry in the manual page.
manual="$(zcat "$root/usr/share/man/man6/marblesort.6.gz")"
for option in $("$root/usr/games/marblesort" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  pattern="^\.B[RI]* ${option//-/\\\\-}\b"  # the page writes each dash as \-
  grep -q "$pattern" <<< "$manual" || fail "the manual page has no entry for $option"
done

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$root/usr/share/applications/marblesort.desktop" || fail "the desktop entry is not valid"
else
  echo "desktop-file-validate is not installed (desktop-file-utils): the desktop entry is checked by lintian only"
fi

# 3. lintian.
if ! command -v lintian > /dev/null; then
  echo "SKIPPED the lintian check: lintian is not installed and could not be installed (apt-get install lintian)"
  exit 77
fi
status=0
report="$(lintian --fail-on error,warning "$deb" 2>&1)" || status=$?
report="$(grep -v '^running with root privileges' <<< "$report" || true)"
[ "$status" -eq 0 ] || { echo "$report" >&2; fail "lintian finds errors or warnings in $(basename "$deb")"; }
echo "installed and packaged: $(basename "$deb"), no lintian error or warning"
