# `cmake --install build` (with --prefix, DESTDIR or neither: /usr/local) installs the program as a desktop
# program: <prefix>/lib/murmel holds the launcher with lib/ and assets/ beside it, laid out as in the build
# folder (the launcher finds both beside itself), <prefix>/bin/murmel starts it, and the desktop entry,
# named by the application id, and the logo as its hicolor icon put it in the desktop's list of programs.
if(NOT TARGET launcher OR NOT TARGET app_library)
  return()
endif()

set(MURMEL_INSTALL_DIR lib/murmel)
install(TARGETS launcher RUNTIME DESTINATION ${MURMEL_INSTALL_DIR})
get_property(murmel_backends GLOBAL PROPERTY MURMEL_PLUGIN_BACKENDS)
install(TARGETS murmel_runtime app_library ${murmel_backends} LIBRARY DESTINATION ${MURMEL_INSTALL_DIR}/lib)
install(DIRECTORY "${CMAKE_BINARY_DIR}/assets/" DESTINATION ${MURMEL_INSTALL_DIR}/assets)
# A link, not a copy: the launcher looks for lib/ and assets/ beside the file it really is.
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ../${MURMEL_INSTALL_DIR}/launcher \"\${bin}/murmel\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/murmel -> ../${MURMEL_INSTALL_DIR}/launcher\")")

configure_file("${CMAKE_SOURCE_DIR}/launcher/data/murmel.desktop.in"
               "${CMAKE_BINARY_DIR}/launcher.build/${MURMEL_APPLICATION_ID}.desktop" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/launcher.build/${MURMEL_APPLICATION_ID}.desktop" DESTINATION share/applications)
install(FILES "${CMAKE_SOURCE_DIR}/assets/logo/logo.svg" DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${MURMEL_APPLICATION_ID}.svg)
