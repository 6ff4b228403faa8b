# The Debian package, written by CPack from the install() rules: `bash tools/setup.sh package` makes it from a
# Release build, `cpack --config <build>/CPackConfig.cmake` from any build tree.
# A placeholder until the project has a maintainer with a real address: lintian reports its host as
# bogus-mail-host (and in the changelog), which tests/package/tst_package.sh accepts for this value only.
set(ORVANE_PACKAGE_MAINTAINER "Orvane developers <orvane@localhost>"
    CACHE STRING "The Maintainer field of the Debian package and its changelog")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
# project()'s version, the one the program reports; said outright rather than left to CPack's default.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The package's own revision of that version: the package carries a Debian changelog of its own
# (changelog.Debian.gz), which Debian keeps for packages whose version has a revision.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(ORVANE_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_PACKAGE_VENDOR "Orvane developers")
set(CPACK_PACKAGE_CONTACT "${ORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher bar with user buttons, a screen lock and a small web browser")
# CPack puts the summary above this as the Description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orvane is a narrow bar of picture buttons at the top-left corner of the
screen that start the desktop's programs, with a window of up to 100
buttons of your own, a full-screen privacy lock guarded by a password, a
small web browser window and an About window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# What the program loads without linking it is named here: Qt's X11 platform plugin, the fonts its windows are
# laid out for ("Arial" is met by Liberation Sans) and Qt's own translations, without which Qt's dialogs (the
# file dialog of "Browse", the message boxes' buttons) stay English in a German program. The libraries it links
# come from dpkg-shlibdeps, in DebianLibraryDepends.cmake rather than through CPack's
# CPACK_DEBIAN_PACKAGE_SHLIBDEPS, which would add maintainer scripts that run ldconfig (that file says why).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLibraryDepends.cmake)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, qt6-translations-l10n")
# The bar's stand-in programs are opened through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

# The package installs into /usr with the settings in /etc (see resources/): the install rules must see the
# real prefix, with the package's folder as DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
# The installation settings are the administrator's to edit: dpkg keeps an edited copy across upgrades.
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "/etc/orvane/orvane-installation.ini\n/etc/pam.d/orvane\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The package's changelog, compressed as Debian wants it: gzip -9 without a name or time stamp.
set(debian_changelog ${CMAKE_BINARY_DIR}/debian/changelog.Debian)
configure_file(${PROJECT_SOURCE_DIR}/resources/changelog.Debian.in ${debian_changelog} @ONLY)
add_custom_command(OUTPUT ${debian_changelog}.gz
    COMMAND gzip -9nkf ${debian_changelog}
    DEPENDS ${debian_changelog}
    COMMENT "Compressing the Debian changelog")
add_custom_target(orvane_debian_changelog ALL DEPENDS ${debian_changelog}.gz)
install(FILES ${debian_changelog}.gz DESTINATION share/doc/orvane)

include(CPack)
