# One test executable per *_test.cpp file of a folder, so that one broken test file never
# keeps the others from building. Every test carries the folder's label.
include(GoogleTest)
if(CMAKE_CROSSCOMPILING)
  # No GoogleTest of the target system is installed: it is built from Debian's sources
  # (googletest) with the cross compiler.
  set(VLX_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  if(NOT EXISTS ${VLX_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "${VLX_GOOGLETEST_SOURCE_DIR} holds no GoogleTest sources: install the Debian "
                        "package googletest (scripts/install-deps.sh does)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its own build names the libraries GTest::gtest, GTest::gmock... as the installed one does.
  add_subdirectory(${VLX_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# Every test executable is also listed under its labels (global property VLX_TEST_TARGETS_<label>),
# so that a build can make only the tests of some labels (tests/CMakeLists.txt: vlx_tests_<label>).
function(vlx_add_tests label)
  # EXCLUDE: files of the folder (test or support, by file name) that this build leaves out.
  # THREADS: test files whose program runs threads of its own (workers, served units): they
  # also carry the label `threads`, which the ThreadSanitizer build runs.
  cmake_parse_arguments(ARG "" "" "LIBS;ENV;EXCLUDE;THREADS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER test_sources EXCLUDE REGEX "/${excluded}$")
    list(FILTER support_sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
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
    set(labels ${label})
    if("${name}.cpp" IN_LIST ARG_THREADS)
      list(APPEND labels threads)
    endif()
    foreach(l ${labels})
      set_property(GLOBAL APPEND PROPERTY VLX_TEST_TARGETS_${l} ${target})
    endforeach()
    if(CMAKE_CROSSCOMPILING)
      # Each test program is one test: every start of a program under the emulator costs
      # far more than listing its cases would save.
      add_test(NAME ${target} COMMAND ${target})
      set_tests_properties(${target} PROPERTIES LABELS "${labels}" ENVIRONMENT "${ARG_ENV}" TIMEOUT 300)
    else()
      gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_LIST ${target}_TESTS
        PROPERTIES TIMEOUT 300)
      # Lists (two labels, several variables) do not survive gtest_discover_tests' PROPERTIES:
      # only their first item would arrive. They are set on the discovered tests by a script
      # that ctest reads after the discovered list.
      set(properties_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
      file(WRITE ${properties_script}
           "if(${target}_TESTS)\n"
           "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\" ENVIRONMENT \"${ARG_ENV}\")\n"
           "endif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_script})
    endif()
  endforeach()
  foreach(file ${ARG_THREADS})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      message(FATAL_ERROR "vlx_add_tests(${label}): THREADS names ${file}, which is not a test file of this folder")
    endif()
  endforeach()
endfunction()
