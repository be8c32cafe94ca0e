# Installs puppeteer-core and sirv into tools/web/node_modules with npm ci, again only when the lock file
# changed since the last install (sourced by run-probe.sh, tests/web/run.sh and ./play --web).
marblesort_web_node_modules() {
  local dir
  dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  if [ ! -f "$dir/node_modules/.package-lock.json" ] ||
    [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "web: npm ci (puppeteer-core, sirv)"
    npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error
  fi
}
