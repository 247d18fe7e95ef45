# What a Debian package of the program holds, and how CPack builds it (scripts/package):
#   /usr/bin/vornic                                        the program, its pages built in
#   /usr/share/applications/com.vornic-app.desktop.desktop the desktop entry
#   /usr/share/icons/hicolor/<size>/apps/vornic.png|svg    the icon
#   /usr/share/man/man1/vornic.1.gz                        the manual page
#   /usr/share/doc/vornic/copyright, changelog.Debian.gz
# The dependencies come from the program's shared libraries (dpkg-shlibdeps); the web engine's library
# names its helper process (QtWebEngineProcess) there too.
include(GNUInstallDirs)

set(_assets ${CMAKE_SOURCE_DIR}/assets)

install(TARGETS vornic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_assets}/com.vornic-app.desktop.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${_assets}/icons/vornic-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vornic.png)
endforeach()
install(FILES ${_assets}/vornic.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The changelog and the manual page are compressed without a time stamp, so the same sources give the
# same package.
function(vornic_gzip_for_package source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
  execute_process(COMMAND gzip -9 -n -c INPUT_FILE ${source} OUTPUT_FILE ${CMAKE_BINARY_DIR}/package/${output}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not compress ${source}")
  endif()
endfunction()
vornic_gzip_for_package(${_assets}/debian/changelog changelog.Debian.gz)
vornic_gzip_for_package(${_assets}/vornic.1 vornic.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/vornic.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_assets}/debian/copyright ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornic)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornic)
set(CPACK_PACKAGE_VENDOR "Vornic developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vornic developers <developers@vornic-app.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clipboard history and annotated screenshots from the tray")
# Lines of the long description stay under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Vornic lives in the notification area and keeps a searchable history of\n"
       "what you copy: texts, file lists and images. A global shortcut opens a\n"
       "keyboard-driven popup next to the pointer that pastes the chosen clip into\n"
       "the window you were working in. Two more shortcuts take a region or\n"
       "full-screen screenshot that you can annotate with arrows, shapes, pen,\n"
       "highlighter, text, pixelation and numbered counters, then copy, save as PNG\n"
       "and add to the history. Everything stays on your computer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the shared libraries: "open data folder" and a clicked notification start the file manager
# through xdg-open. Text recognition reads the Indonesian and English language data.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, tesseract-ocr-ind, tesseract-ocr-eng")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the program goes into the package; `install` then needs no tests, benchmarks or fuzz targets
# built, and scripts/package builds the one target.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
