# Loaded after each project() of a browser build (web.cmake arranges it). Finds the libraries of the web
# prefix, gives them the target names the desktop build links, adds the link options every page needs,
# and offers marblesort_web_site() to make a program a static site.
include_guard(GLOBAL)

# A new prefix (other versions, a changed build-deps.sh) must not be mixed with paths found in an old one.
if(DEFINED MARBLESORT_WEB_PREFIX_USED AND NOT MARBLESORT_WEB_PREFIX_USED STREQUAL MARBLESORT_WEB_PREFIX)
  get_property(_marblesort_vars DIRECTORY PROPERTY CACHE_VARIABLES)
  foreach(_marblesort_var IN LISTS _marblesort_vars)
    string(FIND "${${_marblesort_var}}" "${MARBLESORT_WEB_PREFIX_USED}/" _marblesort_at)
    if(_marblesort_at EQUAL 0)
      unset(${_marblesort_var} CACHE)
    endif()
  endforeach()
endif()
set(MARBLESORT_WEB_PREFIX_USED "${MARBLESORT_WEB_PREFIX}" CACHE INTERNAL "The web prefix the cache's paths are in")

# SDL2's own config already names its static library SDL2::SDL2; the others only export <name>-static.
find_package(SDL2 REQUIRED CONFIG)
string(FIND "${SDL2_DIR}" "${MARBLESORT_WEB_PREFIX}/" _marblesort_at)
if(NOT _marblesort_at EQUAL 0)
  message(FATAL_ERROR "SDL2 was found in ${SDL2_DIR}, not in the web prefix ${MARBLESORT_WEB_PREFIX} "
    "(Emscripten's own SDL2 config turns its SDL2 port on, which downloads): remove the build folder")
endif()
foreach(_marblesort_lib SDL2_image SDL2_ttf SDL2_mixer)
  find_package(${_marblesort_lib} REQUIRED CONFIG)
  if(NOT TARGET ${_marblesort_lib}::${_marblesort_lib})
    add_library(${_marblesort_lib}::${_marblesort_lib} INTERFACE IMPORTED)
    set_target_properties(${_marblesort_lib}::${_marblesort_lib} PROPERTIES
      INTERFACE_LINK_LIBRARIES ${_marblesort_lib}::${_marblesort_lib}-static)
  endif()
endforeach()
find_package(tinyxml2 REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)

# SDL2 built outside Emscripten's ports calls JavaScript helpers the linker does not keep by itself
# (the audio context's resume, dynCall). The list is read from a file because CMake mangles '$'.
set_property(TARGET SDL2::SDL2-static APPEND PROPERTY INTERFACE_LINK_OPTIONS
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/library-funcs.json")
# Levels, textures and sounds do not fit a fixed heap chosen in advance.
add_link_options(-sALLOW_MEMORY_GROWTH=1)

# marblesort_web_site(<target> ASSETS <folder> [MOUNT <path in the page>] [SHELL <html>] [PAGE_FILES <folder>])
# Makes <target> a plain static site in <binary dir>/site: index.html, index.js, index.wasm, and the
# folder's files packed into index.data, seen by the program under MOUNT (default /assets). With
# PAGE_FILES (a folder with manifest.webmanifest, sw.js and icons/), the site is finished after each link
# by tools/web/finish-site.mjs: hashed names, the web app's files, precompressed copies.
function(marblesort_web_site target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ASSETS;MOUNT;SHELL;PAGE_FILES" "")
  if(NOT arg_ASSETS)
    message(FATAL_ERROR "marblesort_web_site(${target}): ASSETS <folder> is required")
  endif()
  if(NOT arg_MOUNT)
    set(arg_MOUNT /assets)
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/site")
  target_link_options(${target} PRIVATE "SHELL:--preload-file '${arg_ASSETS}@${arg_MOUNT}'"
    # Emscripten 3.1.6 as Debian ships it breaks while minifying the page (a list where a string belongs).
    -sMINIFY_HTML=0)
  # The packed assets and the page change with these files, so the link must rerun when they do.
  file(GLOB_RECURSE _assets CONFIGURE_DEPENDS "${arg_ASSETS}/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_assets})
  if(arg_SHELL)
    target_link_options(${target} PRIVATE "SHELL:--shell-file '${arg_SHELL}'")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${arg_SHELL}")
  endif()
  if(arg_PAGE_FILES)
    find_program(MARBLESORT_NODE NAMES node nodejs REQUIRED)
    file(GLOB_RECURSE _page_files CONFIGURE_DEPENDS "${arg_PAGE_FILES}/*")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_page_files}
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/finish-site.mjs")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${MARBLESORT_NODE}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/finish-site.mjs"
        "${CMAKE_CURRENT_BINARY_DIR}/site" "${arg_PAGE_FILES}"
      VERBATIM)
  endif()
endfunction()
