# The resource compiler (windres of Debian's binutils-mingw-w64-x86-64) and a function that
# compiles a resource script with it. Included by resources/CMakeLists.txt; the tests use the
# function too, to build resource libraries from test scripts.
find_program(VLX_WINDRES NAMES x86_64-w64-mingw32-windres
             DOC "windres: compiles the resource script (Debian package binutils-mingw-w64-x86-64)")
if(NOT VLX_WINDRES)
  message(FATAL_ERROR
    "x86_64-w64-mingw32-windres was not found. The program's resource script is compiled with "
    "it: install the Debian package binutils-mingw-w64-x86-64 (scripts/install-deps.sh does), "
    "or point VLX_WINDRES at it.")
endif()

# vlx_compile_resources(OUTPUT <file> SCRIPT <file.rc> FORMAT res|coff [TARGET pe-i386|pe-x86-64]
#                       [INCLUDE_DIRS <dir>...] [DEFINES <name>...] [DEPENDS <file>...])
# Adds a custom command that compiles SCRIPT. windres runs the C compiler of this build as its
# preprocessor (it would otherwise look for a mingw gcc), with RC_INVOKED and DEFINES defined.
# Files the script reads (headers, icons, manifest) belong in DEPENDS.
function(vlx_compile_resources)
  cmake_parse_arguments(ARG "" "OUTPUT;SCRIPT;FORMAT;TARGET" "INCLUDE_DIRS;DEFINES;DEPENDS" ${ARGN})
  if(NOT ARG_OUTPUT OR NOT ARG_SCRIPT OR NOT ARG_FORMAT)
    message(FATAL_ERROR "vlx_compile_resources: OUTPUT, SCRIPT and FORMAT are required")
  endif()
  get_filename_component(script_dir "${ARG_SCRIPT}" DIRECTORY)
  get_filename_component(script_name "${ARG_SCRIPT}" NAME)
  get_filename_component(output_name "${ARG_OUTPUT}" NAME)
  set(include_args --include-dir=${script_dir})
  foreach(dir ${ARG_INCLUDE_DIRS})
    list(APPEND include_args --include-dir=${dir})
  endforeach()
  set(define_args)
  foreach(name ${ARG_DEFINES})
    list(APPEND define_args --preprocessor-arg=-D${name})
  endforeach()
  set(target_args)
  if(ARG_TARGET)
    set(target_args --target=${ARG_TARGET})
  endif()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${VLX_WINDRES}
            --preprocessor=${CMAKE_C_COMPILER}
            --preprocessor-arg=-E --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
            ${define_args} ${target_args} ${include_args}
            --input=${ARG_SCRIPT} --input-format=rc
            --output=${ARG_OUTPUT} --output-format=${ARG_FORMAT}
    DEPENDS ${ARG_SCRIPT} ${ARG_DEPENDS}
    WORKING_DIRECTORY ${script_dir}
    COMMENT "Compiling resource script ${script_name} to ${output_name}"
    VERBATIM)
endfunction()

find_program(VLX_MINGW_LD64 NAMES x86_64-w64-mingw32-ld
             DOC "Linker for resource libraries in PE32+ form (binutils-mingw-w64-x86-64)")

# vlx_link_resource_library(OUTPUT <file.dll> SCRIPT <file.rc> [INCLUDE_DIRS <dir>...]
#                           [DEPENDS <file>...])
# Compiles SCRIPT and links it into a resource-only library in PE32+ form: no entry point and
# no code, resources only, the same form as any resource library a user may place beside the
# program.
function(vlx_link_resource_library)
  cmake_parse_arguments(ARG "" "OUTPUT;SCRIPT" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT VLX_MINGW_LD64)
    message(FATAL_ERROR
      "x86_64-w64-mingw32-ld was not found. Resource libraries are linked with it: install the "
      "Debian package binutils-mingw-w64-x86-64 (scripts/install-deps.sh does).")
  endif()
  get_filename_component(output_dir "${ARG_OUTPUT}" DIRECTORY)
  get_filename_component(output_name "${ARG_OUTPUT}" NAME_WE)
  file(MAKE_DIRECTORY ${output_dir})
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${output_name}_resources.o)
  vlx_compile_resources(OUTPUT ${object} SCRIPT ${ARG_SCRIPT} FORMAT coff TARGET pe-x86-64
                        INCLUDE_DIRS ${ARG_INCLUDE_DIRS} DEPENDS ${ARG_DEPENDS})
  get_filename_component(output_file "${ARG_OUTPUT}" NAME)
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${VLX_MINGW_LD64} -m i386pep --dll -e 0 -s --no-insert-timestamp -o ${ARG_OUTPUT} ${object}
    DEPENDS ${object}
    COMMENT "Linking resource library ${output_file}"
    VERBATIM)
endfunction()
