# nlohmann_json (nlohmann-json3-dev) for the cross build; see header_only_package.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/header_only_package.cmake)
vlx_cross_header_library(nlohmann_json::nlohmann_json nlohmann)
set(nlohmann_json_FOUND TRUE)
