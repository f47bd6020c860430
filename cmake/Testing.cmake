# One test executable per *_test.cpp file of a folder, so that one broken test file never
# keeps the others from building. Every test carries the folder's label.
include(GoogleTest)
find_package(GTest REQUIRED)

function(vlx_add_tests label)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  # The folder's support code is compiled once and shared by its test executables.
  set(support_target "")
  if(support_sources)
    string(REPLACE "/" "_" support_target "tests_${label}_${CMAKE_CURRENT_SOURCE_DIR}")
    string(MAKE_C_IDENTIFIER "${support_target}" support_target)
    add_library(${support_target} STATIC ${support_sources})
    target_include_directories(${support_target} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${support_target} PUBLIC vlx_options ${ARG_LIBS} GTest::gmock GTest::gtest)
  endif()
  foreach(src ${test_sources})
    get_filename_component(name ${src} NAME_WE)
    set(target ${label}_${name})
    add_executable(${target} ${src})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE vlx_options ${support_target} ${ARG_LIBS} GTest::gmock
                                            GTest::gtest_main)
    gtest_discover_tests(${target}
      DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES LABELS ${label} ENVIRONMENT "${ARG_ENV}" TIMEOUT 300)
  endforeach()
endfunction()
