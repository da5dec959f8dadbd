# The signing step, run after each link of the stub and usable on its own:
#
#   cmake -DOMBRIX_SIGNING_INPUT=OmbrixSetup-unsigned.exe -DOMBRIX_SIGNING_OUTPUT=OmbrixSetup.exe
#         -DOMBRIX_OSSLSIGNCODE=osslsigncode -DOMBRIX_SOURCE_DATE_EPOCH=<seconds>
#         [-DOMBRIX_SIGNING_CONFIG=<file of set() calls>] [-D<signing setting>=...]
#         -P sign_stub.cmake
#
# The signing settings are those of signing_settings.cmake; the build hands
# them over in OMBRIX_SIGNING_CONFIG. Whatever happens, OUTPUT is first
# removed, and only a wholly signed image is renamed to it: a failed signing
# leaves nothing that looks signed.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/signing_settings.cmake)

if(OMBRIX_SIGNING_CONFIG)
  include(${OMBRIX_SIGNING_CONFIG})
endif()
foreach(_required OMBRIX_SIGNING_INPUT OMBRIX_SIGNING_OUTPUT OMBRIX_OSSLSIGNCODE
                  OMBRIX_SOURCE_DATE_EPOCH)
  if("${${_required}}" STREQUAL "")
    message(FATAL_ERROR "sign_stub.cmake needs -D${_required}=...")
  endif()
endforeach()
if(NOT DEFINED OMBRIX_SIGNING_DESCRIPTION)
  set(OMBRIX_SIGNING_DESCRIPTION "Ombrix Kelvane 2012")
endif()

set(_partial ${OMBRIX_SIGNING_OUTPUT}.signing)
file(REMOVE ${OMBRIX_SIGNING_OUTPUT} ${_partial} ${_partial}.sha1)
ombrix_signing_mode(_mode)

# osslsigncode's own lines, without OpenSSL's error-stack dump.
function(_ombrix_signing_said output out)
  string(REGEX REPLACE "[0-9A-F]+:error:[^\n]*\n?" "" _said "${output}")
  string(STRIP "${_said}" _said)
  set(${out} "${_said}" PARENT_SCOPE)
endfunction()

# Runs osslsigncode sign with the arguments in the list <key_var> (the key
# and hash) from <in> to <out>, time-stamped when a server is set. On
# failure, removes what it wrote and stops with the text in <blame_var>, or
# with the time-stamp server's name when the same signing works without it.
# The lists are passed by name: a pkcs11: URI holds semicolons, escaped in
# the list, which a function's ARGN would split.
function(_ombrix_sign in out key_var blame_var)
  set(_common -n ${OMBRIX_SIGNING_DESCRIPTION} -time ${OMBRIX_SOURCE_DATE_EPOCH} -in ${in} -out ${out})
  set(_stamp)
  if(OMBRIX_TIMESTAMP_URL)
    set(_stamp -ts ${OMBRIX_TIMESTAMP_URL})
  endif()
  # No terminal to ask on: a missing password is a failure, not a prompt.
  execute_process(COMMAND ${OMBRIX_OSSLSIGNCODE} sign ${${key_var}} ${_stamp} ${_common}
                  INPUT_FILE /dev/null OUTPUT_VARIABLE _output ERROR_VARIABLE _output
                  RESULT_VARIABLE _result)
  if(_result EQUAL 0)
    return()
  endif()
  file(REMOVE ${out} ${_partial} ${_partial}.sha1)
  _ombrix_signing_said("${_output}" _said)
  set(_blame "${${blame_var}}")
  if(_stamp)
    execute_process(COMMAND ${OMBRIX_OSSLSIGNCODE} sign ${${key_var}} ${_common}
                    INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE _unstamped)
    file(REMOVE ${out})
    if(_unstamped EQUAL 0)
      string(CONCAT _blame "the time-stamp server OMBRIX_TIMESTAMP_URL (${OMBRIX_TIMESTAMP_URL}) "
             "gave no time stamp. Set OMBRIX_TIMESTAMP_URL to a working RFC 3161 server, or "
             "empty it to sign without a time stamp")
    endif()
  endif()
  message(FATAL_ERROR "Signing ${OMBRIX_SIGNING_OUTPUT} failed: ${_blame}.\n"
                      "osslsigncode said:\n${_said}")
endfunction()

set(_password)
if(OMBRIX_SIGNING_PASSWORD_FILE)
  set(_password -readpass ${OMBRIX_SIGNING_PASSWORD_FILE})
endif()
if(_mode STREQUAL "pkcs11")
  string(REPLACE ";" "\\;" _uri "${OMBRIX_SIGNING_PKCS11_KEY}")
  set(_key -pkcs11module ${OMBRIX_SIGNING_PKCS11_MODULE} -certs ${OMBRIX_SIGNING_CERT}
           -key "${_uri}" ${_password})
  string(CONCAT _blame "the key OMBRIX_SIGNING_PKCS11_KEY (${OMBRIX_SIGNING_PKCS11_KEY}) could "
         "not be used through OMBRIX_SIGNING_PKCS11_MODULE (${OMBRIX_SIGNING_PKCS11_MODULE}). "
         "Plug in the token the URI names, mend the URI, or put the token's PIN in "
         "OMBRIX_SIGNING_PASSWORD_FILE")
elseif(_mode STREQUAL "pkcs12")
  set(_key -pkcs12 ${OMBRIX_SIGNING_PKCS12} ${_password})
  string(CONCAT _blame "OMBRIX_SIGNING_PKCS12 (${OMBRIX_SIGNING_PKCS12}) could not be opened "
         "with the password of OMBRIX_SIGNING_PASSWORD_FILE. Put the container's password on "
         "that file's one line, or name the right container")
else()
  set(_key -certs ${OMBRIX_SIGNING_CERT} -key ${OMBRIX_SIGNING_KEY} ${_password})
  string(CONCAT _blame "OMBRIX_SIGNING_KEY (${OMBRIX_SIGNING_KEY}) could not sign with "
         "OMBRIX_SIGNING_CERT. Name the key of that certificate, and for an encrypted key its "
         "password in OMBRIX_SIGNING_PASSWORD_FILE")
endif()
list(APPEND _key -h sha256)

set(_input ${OMBRIX_SIGNING_INPUT})
if(OMBRIX_SIGNING_SHA1_CERT)
  # Windows XP and Vista read only the first signature, and only SHA-1:
  # the SHA-1 one goes first, the SHA-256 one is nested in it for later
  # Windows.
  set(_sha1_key -certs ${OMBRIX_SIGNING_SHA1_CERT} -key ${OMBRIX_SIGNING_SHA1_KEY} -h sha1)
  if(OMBRIX_SIGNING_SHA1_PASSWORD_FILE)
    list(APPEND _sha1_key -readpass ${OMBRIX_SIGNING_SHA1_PASSWORD_FILE})
  endif()
  string(CONCAT _sha1_blame "OMBRIX_SIGNING_SHA1_KEY (${OMBRIX_SIGNING_SHA1_KEY}) could not sign "
         "with OMBRIX_SIGNING_SHA1_CERT. Name the key of that certificate, and for an encrypted "
         "key its password in OMBRIX_SIGNING_SHA1_PASSWORD_FILE")
  _ombrix_sign(${_input} ${_partial}.sha1 _sha1_key _sha1_blame)
  set(_input ${_partial}.sha1)
  list(APPEND _key -nest)
endif()
_ombrix_sign(${_input} ${_partial} _key _blame)
file(REMOVE ${_partial}.sha1)
file(RENAME ${_partial} ${OMBRIX_SIGNING_OUTPUT})
