# Authenticode signing of the stub. A release build names its certificate and
# key; without them the build uses a test code-signing certificate made once
# per checkout (not per build folder, so two builds of a commit sign alike).
# The signing time is the build time (source_date.cmake): with the same key,
# two signings of the same image give the same bytes.
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)

set(OMBRIX_SIGNING_CERT "" CACHE FILEPATH
    "PEM code-signing certificate (with its chain) for the stub; empty: a test certificate")
set(OMBRIX_SIGNING_KEY "" CACHE FILEPATH "PEM private key of OMBRIX_SIGNING_CERT")
set(OMBRIX_SIGNING_DESCRIPTION "Ombrix Kelvane 2012" CACHE STRING
    "Program name recorded in the signature")

find_program(OMBRIX_OSSLSIGNCODE osslsigncode REQUIRED)

if(OMBRIX_SIGNING_CERT OR OMBRIX_SIGNING_KEY)
  foreach(_file IN ITEMS "${OMBRIX_SIGNING_CERT}" "${OMBRIX_SIGNING_KEY}")
    if(NOT EXISTS "${_file}")
      message(FATAL_ERROR "OMBRIX_SIGNING_CERT and OMBRIX_SIGNING_KEY must both name existing "
                          "files; missing: '${_file}'")
    endif()
  endforeach()
  set(OMBRIX_SIGNING_CERT_FILE "${OMBRIX_SIGNING_CERT}")
  set(OMBRIX_SIGNING_KEY_FILE "${OMBRIX_SIGNING_KEY}")
else()
  set(OMBRIX_TEST_SIGNING_DIR ${PROJECT_SOURCE_DIR}/.signing CACHE PATH
      "Where the test code-signing certificate is made and kept (ignored by git)")
  set(OMBRIX_SIGNING_CERT_FILE ${OMBRIX_TEST_SIGNING_DIR}/test-cert.pem)
  set(OMBRIX_SIGNING_KEY_FILE ${OMBRIX_TEST_SIGNING_DIR}/test-key.pem)
  if(NOT EXISTS ${OMBRIX_SIGNING_CERT_FILE} OR NOT EXISTS ${OMBRIX_SIGNING_KEY_FILE})
    find_program(OMBRIX_OPENSSL openssl REQUIRED)
    # Made in a folder of its own and renamed into place, so a configure
    # running beside this one never sees half a pair or a mismatched one.
    string(RANDOM LENGTH 12 _suffix)
    set(_making ${OMBRIX_TEST_SIGNING_DIR}.${_suffix})
    file(MAKE_DIRECTORY ${_making})
    message(STATUS "Making a test code-signing certificate in ${OMBRIX_TEST_SIGNING_DIR}")
    execute_process(
      COMMAND ${OMBRIX_OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 3650
              -subj "/CN=Ombrix Test Code Signing" -addext "extendedKeyUsage=codeSigning"
              -addext "keyUsage=digitalSignature"
              -keyout ${_making}/test-key.pem -out ${_making}/test-cert.pem
      RESULT_VARIABLE _result OUTPUT_QUIET ERROR_VARIABLE _error)
    if(_result EQUAL 0)
      # Fails when another configure put its pair there first; that one is used.
      file(RENAME ${_making} ${OMBRIX_TEST_SIGNING_DIR} RESULT _renamed)
    endif()
    file(REMOVE_RECURSE ${_making})
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "openssl could not make the test certificate: ${_error}")
    endif()
    if(NOT EXISTS ${OMBRIX_SIGNING_CERT_FILE} OR NOT EXISTS ${OMBRIX_SIGNING_KEY_FILE})
      message(FATAL_ERROR "${OMBRIX_TEST_SIGNING_DIR} holds no whole test certificate "
                          "(test-cert.pem and test-key.pem); remove the folder to make a new one")
    endif()
  endif()
endif()

# Signs the target's file in place after each link and keeps the unsigned
# image beside it as NAME-unsigned.exe. The signature goes to a temporary
# name first, so a failed signing never leaves a half-written exe.
function(ombrix_sign_after_build target)
  # Another key signs again (the signing runs after each link).
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${OMBRIX_SIGNING_CERT_FILE}
                                                            ${OMBRIX_SIGNING_KEY_FILE})
  set(_exe $<TARGET_FILE:${target}>)
  set(_unsigned $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>-unsigned.exe)
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${_exe} ${_unsigned}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${_exe}.signing
    COMMAND ${OMBRIX_OSSLSIGNCODE} sign -certs ${OMBRIX_SIGNING_CERT_FILE}
            -key ${OMBRIX_SIGNING_KEY_FILE} -n ${OMBRIX_SIGNING_DESCRIPTION} -h sha256
            -time ${OMBRIX_SOURCE_DATE_EPOCH}
            -in ${_unsigned} -out ${_exe}.signing
    COMMAND ${CMAKE_COMMAND} -E rename ${_exe}.signing ${_exe}
    COMMENT "Signing ${target}"
    VERBATIM)
  add_test(NAME ${target}_signature
           COMMAND ${OMBRIX_OSSLSIGNCODE} verify -CAfile ${OMBRIX_SIGNING_CERT_FILE} ${_exe})
endfunction()
