# Windows Installer packages built from WiX sources with wixl (msitools).
#
#   ombrix_msi(<target> WXS <file.wxs> OUTPUT <file.msi>
#              [DEFINES <name>=<value>...] [FILES <name>=<path>...]
#              [DEPENDS <file>...] [INCLUDE_DIRS <dir>...] [QUERIES <sql>...])
#
# DEFINES become wixl's -D (read as $(var.name) in the source). FILES name
# files the package installs, by paths known at configure time (a program's
# RUNTIME_OUTPUT_DIRECTORY, say): wixl reads a File's Source only relative to
# the .wxs, so each becomes a define holding that relative path (use it as
# Source="$(var.name)"), and a dependency. DEPENDS lists further inputs
# (included .wxi files, or the targets that build installed programs).
# QUERIES are SQL statements (no ";" in them) run on the built database with
# msibuild, for what wixl cannot express. Two builds of the same sources give
# the same bytes: the installed files are copied with the build time
# (source_date.cmake) as their modification time, which the cabinet records,
# and the summary gets that time and a package code derived from the
# package's contents (msi_summary.py). The package is built under a
# temporary name and renamed at the end, so a failed step never leaves a
# package that looks finished. <target> builds it as part of ALL; its
# OMBRIX_MSI_FILE property holds the path.

include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)

find_program(OMBRIX_WIXL wixl REQUIRED)
find_program(OMBRIX_MSIBUILD msibuild REQUIRED)
find_program(OMBRIX_TOUCH touch REQUIRED)
find_program(OMBRIX_PYTHON python3 REQUIRED)
set(OMBRIX_MSI_SUMMARY ${CMAKE_CURRENT_LIST_DIR}/msi_summary.py)

function(ombrix_msi target)
  cmake_parse_arguments(ARG "" "WXS;OUTPUT" "DEFINES;FILES;DEPENDS;INCLUDE_DIRS;QUERIES" ${ARGN})
  if(NOT ARG_WXS OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "ombrix_msi(${target}): WXS and OUTPUT are required")
  endif()
  get_filename_component(_wxs ${ARG_WXS} ABSOLUTE)
  get_filename_component(_wxs_dir ${_wxs} DIRECTORY)
  get_filename_component(_out_dir ${ARG_OUTPUT} DIRECTORY)
  set(_partial ${ARG_OUTPUT}.partial)
  set(_staged_dir ${ARG_OUTPUT}.files)

  set(_args -a x86 -I ${_wxs_dir})
  foreach(_dir IN LISTS ARG_INCLUDE_DIRS)
    list(APPEND _args -I ${_dir})
  endforeach()
  foreach(_define IN LISTS ARG_DEFINES)
    list(APPEND _args -D ${_define})
  endforeach()
  set(_installed)
  set(_staging)
  foreach(_file IN LISTS ARG_FILES)
    if(NOT _file MATCHES "^([^=]+)=(.+)$")
      message(FATAL_ERROR "ombrix_msi(${target}): FILES entry '${_file}' is not <name>=<path>")
    endif()
    get_filename_component(_path ${CMAKE_MATCH_2} ABSOLUTE)
    get_filename_component(_name ${_path} NAME)
    set(_staged ${_staged_dir}/${CMAKE_MATCH_1}/${_name})
    file(RELATIVE_PATH _relative ${_wxs_dir} ${_staged})
    list(APPEND _args -D ${CMAKE_MATCH_1}=${_relative})
    list(APPEND _installed ${_path})
    list(APPEND _staging COMMAND ${CMAKE_COMMAND} -E make_directory ${_staged_dir}/${CMAKE_MATCH_1}
                         COMMAND ${CMAKE_COMMAND} -E copy ${_path} ${_staged}
                         COMMAND ${OMBRIX_TOUCH} -d @${OMBRIX_SOURCE_DATE_EPOCH} ${_staged})
  endforeach()

  set(_queries)
  foreach(_query IN LISTS ARG_QUERIES)
    list(APPEND _queries COMMAND ${OMBRIX_MSIBUILD} ${_partial} -q ${_query})
  endforeach()

  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out_dir}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_partial} ${_staged_dir}
    ${_staging}
    COMMAND ${OMBRIX_WIXL} ${_args} -o ${_partial} ${_wxs}
    ${_queries}
    COMMAND ${OMBRIX_PYTHON} ${OMBRIX_MSI_SUMMARY} ${_partial} ${OMBRIX_SOURCE_DATE_EPOCH}
    COMMAND ${CMAKE_COMMAND} -E rename ${_partial} ${ARG_OUTPUT}
    DEPENDS ${_wxs} ${_installed} ${ARG_DEPENDS} ${OMBRIX_MSI_SUMMARY}
    COMMENT "Building Windows Installer package ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
  set_target_properties(${target} PROPERTIES OMBRIX_MSI_FILE ${ARG_OUTPUT})
endfunction()
