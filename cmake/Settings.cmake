# Build settings that live in no file: the base unit's USB vendor id and the closing code that
# the last command of an update carries. Both are checked here so that a bad value never
# reaches a build.
set(VLX_USB_VENDOR_ID "2f3a" CACHE STRING "USB vendor id of the base unit: four hexadecimal digits")
set(VLX_CLOSING_CODE "VLXRF880" CACHE STRING "Closing code sent with command 0xEE: eight ASCII letters and digits")

if(NOT VLX_USB_VENDOR_ID MATCHES "^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
  message(FATAL_ERROR "VLX_USB_VENDOR_ID must be exactly four hexadecimal digits, got '${VLX_USB_VENDOR_ID}'")
endif()
if(NOT VLX_CLOSING_CODE MATCHES "^[0-9A-Za-z][0-9A-Za-z][0-9A-Za-z][0-9A-Za-z][0-9A-Za-z][0-9A-Za-z][0-9A-Za-z][0-9A-Za-z]$")
  message(FATAL_ERROR "VLX_CLOSING_CODE must be exactly eight ASCII letters and digits, got '${VLX_CLOSING_CODE}'")
endif()
string(TOLOWER "${VLX_USB_VENDOR_ID}" VLX_USB_VENDOR_ID_LOWER)
set(VLX_USB_PRODUCT_ID_HEX "0801")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
add_library(vlx_build_settings INTERFACE)
target_include_directories(vlx_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)

# The version as plain #defines that the resource compiler can read as well as C++ code.
if(NOT PROJECT_VERSION_MAJOR MATCHES "^[0-9]+$" OR NOT PROJECT_VERSION_MINOR MATCHES "^[0-9]+$"
   OR NOT PROJECT_VERSION_PATCH MATCHES "^[0-9]+$" OR PROJECT_VERSION_TWEAK)
  message(FATAL_ERROR "The project version must be MAJOR.MINOR.PATCH, got '${PROJECT_VERSION}'")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vlx_version.h.in
               ${CMAKE_BINARY_DIR}/generated/vlx_version.h @ONLY)
