# The Debian package: `cpack -G DEB` in a build directory (scripts/package.sh does it from a
# clean tree). It holds what `cmake --install` installs, below /usr.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "lomtrak")
set(CPACK_PACKAGE_VENDOR "Vyk")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${LOMTRAK_MAKER} <${LOMTRAK_SUPPORT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor of INI data files (${PROJECT_DESCRIPTION})")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "editors")
# Below the summary line; each line becomes an indented line of the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Lomtrak edits an INI file whose section Main holds a numbered list of\ncamera-picture entries, keeping the file byte-faithful for the Windows\nprograms that share it. Czech user interface.")
# The libraries the program and its browser module (lib/lomtrak/lomtrak_browser.so) link (Qt 6
# Widgets, WebEngine, ...) become the dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as a plug-in, so shlibdeps cannot see it: without it no picture (all SVG) shows.
# The windows' fixed layouts are measured for Arial's widths, which Liberation Sans matches; the
# text view prefers Liberation Mono where Courier New is missing. The camera check reads WebP and
# other camera pictures through Qt's image plug-ins, and keeps its history through Qt SQL's
# SQLite driver.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, fonts-liberation2, qt6-image-formats-plugins, libqt6sql6-sqlite")
include(CPack)
