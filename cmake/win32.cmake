# The stub itself: a 32-bit Windows GUI executable that starts on Windows XP SP2.
enable_testing()
enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)

# XP SP2 API level; later functions are looked up at run time.
set(OMBRIX_WIN32_DEFINES UNICODE _UNICODE WINVER=0x0501 _WIN32_WINNT=0x0501
                         NTDDI_VERSION=0x05010200 _WIN32_IE=0x0600 WIN32_LEAN_AND_MEAN)
set(OMBRIX_SIZE_FLAGS -Os -ffunction-sections -fdata-sections)
# The stub's own code catches no exception: an uncaught one ends the process
# either way, so its frames need no unwind tables (a sixth of its code). It
# starts no thread, so its function-local statics need no guard (whose
# error path would bring the exception runtime back).
set(OMBRIX_STUB_CODE_FLAGS ${OMBRIX_SIZE_FLAGS} -fno-exceptions -fno-asynchronous-unwind-tables
                           -fno-threadsafe-statics)
# What every program of the project links with: the runtimes linked in, unused
# sections dropped, and the PE version fields of XP (5.1) instead of 4.0.
set(OMBRIX_PROGRAM_LINK_FLAGS
    -static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections
    -Wl,--major-subsystem-version,5,--minor-subsystem-version,1
    -Wl,--major-os-version,5,--minor-os-version,1)
set(OMBRIX_WIN32_LINK_FLAGS
    ${OMBRIX_PROGRAM_LINK_FLAGS} -municode -mwindows
    # Wine maps page-aligned sections at load instead of reading them in:
    # with the carried packages, a process that extracts one ends 2.19x
    # sooner (121 vs 231 ms); the write itself is no faster. Costs about
    # 26 KiB of padding.
    -Wl,--file-alignment=0x1000
    # The Windows folder it asks for is the system's, not a terminal-server
    # user's private copy.
    -Wl,--tsaware)

# The application manifest: the stub and every program of the project that
# shows windows carry it.
set(OMBRIX_APPLICATION_MANIFEST_RC ${PROJECT_SOURCE_DIR}/stub/resources/application_manifest.rc)
set_source_files_properties(${OMBRIX_APPLICATION_MANIFEST_RC} PROPERTIES OBJECT_DEPENDS
                            ${PROJECT_SOURCE_DIR}/stub/resources/application.manifest)

target_compile_definitions(ombrix_logic PRIVATE ${OMBRIX_WIN32_DEFINES})
target_compile_options(ombrix_logic PRIVATE ${OMBRIX_STUB_CODE_FLAGS})

file(GLOB OMBRIX_WIN32_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/win32/*.cc)
list(FILTER OMBRIX_WIN32_SOURCES EXCLUDE REGEX ".*/(win_main|runtime_aborts)\\.cc$")
add_library(ombrix_win32_platform STATIC ${OMBRIX_WIN32_SOURCES})
target_compile_definitions(ombrix_win32_platform PUBLIC ${OMBRIX_WIN32_DEFINES})
target_compile_options(ombrix_win32_platform PRIVATE ${OMBRIX_STUB_CODE_FLAGS})
# The system libraries the real platform imports from: KnownDLLs only (and
# taskschd, which holds GUIDs, no imports). Any other (comctl32, msi,
# version, ...) is loaded at run time by system path, or comctl32 through the
# manifest's redirection; see platform/win32/system_library.h.
set(OMBRIX_WIN32_SYSTEM_LIBS shell32 ole32 oleaut32 uuid taskschd advapi32 user32 gdi32)
target_link_libraries(ombrix_win32_platform PUBLIC ombrix_logic ${OMBRIX_WIN32_SYSTEM_LIBS})
ombrix_warnings(ombrix_win32_platform)

# Helper for the Windows programs of this project (the partner stand-ins, the
# benchmark's peers, the Wine tests' probes, doubles and drivers). Each lands
# in tools/ of the build folder, where the tests and the packages look for it.
# MANIFEST: a program that shows windows carries the stub's application
# manifest. LIKE_STUB: a GUI program linked as the stub is (the benchmark's
# programs that measure the stub's own code).
set(OMBRIX_PROGRAM_DIR ${CMAKE_BINARY_DIR}/tools)
function(ombrix_windows_program target)
  cmake_parse_arguments(ARG "GUI;DLL;MANIFEST;LIKE_STUB" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_MANIFEST)
    list(APPEND ARG_SOURCES ${OMBRIX_APPLICATION_MANIFEST_RC})
  endif()
  if(ARG_DLL)
    add_library(${target} SHARED ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "")
  else()
    add_executable(${target} ${ARG_SOURCES})
  endif()
  target_compile_definitions(${target} PRIVATE ${OMBRIX_WIN32_DEFINES})
  target_compile_options(${target} PRIVATE ${OMBRIX_SIZE_FLAGS})
  set(_flags ${OMBRIX_PROGRAM_LINK_FLAGS})
  if(ARG_LIKE_STUB)
    set(_flags ${OMBRIX_WIN32_LINK_FLAGS})
  elseif(NOT ARG_DLL)
    list(APPEND _flags -municode)
  endif()
  if(ARG_GUI)
    list(APPEND _flags -mwindows)
  endif()
  target_link_options(${target} PRIVATE ${_flags})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OMBRIX_PROGRAM_DIR})
  ombrix_warnings(${target})
endfunction()

# The Windows programs of the project, each folder with its own CMakeLists.txt:
# the tag tool (its folder serves both builds), the partner stand-ins the
# default build carries, the benchmark's peers, and the Wine tests' probes,
# doubles and drivers.
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/ombrix-tag ${CMAKE_BINARY_DIR}/tools/ombrix-tag)
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/bench ${CMAKE_BINARY_DIR}/tools/bench)
add_subdirectory(${PROJECT_SOURCE_DIR}/packages/standins ${CMAKE_BINARY_DIR}/packages/standins)
file(GLOB OMBRIX_WIN32_SUBDIRS CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/packages/standins/*/CMakeLists.txt
     ${PROJECT_SOURCE_DIR}/tests/wine/programs/*/CMakeLists.txt)
foreach(_file IN LISTS OMBRIX_WIN32_SUBDIRS)
  get_filename_component(_dir ${_file} DIRECTORY)
  add_subdirectory(${_dir})
endforeach()

# Resource scripts of the stub: any folder's CMakeLists.txt adds its own with
#   set_property(GLOBAL APPEND PROPERTY OMBRIX_STUB_RESOURCES <file.rc>)
add_subdirectory(packages)
add_subdirectory(ui)
configure_file(${PROJECT_SOURCE_DIR}/stub/resources/version.rc.in
               ${CMAKE_BINARY_DIR}/generated/version.rc @ONLY)
set_property(GLOBAL APPEND PROPERTY OMBRIX_STUB_RESOURCES ${CMAKE_BINARY_DIR}/generated/version.rc
                                                          ${OMBRIX_APPLICATION_MANIFEST_RC})
get_property(OMBRIX_STUB_RESOURCE_FILES GLOBAL PROPERTY OMBRIX_STUB_RESOURCES)

add_executable(OmbrixSetup WIN32 ${PROJECT_SOURCE_DIR}/platform/win32/win_main.cc
                                 ${PROJECT_SOURCE_DIR}/platform/win32/runtime_aborts.cc
                                 ${OMBRIX_STUB_RESOURCE_FILES})
target_link_libraries(OmbrixSetup PRIVATE ombrix_win32_platform)
target_compile_options(OmbrixSetup PRIVATE ${OMBRIX_STUB_CODE_FLAGS})
target_link_options(OmbrixSetup PRIVATE ${OMBRIX_WIN32_LINK_FLAGS}
                    -Wl,-Map=${CMAKE_BINARY_DIR}/OmbrixSetup.map)
set_target_properties(OmbrixSetup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
ombrix_warnings(OmbrixSetup)

include(${CMAKE_CURRENT_LIST_DIR}/signing.cmake)
ombrix_sign_after_build(OmbrixSetup)
add_subdirectory(tests/build)

# What this build makes, in a few lines of the configure output.
get_property(_languages GLOBAL PROPERTY OMBRIX_CARRIED_LANGUAGES)
# In the order the stub offers them: that of the resource names.
list(SORT _languages CASE INSENSITIVE)
list(JOIN _languages " " _languages)
message(STATUS "OmbrixSetup.exe: version ${OMBRIX_PRODUCT_VERSION}, product code "
               "${OMBRIX_PRODUCT_CODE}\n"
               "   languages: ${_languages}\n"
               "   link host: ${OMBRIX_LINK_HOST}\n"
               "   signed with ${OMBRIX_SIGNING_SUMMARY}")

add_subdirectory(tests/wine)
