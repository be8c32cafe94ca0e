#!/usr/bin/env bash
# Everything the probe needs, then the probe test: the web prefix (cached), the probe page, puppeteer-core,
# and the check in headless chromium. Arguments go to probe-test.mjs (--runs N, --cores LIST, --shot FILE).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
out="$repo/build/web-probe"
jobs=${MARBLESORT_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ -n "${MARBLESORT_JOBS:-}" ] || [ "$jobs" -le 6 ] || jobs=6

"$here/build-deps.sh"
cmake -S "$here/probe" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$here/web.cmake" >/dev/null
cmake --build "$out" -j "$jobs"
# npm ci again only when the lock file changed since the last install.
if [ ! -f "$here/node_modules/.package-lock.json" ] ||
  [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  echo "web probe: npm ci (puppeteer-core)"
  npm ci --prefix "$here" --no-audit --no-fund --loglevel=error
fi
exec node "$here/probe-test.mjs" "$out/site" "$@"
