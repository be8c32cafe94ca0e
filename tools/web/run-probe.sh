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
# shellcheck source=node-modules.sh
source "$here/node-modules.sh"
marblesort_web_node_modules
exec node "$here/probe-test.mjs" "$out/site" "$@"
