# The browser build (emcmake): the same engine layer and game, compiled to WebAssembly against the
# libraries tools/web/build-libs made into BW_WEB_PREFIX. Only the game is built; the content is
# baked as for the desktop and packaged with the page.
set(BW_WEB_PREFIX "" CACHE PATH "Prefix with the libraries built for the browser (tools/web/build-libs)")
if(NOT BW_WEB_PREFIX OR NOT EXISTS "${BW_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "The browser build needs BW_WEB_PREFIX, the prefix tools/web/build-libs prints; use scripts/web.")
endif()

# Nothing of this build runs on the build machine: tests, benchmarks and fuzzers stay desktop-only,
# and the header check has already been done by the desktop build.
set(BW_BUILD_TESTS OFF)
set(BW_BUILD_BENCH OFF)
set(BW_FUZZ OFF)
set(BW_HEADER_CHECK OFF)

# The game links its component types whole, as on the desktop; wasm-ld takes the same flags as ld.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Content is baked by the build machine's own tools from its own files (the soundfont, the fonts),
# which lie outside the browser's root; headers and libraries still come only from inside it.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
list(APPEND CMAKE_PREFIX_PATH "${BW_WEB_PREFIX}")
list(APPEND CMAKE_FIND_ROOT_PATH "${BW_WEB_PREFIX}")

# The libraries are static, so pkg-config must name what they need in turn. OpenAL is the browser's
# own (Emscripten's -lopenal), and SDL_image and SDL_ttf install no .pc file for this platform; theirs
# are written here.
set(_bw_web_pc "${CMAKE_BINARY_DIR}/web-pkgconfig")
file(WRITE "${_bw_web_pc}/openal.pc" "Name: openal\nDescription: Emscripten's OpenAL\nVersion: 1.1\nLibs: -lopenal\n")
foreach(_bw_lib "SDL2_image;sdl2" "SDL2_ttf;sdl2 freetype2 harfbuzz")
  list(GET _bw_lib 0 _bw_name)
  list(GET _bw_lib 1 _bw_requires)
  if(NOT EXISTS "${BW_WEB_PREFIX}/lib/pkgconfig/${_bw_name}.pc")
    file(WRITE "${_bw_web_pc}/${_bw_name}.pc"
         "Name: ${_bw_name}\nDescription: ${_bw_name}\nVersion: 2\nRequires: ${_bw_requires}\n"
         "Cflags: -I${BW_WEB_PREFIX}/include/SDL2\nLibs: -L${BW_WEB_PREFIX}/lib -l${_bw_name}\n")
  endif()
endforeach()
set(ENV{PKG_CONFIG_LIBDIR} "${BW_WEB_PREFIX}/lib/pkgconfig:${BW_WEB_PREFIX}/share/pkgconfig:${_bw_web_pc}")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)

# nlohmann-json is headers only: the system's copy is used through a folder that holds nothing else,
# since the system's include folder itself would hide the browser's C library.
find_path(BW_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT BW_JSON_INCLUDE)
  message(FATAL_ERROR "The browser build needs nlohmann-json's headers (Debian package nlohmann-json3-dev).")
endif()
set(_bw_web_json "${CMAKE_BINARY_DIR}/web-json")
file(MAKE_DIRECTORY "${_bw_web_json}/include")
file(CREATE_LINK "${BW_JSON_INCLUDE}/nlohmann" "${_bw_web_json}/include/nlohmann" SYMBOLIC)
# tweeny, headers only too, is found on the desktop in the system's folder; here through the same one.
find_path(BW_TWEENY_INCLUDE tweeny/tweeny.h PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT BW_TWEENY_INCLUDE)
  message(FATAL_ERROR "The browser build needs tweeny's headers (Debian package libtweeny-dev).")
endif()
file(CREATE_LINK "${BW_TWEENY_INCLUDE}/tweeny" "${_bw_web_json}/include/tweeny" SYMBOLIC)
# On the desktop every file sees them from the system's folder; so here.
include_directories(SYSTEM "${_bw_web_json}/include")
file(WRITE "${_bw_web_json}/nlohmann_jsonConfig.cmake"
     "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
     "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
     "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES\n"
     "                        \"${_bw_web_json}/include\")\n"
     "endif()\n")
# The version check is the system copy's own.
find_file(BW_JSON_VERSION_FILE nlohmann_jsonConfigVersion.cmake
          PATHS /usr/share/cmake/nlohmann_json /usr/lib/cmake/nlohmann_json /usr/local/share/cmake/nlohmann_json
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT BW_JSON_VERSION_FILE)
  message(FATAL_ERROR "The browser build needs nlohmann-json's CMake files (Debian package nlohmann-json3-dev).")
endif()
file(WRITE "${_bw_web_json}/nlohmann_jsonConfigVersion.cmake" "include(\"${BW_JSON_VERSION_FILE}\")\n")
set(nlohmann_json_DIR "${_bw_web_json}" CACHE PATH "" FORCE)

# What the browser's own libraries leave out and the engine names.
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/src/platform/web/include")
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/web/FloatCharConv.h")
# Its clang wants coroutines from std, which its library does not have yet (platform/scene/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The game reads its settings back after a bad file as it would on a desktop: json and the loader
# throw and catch, so exceptions are caught in the browser too.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page (web/index.html) loads bubblewake.js, which fetches bubblewake.wasm and the content's
# packages (tools/web/make-packages says which file goes in which): core before the program starts,
# the others when a scene first needs them. The game's site is site/; the development build's,
# site-dev/, also carries the demo scenes (demo_dir) in a package of their own, fetched with core.
function(bw_web_game target content_dir demo_dir)
  # The page and what it loads, and nothing else of the build, in one folder to serve.
  if(demo_dir)
    set(site "${CMAKE_BINARY_DIR}/site-dev")
  else()
    set(site "${CMAKE_BINARY_DIR}/site")
  endif()
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site}" OUTPUT_NAME bubblewake)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFORCE_FILESYSTEM=1 -lidbfs.js
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/tools/web/make-packages" "${content_dir}"
                             "$<TARGET_FILE_DIR:${target}>" ${demo_dir})
  # The packages are made after each link: a changed bake must link again.
  add_custom_command(TARGET bw_content POST_BUILD COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/web-content.stamp")
  if(demo_dir)
    add_custom_command(TARGET bw_demo_content POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/web-content.stamp")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_BINARY_DIR}/web-content.stamp")
  if(NOT EXISTS "${CMAKE_BINARY_DIR}/web-content.stamp")
    file(TOUCH "${CMAKE_BINARY_DIR}/web-content.stamp")
  endif()
  foreach(page index.html manifest.webmanifest)
    add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
                       "${CMAKE_SOURCE_DIR}/web/${page}" "$<TARGET_FILE_DIR:${target}>/${page}")
  endforeach()
  # The page's icons (the tab's, the home screen's) are the game's own picture, baked here.
  find_program(BW_RSVG_CONVERT rsvg-convert REQUIRED)
  set(_bw_icon "${CMAKE_SOURCE_DIR}/content/art/App/icon.svg")
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
                     "${_bw_icon}" "$<TARGET_FILE_DIR:${target}>/icon.svg")
  foreach(size 48 192 512)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${BW_RSVG_CONVERT} -w ${size} -h ${size} "${_bw_icon}"
                               -o "$<TARGET_FILE_DIR:${target}>/icon-${size}.png")
  endforeach()
  # Last: the service worker lists every file of the site with its hash.
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/tools/web/make-offline"
                             "${CMAKE_SOURCE_DIR}/web/sw.js" "$<TARGET_FILE_DIR:${target}>")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/sw.js"
               "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest" "${_bw_icon}"
               "${CMAKE_SOURCE_DIR}/tools/web/make-packages")
endfunction()
