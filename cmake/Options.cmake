# Compiler options shared by every target of the project, on one INTERFACE target.
add_library(vlx_options INTERFACE)
target_compile_features(vlx_options INTERFACE cxx_std_20)
target_compile_options(vlx_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(VLX_WERROR)
  target_compile_options(vlx_options INTERFACE -Werror)
endif()

if(VLX_SANITIZE_ADDRESS AND VLX_SANITIZE_THREAD)
  message(FATAL_ERROR "VLX_SANITIZE_ADDRESS and VLX_SANITIZE_THREAD cannot be combined")
endif()
if(VLX_SANITIZE_ADDRESS)
  target_compile_options(vlx_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
  target_link_options(vlx_options INTERFACE -fsanitize=address,undefined)
endif()
if(VLX_SANITIZE_THREAD)
  target_compile_options(vlx_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vlx_options INTERFACE -fsanitize=thread)
endif()
if(VLX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VLX_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  # Every library is instrumented for coverage; the fuzz executables add the libFuzzer main.
  target_compile_options(vlx_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                               -fno-omit-frame-pointer)
  target_link_options(vlx_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds a library target for one layer folder from every .cpp file in it (tests and fuzz
# targets live under tests/). Usage: vlx_add_layer(vlx_link DEPS ...)
function(vlx_add_layer target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC vlx_options ${ARG_DEPS})
endfunction()
