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
  include(GNUInstallDirs)
  install(TARGETS accordion RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/accordion.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${ACCORDION_ICON}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
          RENAME accordion.png)
endif()
