#!/usr/bin/env bash
# CPU of the game's window at rest, under Xvfb (Mesa's OpenGL, as SDL picks it there): the real program on
# the level select screen, on an untouched play screen of level 334 and on the home screen (its title
# blinks, its button pulses), next to an idle SDL event loop (bench_idle_window). Each runs in a window of
# its own on a private X server; after it has settled, its user + system time is read from /proc over
# windows of N seconds, as a share of one core (the X server's own share beside it). Sound is off
# (SDL_AUDIODRIVER=none), so the figure is the window's, not the music's.
# Usage: bench/window/cpu_at_rest.sh [--build DIR] [--seconds N] [--repeat N] [--screen NAME]...
#   screens: level-select, play-334, home, idle-loop (default: all four)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/dev"
seconds=8
repeat=3
screens=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    --screen) screens+=("$2"); shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--seconds N] [--repeat N] [--screen NAME]..." >&2; exit 2 ;;
  esac
done
[[ ${#screens[@]} -gt 0 ]] || screens=(level-select play-334 home idle-loop)

source "$root/tools/scripts/deps.sh"
marblesort_install_missing xvfb libgl1-mesa-dri

game="$build/marblesort"
idle="$build/bench/window/bench_idle_window"
for b in "$game" "$idle"; do
  [[ -x "$b" ]] || { echo "$0: $b is not built (cmake --build --preset dev)" >&2; exit 1; }
done

work="$(mktemp -d)"
xpid=""
cleanup() {
  [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server, large enough for a 576 x 1024 window; it writes the display it took.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x1280x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "$0: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export SDL_AUDIODRIVER=none

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # user + system, in clock ticks
hz="$(getconf CLK_TCK)"

# Starts what a screen runs, in the background; prints its pid.
start() {
  local name="$1" store="$work/$1.sqlite"
  local common=(--size 576x1024 --seed 1 --store "$store" --quiet)
  case "$name" in
    level-select)
      echo "at 1.5 tap @play" >"$work/level-select.replay"
      "$game" "${common[@]}" --replay "$work/level-select.replay" >/dev/null 2>&1 & ;;
    play-334) "$game" "${common[@]}" --level 334 >/dev/null 2>&1 & ;;
    home) "$game" "${common[@]}" >/dev/null 2>&1 & ;;
    idle-loop) "$idle" --size 576x1024 >/dev/null 2>&1 & ;;
    *) echo "$0: no screen named $name" >&2; exit 2 ;;
  esac
  echo $!
}

printf "%-13s %s\n" "screen" "CPU of one core over each ${seconds} s window (the X server's beside it)"
for name in "${screens[@]}"; do
  pid="$(start "$name")"
  sleep 5  # launch, the screen's input lock, a fade, the balls dropping in, the banner coming up
  figures=()
  for _ in $(seq "$repeat"); do
    g0="$(ticks "$pid")"; x0="$(ticks "$xpid")"; t0="$(date +%s.%N)"
    sleep "$seconds"
    g1="$(ticks "$pid")"; x1="$(ticks "$xpid")"; t1="$(date +%s.%N)"
    figures+=("$(awk -v g="$((g1 - g0))" -v x="$((x1 - x0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
      'BEGIN { w = t1 - t0; printf "%.1f %% (X %.1f %%)", 100 * g / hz / w, 100 * x / hz / w }')")
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  printf "%-13s %s\n" "$name" "$(IFS=,; echo "${figures[*]}" | sed 's/,/, /g')"
done
