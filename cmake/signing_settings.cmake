# The signing settings and their checks, shared by the configure step
# (signing.cmake) and the signing step (sign_stub.cmake), so that both refuse
# the same settings with the same words.
#
# Where the key comes from, one of:
#   OMBRIX_SIGNING_CERT + OMBRIX_SIGNING_KEY     PEM certificate (with chain) and PEM key
#   OMBRIX_SIGNING_PKCS12                        a PKCS#12 container with both
#   OMBRIX_SIGNING_PKCS11_MODULE + OMBRIX_SIGNING_PKCS11_KEY (a pkcs11: URI)
#                                + OMBRIX_SIGNING_CERT       a key on a token
# OMBRIX_SIGNING_PASSWORD_FILE: a file that holds the password of the key
#   or container, or the token's PIN, on one line (a final line end is not
#   part of it, as osslsigncode -readpass reads it). Only its path is passed
#   on; the password never reaches a command line or the cache.
# OMBRIX_TIMESTAMP_URL: an RFC 3161 time-stamp server for every signature.
# OMBRIX_SIGNING_SHA1_CERT + OMBRIX_SIGNING_SHA1_KEY (+ OMBRIX_SIGNING_SHA1_PASSWORD_FILE):
#   a SHA-1 signature placed first, with the SHA-256 one nested behind it.

include_guard(GLOBAL)

set(OMBRIX_SIGNING_FILE_SETTINGS
    OMBRIX_SIGNING_CERT OMBRIX_SIGNING_KEY OMBRIX_SIGNING_PKCS12 OMBRIX_SIGNING_PASSWORD_FILE
    OMBRIX_SIGNING_PKCS11_MODULE OMBRIX_SIGNING_SHA1_CERT OMBRIX_SIGNING_SHA1_KEY
    OMBRIX_SIGNING_SHA1_PASSWORD_FILE)
set(OMBRIX_SIGNING_SETTINGS ${OMBRIX_SIGNING_FILE_SETTINGS} OMBRIX_SIGNING_PKCS11_KEY
    OMBRIX_TIMESTAMP_URL OMBRIX_SIGNING_DESCRIPTION)

# Sets <out> to the password in the file <setting> names, as osslsigncode
# -readpass takes it: without the line ends that close it. Stops when the
# file holds more than one line, which no password does.
function(ombrix_read_password setting out)
  file(READ "${${setting}}" _text)
  string(REGEX REPLACE "[\r\n]+$" "" _text "${_text}")
  if(_text MATCHES "[\r\n]")
    message(FATAL_ERROR "${setting} (${${setting}}) holds more than one line: put the "
            "password alone on its one line")
  endif()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()

# Sets <out> to pem, pkcs12 or pkcs11 from the settings, or stops with what
# to change. The caller has filled OMBRIX_SIGNING_CERT and _KEY with the test
# pair when the release engineer named no key.
function(ombrix_signing_mode out)
  foreach(_setting IN LISTS OMBRIX_SIGNING_FILE_SETTINGS)
    if(NOT "${${_setting}}" STREQUAL "" AND (NOT EXISTS "${${_setting}}" OR IS_DIRECTORY "${${_setting}}"))
      message(FATAL_ERROR "${_setting}: no such file: ${${_setting}}")
    endif()
  endforeach()
  foreach(_setting OMBRIX_SIGNING_PASSWORD_FILE OMBRIX_SIGNING_SHA1_PASSWORD_FILE)
    if(${_setting})
      ombrix_read_password(${_setting} _password)
    endif()
  endforeach()
  if(OMBRIX_SIGNING_PKCS11_MODULE OR OMBRIX_SIGNING_PKCS11_KEY)
    if(NOT OMBRIX_SIGNING_PKCS11_MODULE OR NOT OMBRIX_SIGNING_PKCS11_KEY OR NOT OMBRIX_SIGNING_CERT)
      message(FATAL_ERROR "A key on a token needs OMBRIX_SIGNING_PKCS11_MODULE (the token's "
              "PKCS#11 library), OMBRIX_SIGNING_PKCS11_KEY (a pkcs11: URI) and "
              "OMBRIX_SIGNING_CERT (its PEM certificate); set all three")
    endif()
    if(NOT OMBRIX_SIGNING_PKCS11_KEY MATCHES "^pkcs11:")
      message(FATAL_ERROR "OMBRIX_SIGNING_PKCS11_KEY must be a pkcs11: URI "
              "(pkcs11:token=...;object=...;type=private), not '${OMBRIX_SIGNING_PKCS11_KEY}'")
    endif()
    if(OMBRIX_SIGNING_PKCS12 OR OMBRIX_SIGNING_KEY)
      message(FATAL_ERROR "OMBRIX_SIGNING_PKCS11_KEY names the key already: "
              "empty OMBRIX_SIGNING_PKCS12 and OMBRIX_SIGNING_KEY")
    endif()
    set(_mode pkcs11)
  elseif(OMBRIX_SIGNING_PKCS12)
    if(OMBRIX_SIGNING_CERT OR OMBRIX_SIGNING_KEY)
      message(FATAL_ERROR "OMBRIX_SIGNING_PKCS12 holds the certificate and key: "
              "empty OMBRIX_SIGNING_CERT and OMBRIX_SIGNING_KEY")
    endif()
    set(_mode pkcs12)
  elseif(OMBRIX_SIGNING_CERT AND OMBRIX_SIGNING_KEY)
    set(_mode pem)
  else()
    message(FATAL_ERROR "OMBRIX_SIGNING_CERT and OMBRIX_SIGNING_KEY go together: set both, "
            "or neither for the test certificate")
  endif()
  if(OMBRIX_SIGNING_SHA1_CERT AND NOT OMBRIX_SIGNING_SHA1_KEY
     OR OMBRIX_SIGNING_SHA1_KEY AND NOT OMBRIX_SIGNING_SHA1_CERT)
    message(FATAL_ERROR "OMBRIX_SIGNING_SHA1_CERT and OMBRIX_SIGNING_SHA1_KEY go together: "
            "set both for a SHA-1 signature, or neither")
  endif()
  if(OMBRIX_TIMESTAMP_URL AND NOT OMBRIX_TIMESTAMP_URL MATCHES "^https?://")
    message(FATAL_ERROR "OMBRIX_TIMESTAMP_URL must be an http:// or https:// address of an "
            "RFC 3161 time-stamp server, not '${OMBRIX_TIMESTAMP_URL}'")
  endif()
  set(${out} ${_mode} PARENT_SCOPE)
endfunction()
