#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the C++ sources, with the per-file compile commands of the
# files preset (build/files, configured here when it is not: the dev build compiles each target as one
# file, so its commands name none of our sources). Fails on any finding.
#   check-tidy.sh          the sources changed since .ci/tidy-checked (the commit at which the whole tree was
#                          last found clean), and the sources that include a header changed since then
#   check-tidy.sh --all    every source; once it passes, commit its hash into .ci/tidy-checked
#   check-tidy.sh FILE...  just those
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/files
[ -f "$build/compile_commands.json" ] || cmake --preset files >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)

# Sources the desktop build compiles (the browser-only ones have no compile command here).
compiled() { grep -o '"file": "[^"]*"' "$build/compile_commands.json" | sed 's/"file": "//; s/"$//' | sed "s|^$PWD/||" | sort -u; }

if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(compiled)
elif [ $# -gt 0 ]; then
  files=("$@")
else
  base=$(cat .ci/tidy-checked 2>/dev/null || true)
  if [ -z "$base" ] || ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    echo "check-tidy: the commit in .ci/tidy-checked is not here; checking every source"
    mapfile -t files < <(compiled)
  else
    mapfile -t changed < <(git diff --name-only "$base" -- '*.cpp' '*.h')
    wanted=()
    for f in "${changed[@]}"; do
      [ -f "$f" ] || continue
      case "$f" in
        *.cpp) wanted+=("$f") ;;
        # By the path from the root or, for an include beside its source, by the file's name alone.
        *.h) mapfile -t -O "${#wanted[@]}" wanted < <(git grep -l -E "#include \"(${f%/*}/)?${f##*/}\"" -- '*.cpp' || true) ;;
      esac
    done
    mapfile -t files < <(printf '%s\n' "${wanted[@]}" | sort -u | comm -12 - <(compiled))
  fi
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no source changed since the tree was last checked whole"
  exit 0
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 2 clang-tidy -p "$build" --quiet >"$out" 2>/dev/null; then
  grep -E 'warning:|error:' "$out" | sed "s|^$PWD/||" | sort -u >&2
  echo "tidy: findings above (in ${#files[@]} sources checked)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} sources meet .clang-tidy"
