# Run by CPack after it has installed the package's files into its staging folder and before
# it writes the package (CPACK_PRE_BUILD_SCRIPTS): the last touches that a Debian package's
# own tools would give it.

# The compiler's version notes (.comment) are no part of a program: removed from every ELF
# file, as dh_strip does.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path ${staged})
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_VLX_STRIP}" --remove-section=.comment --remove-section=.note "${path}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot strip ${path}")
    endif()
  endif()
endforeach()

# Every file of the package carries the release's date from debian/changelog, so that the same
# sources give the same package. CPack's DEB writer takes the times from SOURCE_DATE_EPOCH; a
# value given by whoever builds wins.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_VLX_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_VLX_SOURCE_DATE_EPOCH}")
endif()
