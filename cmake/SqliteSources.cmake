# SQLite for the Windows build, which has no Debian library to link: its amalgamation
# (sqlite3.c, sqlite3.h), fetched and checked by scripts/install-windows-deps.sh, compiled here
# as a static C library of its own. Third-party code: none of our warnings, and no -Werror.
# Defines the target SQLite::SQLite3, as find_package(SQLite3) does on Linux.
if(NOT VLX_SQLITE_DIR)
  # The one place that names the folder is scripts/lib/common.sh; the preset asks it too.
  execute_process(COMMAND bash -c ". \"$1\" && printf %s \"$vlx_sqlite_dir\"" _ ${PROJECT_SOURCE_DIR}/scripts/lib/common.sh
                  OUTPUT_VARIABLE vlx_sqlite_default RESULT_VARIABLE vlx_sqlite_status)
  if(NOT vlx_sqlite_status EQUAL 0)
    set(vlx_sqlite_default "")
  endif()
  set(VLX_SQLITE_DIR "${vlx_sqlite_default}" CACHE PATH "The folder of SQLite's sqlite3.c and sqlite3.h")
endif()
if(NOT EXISTS "${VLX_SQLITE_DIR}/sqlite3.c" OR NOT EXISTS "${VLX_SQLITE_DIR}/sqlite3.h")
  message(FATAL_ERROR "SQLite's sources are not in '${VLX_SQLITE_DIR}' (VLX_SQLITE_DIR): "
                      "run scripts/install-windows-deps.sh, which fetches and checks them")
endif()

add_library(vlx_sqlite3 STATIC ${VLX_SQLITE_DIR}/sqlite3.c)
set_target_properties(vlx_sqlite3 PROPERTIES C_STANDARD 11 C_EXTENSIONS ON)
target_include_directories(vlx_sqlite3 SYSTEM PUBLIC ${VLX_SQLITE_DIR})
target_compile_options(vlx_sqlite3 PRIVATE -w)
# Several threads of one program share a store (serialised); no extension is ever loaded; a
# string in double quotes is never taken for a name; the history needs no deprecated interface.
target_compile_definitions(vlx_sqlite3 PRIVATE
  SQLITE_THREADSAFE=1 SQLITE_DQS=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_DEPRECATED
  SQLITE_DEFAULT_MEMSTATUS=0)
add_library(SQLite::SQLite3 ALIAS vlx_sqlite3)
