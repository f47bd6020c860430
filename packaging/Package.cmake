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
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (libudev1, libnettle8 for the image's SHA-256, Qt...) become
# the package's dependencies from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Nothing of ours runs at installation: udev reads a new rule by itself (a unit that was
# plugged in before gets it when plugged in again), and the desktop's entry, icon cache and
# MIME database are brought up to date by the triggers of their own packages.
include(CPack)
