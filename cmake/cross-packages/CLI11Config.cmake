# CLI11 (libcli11-dev) for the cross build; see header_only_package.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/header_only_package.cmake)
vlx_cross_header_library(CLI11::CLI11 CLI)
set(CLI11_FOUND TRUE)
