# A header-only library of the host's Debian packages for the cross build: its folder under
# /usr/include is linked into a folder of its own, so that the cross compiler sees that
# library's headers and never the host's C library headers beside them in /usr/include.
function(vlx_cross_header_library target folder)
  if(TARGET ${target})
    return()
  endif()
  if(NOT IS_DIRECTORY /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} was not found: scripts/install-deps.sh installs "
                        "the Debian package that holds it")
  endif()
  set(staged ${CMAKE_BINARY_DIR}/cross-include/${target})
  string(REPLACE "::" "_" staged "${staged}")
  file(MAKE_DIRECTORY ${staged})
  file(CREATE_LINK /usr/include/${folder} ${staged}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged})
endfunction()
