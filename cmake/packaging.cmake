# Installing the game: on a desktop like any desktop game, for the console as
# the .gpe and icon pair its launcher lists.

if(ACCORDION_STATIC)
  # The static libraries of SDL, SDL_image and SDL_mixer need theirs after them.
  target_link_options(accordion PRIVATE -static)
  target_link_libraries(accordion PRIVATE ${SDL_STATIC_LDFLAGS})
endif()

set(ACCORDION_ICON ${CMAKE_SOURCE_DIR}/assets/icon.png)

if(GP2X)
  # `make gp2x`: the folder to copy onto the console's SD card, and a zip of it.
  set(GP2X_PACKAGE_DIR ${CMAKE_BINARY_DIR}/gp2x/accordion)
  set(GP2X_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/gp2x/accordion-gp2x.zip)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/gp2x)
  if(CMAKE_STRIP)
    set(strip_gpe COMMAND ${CMAKE_STRIP} ${GP2X_PACKAGE_DIR}/accordion.gpe)
  endif()
  add_custom_command(
    OUTPUT ${GP2X_PACKAGE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${GP2X_PACKAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GP2X_PACKAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:accordion> ${GP2X_PACKAGE_DIR}/accordion.gpe
    ${strip_gpe}
    COMMAND ${CMAKE_COMMAND} -E copy ${ACCORDION_ICON} ${GP2X_PACKAGE_DIR}/accordion.png
    COMMAND ${CMAKE_COMMAND} -E tar cf ${GP2X_PACKAGE_ZIP} --format=zip accordion
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/gp2x
    DEPENDS accordion ${ACCORDION_ICON}
    COMMENT "Packing accordion.gpe and its launcher icon")
  add_custom_target(gp2x ALL DEPENDS ${GP2X_PACKAGE_ZIP})

  install(PROGRAMS $<TARGET_FILE:accordion> DESTINATION accordion RENAME accordion.gpe)
  install(FILES ${ACCORDION_ICON} DESTINATION accordion RENAME accordion.png)
else()
  # A desktop game as Debian lays one out: the program (bin/, or games/ in the
  # Debian package), its menu entry and icons, the software centre's metadata
  # and the manual page.
  include(GNUInstallDirs)
  install(TARGETS accordion RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/accordion.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 32 64 128)
    if(size EQUAL 32)
      set(icon ${ACCORDION_ICON})
    else()
      set(icon ${CMAKE_SOURCE_DIR}/assets/icon-${size}.png)
    endif()
    install(FILES ${icon}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME accordion.png)
  endforeach()

  # The software centre's names for the developers and the game, in the
  # reverse-domain form it asks for, made from the maintainers' own address.
  set(ACCORDION_DEVELOPER_ID example.c_seed_2a459998)
  set(ACCORDION_APP_ID ${ACCORDION_DEVELOPER_ID}.accordion)
  # The game has no public home yet: the metadata names a homepage and a
  # screenshot (docs/screenshot.png, which a software centre fetches from the
  # web) only when the build is told where they are published.
  set(ACCORDION_HOMEPAGE_URL "" CACHE STRING "The game's public web page, for the software centre")
  set(ACCORDION_SCREENSHOT_URL "" CACHE STRING
      "The public web address of docs/screenshot.png, for the software centre")
  set(ACCORDION_HOMEPAGE "")
  if(ACCORDION_HOMEPAGE_URL)
    string(REPLACE "&" "&amp;" url "${ACCORDION_HOMEPAGE_URL}")
    set(ACCORDION_HOMEPAGE "  <url type=\"homepage\">${url}</url>\n")
  endif()
  set(ACCORDION_SCREENSHOTS "")
  if(ACCORDION_SCREENSHOT_URL)
    string(REPLACE "&" "&amp;" url "${ACCORDION_SCREENSHOT_URL}")
    string(CONCAT ACCORDION_SCREENSHOTS
           "  <screenshots>\n"
           "    <screenshot type=\"default\">\n"
           "      <caption>A game in progress</caption>\n"
           "      <image>${url}</image>\n"
           "    </screenshot>\n"
           "  </screenshots>\n")
  endif()
  set(metainfo ${CMAKE_BINARY_DIR}/${ACCORDION_APP_ID}.metainfo.xml)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/accordion.metainfo.xml.in ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  configure_file(${CMAKE_SOURCE_DIR}/packaging/accordion.6.in ${CMAKE_BINARY_DIR}/accordion.6 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/accordion.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
