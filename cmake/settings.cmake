# Build-time settings of the stub, kept in this one place. Values are cache
# variables so a release engineer can set them at configure time; the defaults
# are the ones this project ships with. They reach the code as constants in
# the generated header ombrix/build_settings.h.

set(OMBRIX_PRODUCT_CODE "{05DDC828-EB26-4CAE-9594-FED59C1C4FBC}" CACHE STRING
    "Product code of the base package (braced GUID)")
set(OMBRIX_PRODUCT_VERSION "12.0.1042.7" CACHE STRING
    "Product version of the base package (four-part, major 12)")
set(OMBRIX_LINK_HOST "https://link.ombrix.example" CACHE STRING
    "Scheme and host of the maker's link-redirect endpoint")
set(OMBRIX_CACHE_FILE_BASE_NAME "{FCC1BE53-53A5-4FD6-AB09-2BADDB19254B}" CACHE STRING
    "Base name of the base package's cache file (braced GUID)")
set(OMBRIX_FALLBACK_PRODUCT_CODE_1 "{A9D64425-D56D-4B85-AF4A-476A97F6096A}" CACHE STRING
    "First fallback product code of the installed-version check")
set(OMBRIX_FALLBACK_PRODUCT_CODE_2 "{EA0313B9-0661-422A-9B4E-489E75C22AB8}" CACHE STRING
    "Second fallback product code of the installed-version check")
set(OMBRIX_TEST_COMPATIBILITY_PRODUCT_CODE "{3B5F0E27-8C1A-4D6E-B2F9-71A4C8D05E63}" CACHE STRING
    "Product code of the sample package that tests name in the compatibility entry (not in the stub)")
set(OMBRIX_LANGUAGE_PACK_PRODUCT_CODES
    "{A09B7E0E-EC40-42DA-97BA-42613E85310C};{6374ADA1-DDC9-48C7-A5DC-F6E4A4C0FD04};{7B078733-5133-4E74-AA91-A6669C4E649B};{9083FD3E-D0A3-471B-A031-3900EB130B28};{A7D0592C-A8EF-4BBF-A36A-86CEA0D50341};{CC417A18-CF8A-4F26-B5D6-00CFFC0F6CEE};{3D61DD8F-1765-4B3A-8130-1D9CA86962F4};{173C7016-4EF9-4A25-94FD-0149E2D7DCE2};{C2C620A6-F01A-4727-B113-8F289D6B227B};{776AD21A-C1FE-48CE-BAC9-8CB08C51C191};{89BAA26E-B52C-42D6-A153-DF39FD239E96};{98CAC2A5-F506-4E36-A041-06B59A7607D4};{0F4F3048-D23E-418C-A30E-47A1B6644B97};{12A3E850-32DB-4A5C-8B7F-90D753988C32};{CC42BCD2-FB16-4D8F-B7E4-79DF6CF0D9CE}"
    CACHE STRING "Product codes of the 15 language packs, in language-table order (da-DK ... zh-TW)")
set(OMBRIX_TOOLBAR_CLSID "{A8CDE0F5-B664-49B7-9B6A-3E5EE3F0BAAB}" CACHE STRING
    "Class identifier of the partner toolbar")
set(OMBRIX_TOOLBAR_TYPELIB "{DE401DB3-B345-4101-9185-18351F1DE6FC}" CACHE STRING
    "Type-library GUID of the partner toolbar")
set(OMBRIX_SHELL_RESTART_TASK_NAME "{F15AA14B-5366-4977-A48E-48E7FDD64003}" CACHE STRING
    "Name of the one-shot shell restart task")
set(OMBRIX_PAGE_TASK_NAME "{C2BF3B9B-939A-4D9C-B790-F152103D9A6B}" CACHE STRING
    "Name of the one-shot task that opens a page for the desktop user")
set(OMBRIX_PRODUCT_COM_CLSID "{E9504484-7237-41D8-8CBC-23A8C7AEB390}" CACHE STRING
    "Class of the installed product's COM object told about a removal")
set(OMBRIX_PRODUCT_COM_IID "{9E66F462-08CB-465C-AF21-0462B4533C0B}" CACHE STRING
    "Interface of the installed product's COM object")
set(OMBRIX_WINDOWS_UPDATE_URL "http://windowsupdate.microsoft.com/" CACHE STRING
    "The Windows Update site")
set(OMBRIX_KB_SERVICE_PACK_URL "http://support.microsoft.com/kb/322389" CACHE STRING
    "Knowledge-base article on getting Windows XP Service Pack 2")

string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$" _ombrix_version_ok "${OMBRIX_PRODUCT_VERSION}")
if(NOT _ombrix_version_ok)
  message(FATAL_ERROR "OMBRIX_PRODUCT_VERSION must be four dotted numbers, got '${OMBRIX_PRODUCT_VERSION}'")
endif()
set(OMBRIX_VERSION_MAJOR ${CMAKE_MATCH_1})
set(OMBRIX_VERSION_MINOR ${CMAKE_MATCH_2})
set(OMBRIX_VERSION_BUILD ${CMAKE_MATCH_3})
set(OMBRIX_VERSION_REVISION ${CMAKE_MATCH_4})
# The stub is the setup of the 2012 generation: it takes an installed major
# 12 for its own, and majors 9 and 10 for the earlier generations.
if(NOT OMBRIX_VERSION_MAJOR EQUAL 12)
  message(FATAL_ERROR "OMBRIX_PRODUCT_VERSION ${OMBRIX_PRODUCT_VERSION} has major "
          "${OMBRIX_VERSION_MAJOR}; this setup program installs major 12 only: set "
          "OMBRIX_PRODUCT_VERSION to 12.x.y.z, the version of the base package")
endif()
foreach(_part MAJOR MINOR BUILD REVISION)
  if(OMBRIX_VERSION_${_part} GREATER 65535)
    message(FATAL_ERROR "OMBRIX_PRODUCT_VERSION: every number must be below 65536")
  endif()
endforeach()

# The stub's language table, in its order, with each language's Windows
# language id: the order of OMBRIX_LANGUAGE_PACK_PRODUCT_CODES.
set(OMBRIX_LANGUAGE_TABLE
  da-DK:1030 de-DE:1031 en-GB:2057 en-US:1033 es-ES:3082 fr-FR:1036 it-IT:1040 ja-JP:1041
  ko-KR:1042 nl-NL:1043 pl-PL:1045 pt-BR:1046 ru-RU:1049 zh-CN:2052 zh-TW:1028)
string(REGEX REPLACE ":[0-9]+" "" OMBRIX_LANGUAGE_TAGS "${OMBRIX_LANGUAGE_TABLE}")

list(LENGTH OMBRIX_LANGUAGE_PACK_PRODUCT_CODES _ombrix_lp_count)
if(NOT _ombrix_lp_count EQUAL 15)
  message(FATAL_ERROR "OMBRIX_LANGUAGE_PACK_PRODUCT_CODES needs 15 codes, got ${_ombrix_lp_count}")
endif()
set(OMBRIX_LANGUAGE_TAGS_CXX "")
foreach(_tag IN LISTS OMBRIX_LANGUAGE_TAGS)
  string(APPEND OMBRIX_LANGUAGE_TAGS_CXX "    u\"${_tag}\",\n")
endforeach()
set(OMBRIX_LANGUAGE_PACK_PRODUCT_CODES_CXX "")
foreach(_code IN LISTS OMBRIX_LANGUAGE_PACK_PRODUCT_CODES)
  string(APPEND OMBRIX_LANGUAGE_PACK_PRODUCT_CODES_CXX "    u\"${_code}\",\n")
endforeach()

set(OMBRIX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${OMBRIX_GENERATED_DIR}/ombrix/build_settings.h @ONLY)
add_library(ombrix_settings INTERFACE)
target_include_directories(ombrix_settings INTERFACE ${OMBRIX_GENERATED_DIR})
