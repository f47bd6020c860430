# The version of Debian 12's nlohmann-json3-dev, which find_package(nlohmann_json 3) asks for.
set(PACKAGE_VERSION 3.11.2)
if(PACKAGE_FIND_VERSION_MAJOR EQUAL 3)
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
