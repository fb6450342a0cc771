# How `cmake --install` lays the program out as a desktop program, and how
# CPack turns that into a Debian package (`cpack -G DEB` in the build folder).
include(GNUInstallDirs)

set(DORVANEL_APP_ID com.vorsholt.Dorvanel)

install(TARGETS dorvanel dorvanel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The report templates are installed to share/dorvanel/templates where the
# top-level CMakeLists.txt copies them beside the programs.

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${DORVANEL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${size}x${size}/${DORVANEL_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# AppStream wants the release date as yyyy-mm-dd; the program shows it as "11 December 2026".
if(NOT DORVANEL_RELEASE_DATE MATCHES "^([0-9]+) ([A-Za-z]+) ([0-9]+)$")
  message(FATAL_ERROR "DORVANEL_RELEASE_DATE \"${DORVANEL_RELEASE_DATE}\" is not like \"11 December 2026\"")
endif()
set(day ${CMAKE_MATCH_1})
set(month_name ${CMAKE_MATCH_2})
set(year ${CMAKE_MATCH_3})
set(months January February March April May June July August September October November December)
list(FIND months ${month_name} month)
if(month LESS 0)
  message(FATAL_ERROR "DORVANEL_RELEASE_DATE has no month name: ${DORVANEL_RELEASE_DATE}")
endif()
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${month}" n)
if(n EQUAL 1)
  set(month "0${month}")
endif()
string(LENGTH "${day}" n)
if(n EQUAL 1)
  set(day "0${day}")
endif()
set(DORVANEL_RELEASE_DATE_ISO "${year}-${month}-${day}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/${DORVANEL_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${DORVANEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${DORVANEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the bash completion are printed by dorvanel-cli itself
# from its verb table, so they always say what the installed program does.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/dorvanel-cli.1.gz ${CMAKE_BINARY_DIR}/packaging/dorvanel-cli.bash
  COMMAND dorvanel-cli --man > dorvanel-cli.1
  COMMAND gzip -n -9 -f dorvanel-cli.1
  COMMAND dorvanel-cli --bash-completion > dorvanel-cli.bash
  DEPENDS dorvanel-cli
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging
  COMMENT "Writing the manual page and bash completion of dorvanel-cli"
  VERBATIM)
add_custom_target(dorvanel-cli-docs ALL
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/dorvanel-cli.1.gz ${CMAKE_BINARY_DIR}/packaging/dorvanel-cli.bash)
install(FILES ${CMAKE_BINARY_DIR}/packaging/dorvanel-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/dorvanel-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME dorvanel-cli)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dorvanel)
set(CPACK_PACKAGE_VENDOR Vorsholt)
set(CPACK_PACKAGE_CONTACT "Dorvanel developers <dorvanel@vorsholt.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "excavator payload log database for fleet offices")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION "Dorvanel imports the load records an excavator's payload logger writes \
to a USB stick into a database, lists the downloads, keeps the unit register, prints event reports \
and clears old records. dorvanel-cli does the same database work from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the SQLite driver,
# the platform plugins, and the fonts the report templates are laid out in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-liberation")
include(CPack)
