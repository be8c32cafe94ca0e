# CMake toolchain for the browser build: Debian's Emscripten, a node that can run emcc's JavaScript passes,
# and the library prefix tools/web/build-deps.sh builds. After every project() it loads web-targets.cmake,
# which gives those libraries the target names the desktop build links.
#
#   cmake --preset web                                                     (the game)
#   cmake -S tools/web/probe -B build/web-probe -DCMAKE_TOOLCHAIN_FILE=$PWD/tools/web/web.cmake
#
# The prefix is the one `build-deps.sh --print-prefix` names for the installed versions, unless
# MARBLESORT_WEB_PREFIX (a cache variable or the environment) names another.

set(_marblesort_web_dir "${CMAKE_CURRENT_LIST_DIR}")

if(NOT MARBLESORT_WEB_PREFIX)
  if(DEFINED ENV{MARBLESORT_WEB_PREFIX})
    set(MARBLESORT_WEB_PREFIX "$ENV{MARBLESORT_WEB_PREFIX}")
  else()
    execute_process(COMMAND "${_marblesort_web_dir}/build-deps.sh" --print-prefix
      OUTPUT_VARIABLE MARBLESORT_WEB_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_VARIABLE _marblesort_web_error RESULT_VARIABLE _marblesort_web_result)
    if(NOT _marblesort_web_result EQUAL 0)
      message(FATAL_ERROR "tools/web/build-deps.sh --print-prefix failed: ${_marblesort_web_error}")
    endif()
  endif()
endif()
if(NOT IS_DIRECTORY "${MARBLESORT_WEB_PREFIX}/lib/cmake/SDL2")
  message(FATAL_ERROR "The browser build's libraries are not built (no ${MARBLESORT_WEB_PREFIX}): "
    "run tools/web/build-deps.sh first")
endif()
# try_compile projects read this file again: hand them the prefix instead of asking the script each time.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MARBLESORT_WEB_PREFIX)

# Emscripten's default emulator adds a flag that node 20 refuses; a plain node runs the tests' output.
find_program(MARBLESORT_WEB_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${MARBLESORT_WEB_NODE}" CACHE FILEPATH "Runs the build's programs")

# emcc's JavaScript passes need Debian's node modules (acorn), which a node from another vendor does not
# search: give emcc NODE_PATH here (configure checks) and at every link of the build.
if(IS_DIRECTORY /usr/share/nodejs)
  if("$ENV{NODE_PATH}" STREQUAL "")
    set(ENV{NODE_PATH} "/usr/share/nodejs")
  elseif(NOT ":$ENV{NODE_PATH}:" MATCHES ":/usr/share/nodejs:")
    set(ENV{NODE_PATH} "/usr/share/nodejs:$ENV{NODE_PATH}")
  endif()
  foreach(_marblesort_lang C CXX)
    set(CMAKE_${_marblesort_lang}_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
  endforeach()
endif()

if(DEFINED ENV{EMSCRIPTEN})
  include("$ENV{EMSCRIPTEN}/cmake/Modules/Platform/Emscripten.cmake")
else()
  include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
endif()

# First: Emscripten's sysroot has an SDL2 config of its own that switches its SDL2 port on (a download).
list(PREPEND CMAKE_FIND_ROOT_PATH "${MARBLESORT_WEB_PREFIX}")
set(CMAKE_PROJECT_INCLUDE "${_marblesort_web_dir}/web-targets.cmake")
