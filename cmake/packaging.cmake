# The Debian package: `cpack -G DEB` in the build folder makes kavelora_<version>-<revision>_<arch>.deb,
# installing into /usr. Dependencies come from the binaries (dpkg-shlibdeps) plus the Qt plugins no
# binary links: the image formats, and SVG for the icon. scripts/ci-package.sh builds it in a tree of
# its own with the compiler and linker flags dpkg-buildflags gives (hardening included), as Debian
# builds its packages.

set(KAVELORA_DEB_REVISION 1 CACHE STRING "Debian revision of the package")
set(KAVELORA_DEB_VERSION "${PROJECT_VERSION}-${KAVELORA_DEB_REVISION}")
set(KAVELORA_MAINTAINER "Kavelora project <kavelora@example.org>")

# The changelog and the copyright file every Debian package carries in its documentation folder.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
    COMMAND ${KAVELORA_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
            > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian)
add_custom_target(kavelora_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION share/doc/kavelora)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME kavelora)

set(CPACK_PACKAGE_NAME kavelora)
set(CPACK_PACKAGE_VENDOR "Kavelora project")
set(CPACK_PACKAGE_CONTACT "${KAVELORA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped after staging by strip_like_debian.cmake, which also drops the sections a plain strip keeps.
set(CPACK_STRIP_FILES OFF)
set(CPACK_KAVELORA_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/strip_like_debian.cmake)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_NAME kavelora)
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${KAVELORA_DEB_REVISION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KAVELORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
file(READ ${CMAKE_SOURCE_DIR}/packaging/description.txt KAVELORA_DESCRIPTION)
string(STRIP "${KAVELORA_DESCRIPTION}" KAVELORA_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${KAVELORA_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian 12 ships Qt's SVG plugin in libqt6svg6, later releases in qt6-svg-plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, qt6-svg-plugins | libqt6svg6")
# xdg-utils gives the About dialog's link a launcher (xdg-open) on desktops that bring none.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
