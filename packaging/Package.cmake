# The Debian package, made by CPack's DEB generator from what the build installs. Its
# dependencies come from the built programs (dpkg-shlibdeps). scripts/package.sh configures
# the build for it (install prefix /usr) and runs CPack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vlx880gw)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kessmor Corporation")
set(CPACK_PACKAGE_CONTACT "Kessmor Corporation <vlx880gw@kessmor.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for the RF module of VLX880GW base units")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Rewrites the firmware of the radio (RF) module inside a VLX880GW base unit
over the unit's USB serial port. It finds the one connected unit, checks that
it was made for the firmware's sales region, sends the image block by block,
has the RF module verify every block, switches the boot bank and reports one
clear result.
.
The package holds the desktop program VLX880GW_Ostrevin, the command-line
updater vlx880gw-update for scripts and production lines, and vlx880gw-sim,
a simulated base unit on a pseudo-terminal for tests and training. A udev
rule gives the logged-in user the unit's port and keeps ModemManager away
from it.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# No Homepage field: the project has no public page of its own.
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (libudev1, libnettle8 for the image's SHA-256, Qt...) become
# the package's dependencies from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
# Staging's last touches: .comment sections out, file times from the changelog's date.
find_program(VLX_DPKG_PARSECHANGELOG dpkg-parsechangelog
             DOC "dpkg-parsechangelog: the release's date for the package's file times (dpkg-dev)")
if(VLX_DPKG_PARSECHANGELOG)
  execute_process(COMMAND ${VLX_DPKG_PARSECHANGELOG} -l ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog -S Timestamp
                  OUTPUT_VARIABLE CPACK_VLX_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
else()
  message(STATUS "dpkg-parsechangelog not found: the package's files carry the build's times")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS debian/changelog)
set(CPACK_VLX_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/DebStaging.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Nothing of ours runs at installation: udev reads a new rule by itself (a unit that was
# plugged in before gets it when plugged in again), and the desktop's entry, icon cache and
# MIME database are brought up to date by the triggers of their own packages.
include(CPack)
