#!/usr/bin/env bash
# The browser test with everything it needs: the web libraries (tools/web/build-deps.sh, cached outside the
# build tree), the web build (build/web), the desktop's marblesort for the headless reference (build/dev),
# puppeteer-core, then tests/web/browser-test.mjs in Debian's headless chromium. Arguments go to the test.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
jobs=${MARBLESORT_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ -n "${MARBLESORT_JOBS:-}" ] || [ "$jobs" -le 6 ] || jobs=6

source tools/scripts/deps.sh
marblesort_install_missing fonttools  # the page's font is cut down to what the game shows
tools/web/build-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs" --target marblesort
# shellcheck source=../../tools/web/node-modules.sh
source tools/web/node-modules.sh
marblesort_web_node_modules
exec node tests/web/browser-test.mjs "$@"
