# Installing the desktop game under a prefix, and its Debian package:
#   <prefix>/bin/bubblewake                      the program; it finds the rest from its own folder
#   <prefix>/lib/bubblewake/libSDL2-2.0.so.0     the SDL built without its audio (run path $ORIGIN/../lib/bubblewake)
#   <prefix>/share/bubblewake/content/           the baked scenes, templates, pictures, sounds and fonts
#   <prefix>/share/applications/, metainfo/, icons/hicolor/   the desktop's menu entry, its catalogue entry
#                                                              and the icon at 48, 128, 256 and scalable
# Saved preferences and play statistics stay in the player's XDG data folder.
include(GNUInstallDirs)

set(BW_APP_ID org.bubblewake.bubblewake)
# The day this version was released, for the catalogue's releases entry.
set(BW_RELEASE_DATE 2027-01-03)
set(BW_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(BW_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")
set(BW_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/bubblewake")

install(TARGETS bubblewake RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${BW_BAKED_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/bubblewake/content")

if(BW_SDL_PREFIX AND EXISTS "${BW_SDL_PREFIX}/lib/libSDL2-2.0.so.0")
  file(REAL_PATH "${BW_SDL_PREFIX}/lib/libSDL2-2.0.so.0" _bw_sdl_library)
  install(FILES "${_bw_sdl_library}" DESTINATION "${BW_PRIVATE_LIBDIR}" RENAME libSDL2-2.0.so.0)
  file(RELATIVE_PATH _bw_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${BW_PRIVATE_LIBDIR}")
  set_target_properties(bubblewake PROPERTIES INSTALL_RPATH "$ORIGIN/${_bw_bin_to_lib}")
  set(BW_CARRIES_SDL ON)
else()
  set(BW_CARRIES_SDL OFF)
endif()

# Icons baked from the game's own art, as the content is.
set(_bw_icon_svg "${BW_PACKAGING_DIR}/bubblewake.svg")
set(_bw_icon_pngs)
foreach(size 48 128 256)
  set(png "${BW_PACKAGING_OUT}/icons/${size}/${BW_APP_ID}.png")
  add_custom_command(OUTPUT "${png}"
                     COMMAND ${CMAKE_COMMAND} -E make_directory "${BW_PACKAGING_OUT}/icons/${size}"
                     COMMAND "${BW_RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${_bw_icon_svg}"
                     DEPENDS "${_bw_icon_svg}" VERBATIM)
  list(APPEND _bw_icon_pngs "${png}")
  install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(bw_icons ALL DEPENDS ${_bw_icon_pngs})
install(FILES "${_bw_icon_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${BW_APP_ID}.svg")

configure_file("${BW_PACKAGING_DIR}/${BW_APP_ID}.metainfo.xml.in" "${BW_PACKAGING_OUT}/${BW_APP_ID}.metainfo.xml"
               @ONLY)
install(FILES "${BW_PACKAGING_DIR}/${BW_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${BW_PACKAGING_OUT}/${BW_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The Debian package. dpkg-shlibdeps finds Debian's packages for every library the program and the
# carried SDL link; OpenAL Soft is opened at run time (by a shown window only), so it is named here.
set(CPACK_PACKAGE_NAME bubblewake)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The bubblewake developers")
set(CPACK_PACKAGE_CONTACT "The bubblewake developers <bubblewake@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait arcade game: a bubble mage over a storybook village")
set(CPACK_PACKAGE_DESCRIPTION "Steer a bubble mage over a bright village, free the villagers caught by \
the wizard's spell and catch their spell juice. English, Tamil and Hindi.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(BW_CARRIES_SDL)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${BW_SDL_PREFIX}/lib")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libopenal1")
set(CPACK_STRIP_FILES ON)
include(CPack)
