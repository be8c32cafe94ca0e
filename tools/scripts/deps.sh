# Installs the Debian packages the build needs that are missing (sourced by ./play, ./test and .ci/run).
# Uses apt-get as root and sudo apt-get otherwise, and says what it installs (on standard error).
marblesort_packages=(
  build-essential cmake pkg-config            # compiler and build system
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev  # window, images, text, sound
  libsqlite3-dev                              # the save file
  libtinyxml2-dev                             # particle descriptions
  nlohmann-json3-dev                          # state dumps
  libgtest-dev libgmock-dev libbenchmark-dev  # tests and benchmarks
  libegl-mesa0 libgl1-mesa-dri                # OpenGL without a display, for the window's drawing tests
  valgrind                                    # bench/screens counts instructions through its header
)

marblesort_install_missing() {
  local missing=()
  local p
  for p in "${marblesort_packages[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # On standard error, with apt-get's own output: standard output is the program's (./play ... --dump -).
  echo "Installing missing Debian packages: ${missing[*]}" >&2
  local apt=(apt-get)
  [ "$(id -u)" -ne 0 ] && apt=(sudo apt-get)
  export DEBIAN_FRONTEND=noninteractive
  "${apt[@]}" update -qq >&2
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2
}
