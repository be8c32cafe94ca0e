#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, freetype, tinyxml2,
# nlohmann-json) for Emscripten, from Debian's source packages of the very versions the desktop build uses,
# into one static prefix cached outside the build tree. The cache key is made of those versions, the
# toolchain's and this script's own content, so a second run costs nothing.
#
#   tools/web/build-deps.sh                     install what is missing, build the prefix unless cached
#   tools/web/build-deps.sh --print-prefix      print where the prefix for the current versions lives
#   tools/web/build-deps.sh --regen-sdl2-checks rerun SDL2's configure checks and rewrite sdl2-checks.cmake
#
# Environment: MARBLESORT_WEB_DEPS_CACHE (cache folder, default ~/.cache/marblesort/web-deps),
# MARBLESORT_JOBS (parallel jobs, default: the cores, at most 6).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
checks_file="$here/sdl2-checks.cmake"
cache_root=$(realpath -m "${MARBLESORT_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/marblesort/web-deps}")
emscripten_toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# The desktop build's -dev packages name the Debian source packages (and versions) to build.
dev_packages=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfreetype-dev
  libtinyxml2-dev nlohmann-json3-dev)
# What the web build needs on top of the desktop build's packages.
web_packages=(
  emscripten   # compiler, linker and the browser's C/C++ runtime
  dpkg-dev     # apt-get source unpacks and patches with dpkg-source
  xz-utils     # Debian's source tarballs
  chromium     # the browser the tests drive
)

say() { echo "web deps: $*"; }
die() { echo "web deps: error: $*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# "source version" of the Debian source package behind each desktop -dev package, one a line.
source_versions() {
  local p line
  for p in "${dev_packages[@]}"; do
    line=$(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$p" 2>/dev/null) ||
      die "$p is not installed (tools/web/build-deps.sh installs it)"
    echo "$line"
  done
}

toolchain_version() {
  dpkg-query -W -f='emscripten ${Version}\n' emscripten 2>/dev/null || die "emscripten is not installed"
  cmake --version | head -n 1
}

cache_key() {
  { source_versions; toolchain_version; sha256sum "$here/build-deps.sh" "$checks_file" "$here/freetype-modules.h" | cut -d' ' -f1; } |
    sha256sum | cut -c1-16
}

jobs() {
  local n
  n=${MARBLESORT_JOBS:-$(nproc 2>/dev/null || echo 2)}
  [ -n "${MARBLESORT_JOBS:-}" ] || [ "$n" -le 6 ] || n=6
  echo "$n"
}

# emcc's JavaScript passes need Debian's node modules (acorn), which a node from another vendor does not
# search; and CMake's emulator must be a plain node (the toolchain's default adds a flag node 20 refuses).
setup_node() {
  [ -d /usr/share/nodejs ] && export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  node_bin=$(command -v node || command -v nodejs) || die "node is not installed"
}

install_packages() {
  # shellcheck source=../scripts/deps.sh
  source "$repo/tools/scripts/deps.sh"
  marblesort_install_missing "${web_packages[@]}"
}

# The sources need a deb-src entry: one of our own, for the same archive and suites as the binary entries.
ensure_source_index() {
  local missing=0 src ver
  while read -r src ver; do
    apt-cache showsrc --only-source "$src" 2>/dev/null | grep -x "Version: $ver" >/dev/null || missing=1
  done < <(source_versions)
  [ "$missing" -eq 0 ] && return 0

  local list=/etc/apt/sources.list.d/marblesort-deb-src.sources
  if [ ! -e "$list" ]; then
    [ -r /etc/apt/sources.list.d/debian.sources ] || die "no /etc/apt/sources.list.d/debian.sources to copy"
    say "adding $list (deb-src for the archive and suites of debian.sources)"
    sed -e '/^#/d' -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      as_root tee "$list" >/dev/null
  fi
  say "apt-get update (for the source index)"
  as_root apt-get update -qq
  while read -r src ver; do
    apt-cache showsrc --only-source "$src" 2>/dev/null | grep -x "Version: $ver" >/dev/null ||
      die "the archive has no source $src $ver (the version the desktop build uses)"
  done < <(source_versions)
}

fetch_sources() {
  local dest=$1 args=() src ver
  while read -r src ver; do args+=("$src=$ver"); done < <(source_versions)
  say "apt-get source ${args[*]}"
  # As root, apt would hand the download to its sandbox user, who cannot write into a home folder.
  local sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
  (cd "$dest" && apt-get source -qq --only-source "${sandbox[@]}" "${args[@]}" >"$logs/apt-source.log" 2>&1) ||
    { tail -n 20 "$logs/apt-source.log" >&2; die "apt-get source failed"; }
}

source_dir() {
  local d
  d=$(find "$src_root" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  [ -n "$d" ] || die "no unpacked source for $1"
  echo "$d"
}

# cmake_build NAME SOURCE [cmake arguments]: configure, build and install one library into the prefix
# (extra_cflags=... before the call adds C compiler flags).
cmake_build() {
  local name=$1 src=$2; shift 2
  local build="$work/build/$name" log="$logs/$name.log" t0=$SECONDS
  if ! {
    cmake -S "$src" -B "$build" -G "Unix Makefiles" \
      -DCMAKE_TOOLCHAIN_FILE="$emscripten_toolchain" -DCMAKE_CROSSCOMPILING_EMULATOR="$node_bin" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_FIND_ROOT_PATH="$destdir" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_C_FLAGS="-ffile-prefix-map=$work/src=. ${extra_cflags:-}" -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$work/src=." \
      -DBUILD_TESTING=OFF "$@" &&
      cmake --build "$build" -j "$(jobs)" && DESTDIR="$destdir" cmake --install "$build"
  } >"$log" 2>&1; then
    cp "$log" "$cache_root/last-failure.log"
    tail -n 30 "$log" >&2
    die "$name failed (whole log: $cache_root/last-failure.log)"
  fi
  say "built $name in $((SECONDS - t0)) s"
}

# Only what the game uses goes into the page: the joystick subsystem for gamepads (the browser's Gamepad API
# behind SDL's game controllers; no virtual joysticks, which only tests attach), no haptic, sensor, power or
# locale subsystem (the game opens none in the browser; without haptic its vibration finds no device, as on
# a desktop without one), and SDL's own small iconv instead of libc's, whose legacy code-page tables alone
# are 140 KB gzipped.
sdl2_args=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  -DSDL_JOYSTICK=ON -DSDL_VIRTUAL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
  -DSDL_LOCALE=OFF -DSDL_SYSTEM_ICONV=OFF)
# Surface features nothing in the game asks for: YUV pixel formats (video) and run-length-encoded colour keys.
sdl2_cflags="-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0"

# FreeType with the TrueType driver, the sfnt tables and the anti-aliasing renderer only (the module list in
# freetype-modules.h; the game's one font is a hinted TrueType file drawn by its own bytecode, so neither the
# auto-hinter nor any other font format is used), and without support for what that font does not have:
# compressed or Mac resource-fork files, variations, colour layers, SVG glyphs, BDF properties.
trim_freetype() {
  local src=$1
  cp "$here/freetype-modules.h" "$src/include/freetype/config/ftmodule.h"
  local option
  for option in FT_CONFIG_OPTION_USE_LZW FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_MAC_FONTS FT_CONFIG_OPTION_SVG \
    TT_CONFIG_OPTION_GX_VAR_SUPPORT TT_CONFIG_OPTION_COLOR_LAYERS TT_CONFIG_OPTION_BDF; do
    grep -q "^#define $option\b" "$src/include/freetype/config/ftoption.h" ||
      die "freetype's ftoption.h has no '#define $option' to switch off"
    sed -i "s|^#define $option\b.*|/* & (off for Marble Sort's page) */|" "$src/include/freetype/config/ftoption.h"
  done
}

# SDL2's configure runs a few hundred serial compiler checks, each a full emcc run (minutes). Their results
# for this SDL2 and this Emscripten are recorded in sdl2-checks.cmake; it is used only when both match.
sdl2_check_args() {
  local want
  want="# for $(source_versions | grep '^libsdl2 ') / $(toolchain_version | head -n 1)"
  if [ -f "$checks_file" ] && grep -qxF "$want" "$checks_file"; then
    echo "$checks_file"
  else
    say "sdl2-checks.cmake does not match this SDL2 and Emscripten: configuring SDL2 from scratch (slow);" \
      "tools/web/build-deps.sh --regen-sdl2-checks records it again" >&2
  fi
}

build_all() {
  local checks
  checks=$(sdl2_check_args)
  extra_cflags=$sdl2_cflags cmake_build SDL2 "$(source_dir libsdl2)" ${checks:+-C "$checks"} "${sdl2_args[@]}"
  trim_freetype "$(source_dir freetype)"
  cmake_build freetype "$(source_dir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  # stb_image and miniz live in SDL2_image's own tree: PNG (load and save) and BMP without libpng or zlib.
  # "Vendored" also keeps its installed config from asking for a libpng nobody links.
  cmake_build SDL2_image "$(source_dir libsdl2-image)" -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_BMP=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  cmake_build SDL2_ttf "$(source_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF
  # The game's sounds are MP3 (dr_mp3, in SDL2_mixer's tree) and WAV; every other codec stays out.
  cmake_build SDL2_mixer "$(source_dir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF
  cmake_build tinyxml2 "$(source_dir tinyxml2)" -Dtinyxml2_BUILD_TESTING=OFF
  cmake_build nlohmann_json "$(source_dir nlohmann-json3)" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

# Nothing in the prefix may point back into the temporary folder it was built in (the source paths that
# __FILE__ leaves in the archives are mapped to relative ones above).
check_no_build_paths() {
  local leaks
  leaks=$(grep -rlF "$work" "$stage" 2>/dev/null || true)
  [ -z "$leaks" ] || die "these files name the build folder: $leaks"
}

write_manifest() {
  { echo "# Emscripten libraries for Marble Sort's browser build, made by tools/web/build-deps.sh"
    source_versions; toolchain_version; } >"$stage/versions.txt"
}

# Work in a temporary folder beside the cache entry, so an interrupted run leaves nothing half-made and
# the finished prefix moves into place in one rename. The libraries are built for their final place and
# installed under a DESTDIR (so pkg-config files and sdl2-config name the real prefix); the later ones
# find the earlier ones there through CMake's find root.
build_prefix() {
  prefix=$1
  local t0=$SECONDS
  work=$(mktemp -d "$cache_root/.build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  destdir="$work/destdir" stage="$work/destdir$prefix" src_root="$work/src" logs="$work/logs"
  mkdir -p "$stage" "$src_root" "$logs"
  fetch_sources "$src_root"
  build_all
  check_no_build_paths
  write_manifest
  mv "$stage" "$prefix"
  say "ready in $((SECONDS - t0)) s: $prefix"
}

# A second run waits for a first one (another worktree, say) instead of building the same thing twice.
lock_cache() {
  mkdir -p "$cache_root"
  exec 9>"$cache_root/.lock"
  if ! flock -n 9; then
    say "waiting for another build-deps run to finish"
    flock 9
  fi
  # Left by a run that was killed outright: no run holds the lock now, so nobody is using them.
  find "$cache_root" -mindepth 1 -maxdepth 1 -name '.build.*' -exec rm -rf {} +
}

# Entries for other versions or other copies of this script, unused for a month (each use touches its own).
prune_unused() {
  find "$cache_root" -mindepth 1 -maxdepth 1 -type d -regextype posix-extended -regex '.*/[0-9a-f]{16}' -mtime +30 -print |
    while read -r old; do say "removing $old (unused for a month)"; rm -rf "$old"; done
}

regen_sdl2_checks() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  local tmp=$work
  src_root="$tmp/src" logs="$tmp/logs"
  mkdir -p "$src_root" "$logs"
  fetch_sources "$src_root"
  say "configuring SDL2 without recorded checks (minutes)"
  cmake -S "$(source_dir libsdl2)" -B "$tmp/sdl2" -DCMAKE_TOOLCHAIN_FILE="$emscripten_toolchain" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$node_bin" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    "${sdl2_args[@]}" >"$logs/sdl2.log" 2>&1 || { tail -n 30 "$logs/sdl2.log" >&2; die "SDL2 configure failed"; }
  # Every check_* result is an INTERNAL cache entry documented "Have ..." or "Test ...".
  { echo "# SDL2's configure check results under Emscripten, recorded by tools/web/build-deps.sh --regen-sdl2-checks."
    echo "# for $(source_versions | grep '^libsdl2 ') / $(toolchain_version | head -n 1)"
    awk '/^\/\// { doc = substr($0, 3); next }
         /^[A-Za-z0-9_]+:INTERNAL=/ && doc ~ /^(Have|Test) / {
           name = $0; sub(/:.*/, "", name); value = $0; sub(/^[^=]*=/, "", value)
           printf "set(%s \"%s\" CACHE INTERNAL \"%s\")\n", name, value, doc }' "$tmp/sdl2/CMakeCache.txt"
  } >"$checks_file"
  say "wrote $checks_file ($(grep -c '^set(' "$checks_file") results)"
}

main() {
  # A signal ends the run through exit, so the EXIT trap removes the temporary folder.
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
  case "${1:-}" in
    --print-prefix) local k; k=$(cache_key); echo "$cache_root/$k"; return ;;
    --regen-sdl2-checks) install_packages; setup_node; ensure_source_index; regen_sdl2_checks; return ;;
    "") ;;
    *) die "unknown argument $1 (see the top of tools/web/build-deps.sh)" ;;
  esac
  install_packages
  setup_node
  local key prefix
  key=$(cache_key)
  prefix="$cache_root/$key"
  say "key $key: $(source_versions | tr '\n' ',' | sed 's/,$//; s/,/, /g')"
  if [ -d "$prefix" ]; then
    touch "$prefix"
    say "cached: $prefix"
    return
  fi
  lock_cache
  prune_unused
  if [ -d "$prefix" ]; then
    say "cached: $prefix"
    return
  fi
  ensure_source_index
  say "building into $prefix with $(jobs) jobs"
  build_prefix "$prefix"
}

main "$@"
