# The resource script of the stub: what the release engineer names in the
# cache variables below, or the project's own packages and programs. Included
# by packages/CMakeLists.txt once the sample packages are defined.

set(OMBRIX_BASE_PACKAGE "" CACHE FILEPATH
    "Base package the stub carries as resource MSI (empty: the built sample)")
set(OMBRIX_LANGUAGE_PACKS "" CACHE PATH
    "Directory of ll-CC.msi language packs, each carried as OBLANGPACK_LL_CC (empty: the built samples)")
set(OMBRIX_TOOLBAR_INSTALLER "" CACHE FILEPATH
    "Toolbar installer carried as KEZ_TOOLBAR (empty: the ombrix_toolbar_standin target, if any)")
set(OMBRIX_MACHINE_ID_LIBRARY "" CACHE FILEPATH
    "Machine-identifier library carried as KEZREPLIB_DLL (empty: the kezreplib target, if any)")

set(_rc_lines "")
set(_rc_inputs "")
set(_rc_targets "")

# _ombrix_carry(<resource name> <file> [<target that builds it>])
macro(_ombrix_carry name file)
  if("${file}" MATCHES "\"")
    message(FATAL_ERROR "Cannot carry ${file}: a quote in the path")
  endif()
  string(APPEND _rc_lines "${name} RCDATA \"${file}\"\n")
  list(APPEND _rc_inputs ${file})
  if(NOT "${ARGN}" STREQUAL "")
    list(APPEND _rc_targets ${ARGN})
  endif()
endmacro()

# A file the release engineer names must exist now, not fail at link time.
function(_ombrix_require_file variable)
  if(NOT EXISTS "${${variable}}" OR IS_DIRECTORY "${${variable}}")
    message(FATAL_ERROR "${variable}: no such file: ${${variable}}")
  endif()
endfunction()

# Reads one property of a package's Property table into <out> (empty when absent).
find_program(OMBRIX_MSIINFO msiinfo REQUIRED)
function(_ombrix_package_property file property out)
  execute_process(COMMAND ${OMBRIX_MSIINFO} export "${file}" Property
                  OUTPUT_VARIABLE _table RESULT_VARIABLE _failed ERROR_QUIET)
  if(_failed)
    message(FATAL_ERROR "${file} is not a readable Windows Installer package")
  endif()
  set(_value "")
  if(_table MATCHES "(^|\n)${property}\t([^\r\n]*)")
    set(_value "${CMAKE_MATCH_2}")
  endif()
  set(${out} "${_value}" PARENT_SCOPE)
  # A replaced package is checked again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
endfunction()

if(OMBRIX_BASE_PACKAGE)
  _ombrix_require_file(OMBRIX_BASE_PACKAGE)
  get_filename_component(_file "${OMBRIX_BASE_PACKAGE}" ABSOLUTE)
  # The stub decides about installed copies by the configured code and
  # version: a package with others would be misjudged on every machine.
  _ombrix_package_property("${_file}" ProductCode _code)
  _ombrix_package_property("${_file}" ProductVersion _version)
  if(NOT _code STREQUAL OMBRIX_PRODUCT_CODE OR NOT _version STREQUAL OMBRIX_PRODUCT_VERSION)
    message(FATAL_ERROR "OMBRIX_BASE_PACKAGE has product code ${_code} and version ${_version}; "
            "set OMBRIX_PRODUCT_CODE and OMBRIX_PRODUCT_VERSION to them")
  endif()
  _ombrix_carry(MSI "${_file}")
else()
  _ombrix_carry(MSI ${_out}/base.msi ombrix_base_package)
endif()

list(JOIN OMBRIX_LANGUAGE_TAGS " " _table_tags)
set(_carried_languages)
if(OMBRIX_LANGUAGE_PACKS)
  if(NOT IS_DIRECTORY "${OMBRIX_LANGUAGE_PACKS}")
    message(FATAL_ERROR "OMBRIX_LANGUAGE_PACKS: no such directory: ${OMBRIX_LANGUAGE_PACKS}")
  endif()
  file(GLOB _packs CONFIGURE_DEPENDS "${OMBRIX_LANGUAGE_PACKS}/*")
  foreach(_file IN LISTS _packs)
    get_filename_component(_name "${_file}" NAME)
    if(IS_DIRECTORY "${_file}"
       OR NOT _name MATCHES "^([A-Za-z][A-Za-z])-([A-Za-z][A-Za-z])\\.[mM][sS][iI]$")
      message(WARNING "OMBRIX_LANGUAGE_PACKS: ${_name} is not a language pack (ll-CC.msi, "
              "such as de-DE.msi); not carried. Move it out of ${OMBRIX_LANGUAGE_PACKS}, or "
              "rename it after its language.")
      continue()
    endif()
    # The stub reads the language from the upper-case resource name.
    string(TOLOWER "${CMAKE_MATCH_1}" _language)
    string(TOUPPER "${CMAKE_MATCH_2}" _country)
    set(_tag ${_language}-${_country})
    list(FIND OMBRIX_LANGUAGE_TAGS ${_tag} _position)
    if(_position LESS 0)
      message(FATAL_ERROR "OMBRIX_LANGUAGE_PACKS: ${_name} is a pack of ${_tag}, which the "
              "setup program never offers; it speaks only ${_table_tags}. Remove ${_name}, "
              "or rename it if it is the pack of one of those.")
    endif()
    # The stub removes installed packs by the code at their language's
    # position: a pack under another code would stay behind.
    _ombrix_package_property("${_file}" ProductCode _code)
    list(GET OMBRIX_LANGUAGE_PACK_PRODUCT_CODES ${_position} _expected)
    string(TOUPPER "${_code}" _code_upper)
    string(TOUPPER "${_expected}" _expected_upper)
    if(NOT _code_upper STREQUAL _expected_upper)
      math(EXPR _place "${_position} + 1")
      set(_whose "")
      string(TOUPPER "${OMBRIX_LANGUAGE_PACK_PRODUCT_CODES}" _codes_upper)
      list(FIND _codes_upper "${_code_upper}" _other)
      if(_other GREATER_EQUAL 0)
        list(GET OMBRIX_LANGUAGE_TAGS ${_other} _other_tag)
        set(_whose " (the code of ${_other_tag})")
      endif()
      message(FATAL_ERROR "OMBRIX_LANGUAGE_PACKS: ${_name} has product code ${_code}${_whose}, "
              "but ${_tag}'s code, number ${_place} of OMBRIX_LANGUAGE_PACK_PRODUCT_CODES, is "
              "${_expected}. Set number ${_place} of OMBRIX_LANGUAGE_PACK_PRODUCT_CODES to "
              "${_code}, or carry the ${_tag} pack that has ${_expected}.")
    endif()
    string(TOUPPER "OBLANGPACK_${_language}_${_country}" _resource)
    _ombrix_carry(${_resource} "${_file}")
    list(APPEND _carried_languages ${_tag})
  endforeach()
  if(NOT _carried_languages)
    message(FATAL_ERROR "OMBRIX_LANGUAGE_PACKS: no ll-CC.msi in ${OMBRIX_LANGUAGE_PACKS}")
  endif()
else()
  foreach(_tag IN LISTS _sample_language_packs)
    string(REPLACE "-" "_" _id ${_tag})
    string(TOUPPER "OBLANGPACK_${_id}" _resource)
    _ombrix_carry(${_resource} ${_out}/language-packs/${_tag}.msi ombrix_language_pack_${_id})
    list(APPEND _carried_languages ${_tag})
  endforeach()
endif()
set_property(GLOBAL PROPERTY OMBRIX_CARRIED_LANGUAGES ${_carried_languages})

# _ombrix_carry_program(<resource name> <variable> <default target>)
macro(_ombrix_carry_program name variable default_target)
  if(${variable})
    _ombrix_require_file(${variable})
    get_filename_component(_file "${${variable}}" ABSOLUTE)
    _ombrix_carry(${name} "${_file}")
  elseif(TARGET ${default_target})
    # A plain path, not $<TARGET_FILE>: the resource script's dependencies take no
    # generator expressions.
    get_target_property(_dir ${default_target} RUNTIME_OUTPUT_DIRECTORY)
    get_target_property(_base ${default_target} OUTPUT_NAME)
    if(NOT _base)
      set(_base ${default_target})
    endif()
    get_target_property(_type ${default_target} TYPE)
    if(_type STREQUAL "SHARED_LIBRARY")
      set(_suffix ${CMAKE_SHARED_LIBRARY_SUFFIX})
    else()
      set(_suffix ${CMAKE_EXECUTABLE_SUFFIX})
    endif()
    if(NOT _dir)
      message(FATAL_ERROR "${default_target} needs a RUNTIME_OUTPUT_DIRECTORY to be carried")
    endif()
    _ombrix_carry(${name} "${_dir}/${_base}${_suffix}" ${default_target})
    list(APPEND _standins "${default_target} as ${name} (set ${variable})")
  endif()
endmacro()
set(_standins)
_ombrix_carry_program(KEZ_TOOLBAR OMBRIX_TOOLBAR_INSTALLER ombrix_toolbar_standin)
_ombrix_carry_program(KEZREPLIB_DLL OMBRIX_MACHINE_ID_LIBRARY kezreplib)
if(_standins)
  list(JOIN _standins "; " _standins)
  message(WARNING "This build carries the project's test stand-ins, not the partner's programs: "
          "${_standins}. They are test programs of this project; do not ship this stub.")
endif()

set(_rc ${CMAKE_CURRENT_BINARY_DIR}/packages.rc)
# Language neutral, which is what the stub asks for (windres would say en-US).
file(GENERATE OUTPUT ${_rc}
     CONTENT "// Generated by packages/carried.cmake.\nLANGUAGE 0, 0\n${_rc_lines}")
set_property(GLOBAL APPEND PROPERTY OMBRIX_STUB_RESOURCES ${_rc})
# The exe is relinked when a carried file changes; the packages and programs
# built here are built before it.
set_source_files_properties(${_rc} DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTIES
                            GENERATED TRUE OBJECT_DEPENDS "${_rc_inputs}")
if(_rc_targets)
  # Deferred arguments are read when the call runs: bake the list in now.
  list(JOIN _rc_targets " " _targets)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
                            CALL add_dependencies OmbrixSetup ${_targets})")
endif()
