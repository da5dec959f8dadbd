# Authenticode signing of the stub. A release build names its key (see
# signing_settings.cmake for the ways); without one the build uses a test
# code-signing certificate made once per checkout (not per build folder, so
# two builds of a commit sign alike). The signing time is the build time
# (source_date.cmake): with the same key and no time-stamp server, two
# signings of the same image give the same bytes.
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/signing_settings.cmake)
set(OMBRIX_SIGN_STUB_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/sign_stub.cmake)

set(OMBRIX_SIGNING_CERT "" CACHE FILEPATH
    "PEM code-signing certificate (with its chain) for the stub; empty: a test certificate")
set(OMBRIX_SIGNING_KEY "" CACHE FILEPATH "PEM private key of OMBRIX_SIGNING_CERT")
set(OMBRIX_SIGNING_PKCS12 "" CACHE FILEPATH
    "PKCS#12 container with the code-signing certificate and key (instead of CERT and KEY)")
set(OMBRIX_SIGNING_PASSWORD_FILE "" CACHE FILEPATH
    "File holding the password of the key or container, or the token's PIN, on one line")
set(OMBRIX_SIGNING_PKCS11_MODULE "" CACHE FILEPATH
    "PKCS#11 library of the token that holds the key (with OMBRIX_SIGNING_PKCS11_KEY and _CERT)")
set(OMBRIX_SIGNING_PKCS11_KEY "" CACHE STRING
    "pkcs11: URI of the signing key on the token")
set(OMBRIX_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 time-stamp server for the signatures (empty: no time stamp)")
set(OMBRIX_SIGNING_SHA1_CERT "" CACHE FILEPATH
    "PEM certificate of a first, SHA-1 signature for Windows XP and Vista (empty: none)")
set(OMBRIX_SIGNING_SHA1_KEY "" CACHE FILEPATH "PEM private key of OMBRIX_SIGNING_SHA1_CERT")
set(OMBRIX_SIGNING_SHA1_PASSWORD_FILE "" CACHE FILEPATH
    "File holding the password of an encrypted OMBRIX_SIGNING_SHA1_KEY, on one line")
set(OMBRIX_SIGNING_DESCRIPTION "Ombrix Kelvane 2012" CACHE STRING
    "Program name recorded in the signature")

find_program(OMBRIX_OSSLSIGNCODE osslsigncode REQUIRED)

if(OMBRIX_SIGNING_CERT OR OMBRIX_SIGNING_KEY OR OMBRIX_SIGNING_PKCS12
   OR OMBRIX_SIGNING_PKCS11_MODULE OR OMBRIX_SIGNING_PKCS11_KEY)
  set(OMBRIX_SIGNING_TEST_KEY FALSE)
else()
  set(OMBRIX_SIGNING_TEST_KEY TRUE)
  set(OMBRIX_TEST_SIGNING_DIR ${PROJECT_SOURCE_DIR}/.signing CACHE PATH
      "Where the test code-signing certificate is made and kept (ignored by git)")
  # Plain variables over the empty cache entries, for this scope only.
  set(OMBRIX_SIGNING_CERT ${OMBRIX_TEST_SIGNING_DIR}/test-cert.pem)
  set(OMBRIX_SIGNING_KEY ${OMBRIX_TEST_SIGNING_DIR}/test-key.pem)
  if(NOT EXISTS ${OMBRIX_SIGNING_CERT} OR NOT EXISTS ${OMBRIX_SIGNING_KEY})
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
    if(NOT EXISTS ${OMBRIX_SIGNING_CERT} OR NOT EXISTS ${OMBRIX_SIGNING_KEY})
      message(FATAL_ERROR "${OMBRIX_TEST_SIGNING_DIR} holds no whole test certificate "
                          "(test-cert.pem and test-key.pem); remove the folder to make a new one")
    endif()
  endif()
endif()

ombrix_signing_mode(OMBRIX_SIGNING_MODE)

# The certificates a verifier of this build's signatures trusts: the test
# and release checks hand them to osslsigncode verify as -CAfile.
set(OMBRIX_SIGNING_DIR ${CMAKE_BINARY_DIR}/signing)
set(OMBRIX_SIGNING_CERT_FILE ${OMBRIX_SIGNING_DIR}/signers.pem)
file(MAKE_DIRECTORY ${OMBRIX_SIGNING_DIR})
if(OMBRIX_SIGNING_MODE STREQUAL "pkcs12")
  find_program(OMBRIX_OPENSSL openssl REQUIRED)
  set(_password "")
  if(OMBRIX_SIGNING_PASSWORD_FILE)
    ombrix_read_password(OMBRIX_SIGNING_PASSWORD_FILE _password)
  endif()
  # Through the environment of this one call, read as the signing step
  # reads it; never on a command line.
  set(ENV{OMBRIX_SIGNING_PASSWORD} "${_password}")
  execute_process(COMMAND ${OMBRIX_OPENSSL} pkcs12 -in ${OMBRIX_SIGNING_PKCS12} -nokeys
                          -passin env:OMBRIX_SIGNING_PASSWORD
                          -out ${OMBRIX_SIGNING_DIR}/pkcs12-certs.pem
                  INPUT_FILE /dev/null RESULT_VARIABLE _result OUTPUT_QUIET ERROR_VARIABLE _error)
  unset(ENV{OMBRIX_SIGNING_PASSWORD})
  unset(_password)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "OMBRIX_SIGNING_PKCS12 (${OMBRIX_SIGNING_PKCS12}) could not be opened "
            "with the password of OMBRIX_SIGNING_PASSWORD_FILE: put the container's password on "
            "that file's one line, or name the right container. openssl said: ${_error}")
  endif()
  set(_signers ${OMBRIX_SIGNING_DIR}/pkcs12-certs.pem)
else()
  set(_signers ${OMBRIX_SIGNING_CERT})
endif()
list(APPEND _signers ${OMBRIX_SIGNING_SHA1_CERT})
set(_pem "")
foreach(_file IN LISTS _signers)
  file(READ ${_file} _text)
  string(APPEND _pem "${_text}")
endforeach()
file(CONFIGURE OUTPUT ${OMBRIX_SIGNING_CERT_FILE} CONTENT "${_pem}")

# The settings as the signing step reads them; rewritten only when they change.
set(_config "# Generated by cmake/signing.cmake for cmake/sign_stub.cmake.\n")
foreach(_setting IN LISTS OMBRIX_SIGNING_SETTINGS)
  string(APPEND _config "set(${_setting} [==[${${_setting}}]==])\n")
endforeach()
file(CONFIGURE OUTPUT ${OMBRIX_SIGNING_DIR}/settings.cmake CONTENT "${_config}")

if(OMBRIX_SIGNING_TEST_KEY)
  set(OMBRIX_SIGNING_SUMMARY "the test certificate of ${OMBRIX_TEST_SIGNING_DIR}")
elseif(OMBRIX_SIGNING_MODE STREQUAL "pem")
  set(OMBRIX_SIGNING_SUMMARY "PEM certificate and key")
elseif(OMBRIX_SIGNING_MODE STREQUAL "pkcs12")
  set(OMBRIX_SIGNING_SUMMARY "PKCS#12 container")
else()
  set(OMBRIX_SIGNING_SUMMARY "PKCS#11 token")
endif()
if(OMBRIX_SIGNING_SHA1_CERT)
  string(APPEND OMBRIX_SIGNING_SUMMARY ", behind a first SHA-1 signature")
endif()
if(OMBRIX_TIMESTAMP_URL)
  string(APPEND OMBRIX_SIGNING_SUMMARY ", time-stamped by ${OMBRIX_TIMESTAMP_URL}")
endif()

# Links the target as NAME-unsigned.exe and signs it to NAME.exe after each
# link (sign_stub.cmake): NAME.exe exists only when its signing succeeded.
function(ombrix_sign_after_build target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target}-unsigned)
  # Another key or setting signs again.
  set(_inputs ${OMBRIX_SIGNING_DIR}/settings.cmake ${OMBRIX_SIGN_STUB_SCRIPT}
              ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/signing_settings.cmake)
  foreach(_setting IN LISTS OMBRIX_SIGNING_FILE_SETTINGS)
    if(NOT "${${_setting}}" STREQUAL "")
      list(APPEND _inputs ${${_setting}})
    endif()
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_inputs})
  get_target_property(_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  set(_signed ${_dir}/${target}.exe)
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOMBRIX_SIGNING_CONFIG=${OMBRIX_SIGNING_DIR}/settings.cmake
            -DOMBRIX_OSSLSIGNCODE=${OMBRIX_OSSLSIGNCODE}
            -DOMBRIX_SOURCE_DATE_EPOCH=${OMBRIX_SOURCE_DATE_EPOCH}
            -DOMBRIX_SIGNING_INPUT=$<TARGET_FILE:${target}> -DOMBRIX_SIGNING_OUTPUT=${_signed}
            -P ${OMBRIX_SIGN_STUB_SCRIPT}
    BYPRODUCTS ${_signed}
    COMMENT "Signing ${target}"
    VERBATIM)
  add_test(NAME ${target}_signature
           COMMAND ${OMBRIX_OSSLSIGNCODE} verify -CAfile ${OMBRIX_SIGNING_CERT_FILE} ${_signed})
endfunction()
