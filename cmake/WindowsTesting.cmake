# The Windows build's programs and tests run here under Wine, in a prefix of their own inside
# the build tree (never the user's ~/.wine). scripts/ci-windows.sh makes the prefix ready and
# keeps a Wine server running for the whole test run.
set(VLX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "Wine prefix of the tests")
find_program(VLX_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VLX_WINE64 NAMES wine64 wine)
if(VLX_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${VLX_WINE_PREFIX} WINEDEBUG=-all ${VLX_WINE64})
else()
  message(WARNING "Wine was not found: the Windows tests build but cannot run here "
                  "(scripts/install-windows-deps.sh installs it)")
endif()
