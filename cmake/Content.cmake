# Content baking. Everything the game reads at run time ends up under one folder, BW_BAKED_DIR:
#   art/**.svg           -> art/**.png          (rsvg-convert, at the picture's own size)
#   audio/Music/*.abc    -> audio/Music/*.ogg   (abc2midi, fluidsynth + TimGM6mb, sox, oggenc)
#   audio/SFX/*.sox      -> audio/SFX/*.ogg     (a checked sox effect chain)
#   scenes/, templates/, text/, *.json          copied as they are
#   fonts/                                      Noto Sans, Noto Sans Tamil, Noto Sans Devanagari
# One build rule per file, so a build bakes only what changed; the globs are re-checked on every
# build so that added and removed files are noticed.
set(BW_BAKED_DIR "${CMAKE_BINARY_DIR}/content")
set(BW_CONTENT_SOURCE_DIR "${CMAKE_SOURCE_DIR}/content")
set(BW_BAKE_WORK_DIR "${CMAKE_BINARY_DIR}/content-work")
set(BW_BAKE_TOOLS_DIR "${CMAKE_SOURCE_DIR}/tools/bake")

# The baked folder is cleared of files that no longer have a source; baking into the sources
# themselves (a build folder that is the source folder) would wipe them.
cmake_path(IS_PREFIX BW_CONTENT_SOURCE_DIR "${BW_BAKED_DIR}" NORMALIZE _bw_bakes_into_sources)
if(_bw_bakes_into_sources)
  message(FATAL_ERROR "Build in a separate folder (cmake -S . -B build); the baked content would land in content/.")
endif()

set(_bw_setup_hint "Run scripts/setup to install what the build needs, then configure again.")

function(_bw_require_program var name package)
  find_program(${var} ${name})
  if(NOT ${var})
    message(FATAL_ERROR "Content baking needs '${name}' (Debian package ${package}), which was not found. "
                        "${_bw_setup_hint}")
  endif()
endfunction()

_bw_require_program(BW_BASH bash bash)
_bw_require_program(BW_RSVG_CONVERT rsvg-convert librsvg2-bin)
_bw_require_program(BW_ABC2MIDI abc2midi abcmidi)
_bw_require_program(BW_FLUIDSYNTH fluidsynth fluidsynth)
_bw_require_program(BW_OGGENC oggenc vorbis-tools)
_bw_require_program(BW_SOX sox sox)

find_file(BW_SOUNDFONT TimGM6mb.sf2 PATHS /usr/share/sounds/sf2 /usr/local/share/sounds/sf2 NO_DEFAULT_PATH)
if(NOT BW_SOUNDFONT)
  message(FATAL_ERROR "Content baking needs the TimGM6mb soundfont (Debian package timgm6mb-soundfont), "
                      "which was not found. ${_bw_setup_hint}")
endif()

set(_bw_font_dirs /usr/share/fonts/truetype/noto /usr/local/share/fonts/truetype/noto /usr/share/fonts/noto)
set(_bw_fonts_required NotoSans-Regular.ttf NotoSansTamil-Regular.ttf NotoSansDevanagari-Regular.ttf)
set(_bw_fonts_optional NotoSans-Bold.ttf NotoSansTamil-Bold.ttf NotoSansDevanagari-Bold.ttf)

set(_bw_outputs "")

# Adds one build rule: OUTPUT (relative to BW_BAKED_DIR) is made from SOURCE by the command in the
# remaining arguments, and is remade when SOURCE or one of _bw_extra_depends (the script) changes.
function(_bw_bake output source comment)
  set(out "${BW_BAKED_DIR}/${output}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${ARGN}
    DEPENDS "${source}" ${_bw_extra_depends}
    COMMENT "${comment} ${output}"
    VERBATIM)
  set(_bw_outputs ${_bw_outputs} "${out}" PARENT_SCOPE)
endfunction()

set(_bw_env
    "${CMAKE_COMMAND}" -E env "RSVG_CONVERT=${BW_RSVG_CONVERT}" "ABC2MIDI=${BW_ABC2MIDI}"
    "FLUIDSYNTH=${BW_FLUIDSYNTH}" "SOX=${BW_SOX}" "OGGENC=${BW_OGGENC}" "${BW_BASH}")

# Art: the pictures of source/art/ baked into BW_BAKED_DIR/art/.
macro(_bw_bake_art source)
  file(GLOB_RECURSE _bw_svgs CONFIGURE_DEPENDS "${source}/art/*.svg")
  set(_bw_extra_depends "${BW_BAKE_TOOLS_DIR}/bake-svg.sh")
  foreach(svg IN LISTS _bw_svgs)
    file(RELATIVE_PATH rel "${source}" "${svg}")
    string(REGEX REPLACE "\\.svg$" ".png" png "${rel}")
    _bw_bake("${png}" "${svg}" "Baking picture" ${_bw_env} "${BW_BAKE_TOOLS_DIR}/bake-svg.sh" "${svg}"
             "${BW_BAKED_DIR}/${png}")
  endforeach()
endmacro()
_bw_bake_art("${BW_CONTENT_SOURCE_DIR}")

# Music.
file(GLOB _bw_scores CONFIGURE_DEPENDS "${BW_CONTENT_SOURCE_DIR}/audio/Music/*.abc")
set(_bw_extra_depends "${BW_BAKE_TOOLS_DIR}/bake-music.sh" "${BW_SOUNDFONT}")
foreach(abc IN LISTS _bw_scores)
  get_filename_component(name "${abc}" NAME_WLE)
  _bw_bake("audio/Music/${name}.ogg" "${abc}" "Baking music" ${_bw_env} "${BW_BAKE_TOOLS_DIR}/bake-music.sh"
           "${abc}" "${BW_BAKED_DIR}/audio/Music/${name}.ogg" "${BW_BAKE_WORK_DIR}/audio/Music" "${BW_SOUNDFONT}")
endforeach()

# Sound effects.
file(GLOB _bw_recipes CONFIGURE_DEPENDS "${BW_CONTENT_SOURCE_DIR}/audio/SFX/*.sox")
set(_bw_extra_depends "${BW_BAKE_TOOLS_DIR}/bake-sfx.sh")
foreach(recipe IN LISTS _bw_recipes)
  get_filename_component(name "${recipe}" NAME_WLE)
  _bw_bake("audio/SFX/${name}.ogg" "${recipe}" "Baking sound" ${_bw_env} "${BW_BAKE_TOOLS_DIR}/bake-sfx.sh"
           "${recipe}" "${BW_BAKED_DIR}/audio/SFX/${name}.ogg")
endforeach()

# What the game needs to know of each clip before it plays it, so that loading a scene opens no
# sound file.
_bw_require_program(BW_SOXI soxi sox)
set(_bw_clips "")
foreach(abc IN LISTS _bw_scores)
  get_filename_component(name "${abc}" NAME_WLE)
  list(APPEND _bw_clips "${BW_BAKED_DIR}/audio/Music/${name}.ogg")
endforeach()
foreach(recipe IN LISTS _bw_recipes)
  get_filename_component(name "${recipe}" NAME_WLE)
  list(APPEND _bw_clips "${BW_BAKED_DIR}/audio/SFX/${name}.ogg")
endforeach()
add_custom_command(
  OUTPUT "${BW_BAKED_DIR}/audio/clips.json"
  COMMAND "${CMAKE_COMMAND}" -E env "SOXI=${BW_SOXI}" "${BW_BASH}" "${BW_BAKE_TOOLS_DIR}/clip-manifest.sh"
          "${BW_BAKED_DIR}/audio" "${BW_BAKED_DIR}/audio/clips.json"
  DEPENDS ${_bw_clips} "${BW_BAKE_TOOLS_DIR}/clip-manifest.sh"
  COMMENT "Listing the baked clips"
  VERBATIM)
list(APPEND _bw_outputs "${BW_BAKED_DIR}/audio/clips.json")

# Scenes, templates and texts are read as they are. Hidden files (.gitkeep, editor droppings) stay
# out, and so do the files the caller names in _bw_not_copied (relative to source).
macro(_bw_copy_folders source)
  set(_bw_extra_depends "")
  foreach(folder ${ARGN})
    file(MAKE_DIRECTORY "${BW_BAKED_DIR}/${folder}")
    file(GLOB_RECURSE _bw_files CONFIGURE_DEPENDS "${source}/${folder}/*")
    foreach(src IN LISTS _bw_files)
      file(RELATIVE_PATH rel "${source}" "${src}")
      if(rel MATCHES "(^|/)\\." OR rel IN_LIST _bw_not_copied)
        continue()
      endif()
      _bw_bake("${rel}" "${src}" "Copying" "${CMAKE_COMMAND}" -E copy "${src}" "${BW_BAKED_DIR}/${rel}")
    endforeach()
  endforeach()
endmacro()
set(_bw_not_copied "")
_bw_copy_folders("${BW_CONTENT_SOURCE_DIR}" scenes templates text)

# Files of the content folder's own top level (the physics layer names) are read as they are too.
file(GLOB _bw_files CONFIGURE_DEPENDS "${BW_CONTENT_SOURCE_DIR}/*.json")
foreach(src IN LISTS _bw_files)
  get_filename_component(rel "${src}" NAME)
  _bw_bake("${rel}" "${src}" "Copying" "${CMAKE_COMMAND}" -E copy "${src}" "${BW_BAKED_DIR}/${rel}")
endforeach()

# Fonts.
foreach(font IN LISTS _bw_fonts_required _bw_fonts_optional)
  string(MAKE_C_IDENTIFIER "BW_FONT_${font}" var)
  find_file(${var} "${font}" PATHS ${_bw_font_dirs} NO_DEFAULT_PATH)
  if(NOT ${var})
    if(font IN_LIST _bw_fonts_required)
      list(JOIN _bw_font_dirs ", " dirs)
      message(FATAL_ERROR "The game needs the font ${font} (Debian package fonts-noto-core), which was not "
                          "found in ${dirs}. ${_bw_setup_hint}")
    endif()
    continue()
  endif()
  _bw_bake("fonts/${font}" "${${var}}" "Copying" "${CMAKE_COMMAND}" -E copy "${${var}}"
           "${BW_BAKED_DIR}/fonts/${font}")
endforeach()

# A file removed from content/ must not live on in the baked folder, where the game would still
# find it, nor a folder left empty by that, which an install would copy. This runs whenever the
# globs above change, as they re-run the configure step.
macro(_bw_remove_stale)
  file(GLOB_RECURSE _bw_present LIST_DIRECTORIES false "${BW_BAKED_DIR}/*")
  foreach(f IN LISTS _bw_present)
    if(NOT f IN_LIST _bw_outputs)
      file(REMOVE "${f}")
    endif()
  endforeach()
  file(GLOB_RECURSE _bw_folders LIST_DIRECTORIES true "${BW_BAKED_DIR}/*")
  list(SORT _bw_folders ORDER DESCENDING)  # a folder's own folders before it
  foreach(d IN LISTS _bw_folders)
    if(IS_DIRECTORY "${d}")
      file(GLOB _bw_inside "${d}/*")
      if(NOT _bw_inside)
        file(REMOVE_RECURSE "${d}")
      endif()
    endif()
  endforeach()
endmacro()
_bw_remove_stale()

add_custom_target(bw_content ALL DEPENDS ${_bw_outputs})

# The demo and test scenes (content/demo/: scenes, and the pictures and templates only they use),
# for the tests, the benchmarks and the development build, never installed or packaged: baked the
# same way into a folder of their own, searched before the game's. Its scenes/index.json lists the
# game's scenes and then the demo folder's own, so a demo scene has its place in the order too.
set(BW_DEMO_BAKED_DIR "${CMAKE_BINARY_DIR}/content-demo")
set(BW_DEMO_SOURCE_DIR "${BW_CONTENT_SOURCE_DIR}/demo")
set(_bw_game_baked_dir "${BW_BAKED_DIR}")
set(BW_BAKED_DIR "${BW_DEMO_BAKED_DIR}")
set(_bw_outputs "")
_bw_bake_art("${BW_DEMO_SOURCE_DIR}")
set(_bw_not_copied "scenes/index.json")
_bw_copy_folders("${BW_DEMO_SOURCE_DIR}" scenes templates)
set(_bw_extra_depends "${BW_CONTENT_SOURCE_DIR}/scenes/index.json" "${CMAKE_CURRENT_LIST_DIR}/DemoIndex.cmake")
_bw_bake("scenes/index.json" "${BW_DEMO_SOURCE_DIR}/scenes/index.json" "Listing the demo scenes after the game's"
         "${CMAKE_COMMAND}" "-DGAME=${BW_CONTENT_SOURCE_DIR}/scenes/index.json"
         "-DDEMO=${BW_DEMO_SOURCE_DIR}/scenes/index.json" "-DOUT=${BW_BAKED_DIR}/scenes/index.json"
         -P "${CMAKE_CURRENT_LIST_DIR}/DemoIndex.cmake")
set(_bw_extra_depends "")
_bw_remove_stale()
add_custom_target(bw_demo_content ALL DEPENDS ${_bw_outputs})
set(BW_BAKED_DIR "${_bw_game_baked_dir}")

unset(_bw_outputs)
unset(_bw_extra_depends)
