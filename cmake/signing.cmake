# Authenticode signing of the stub. A release build names its certificate and
# key; without them the build makes a test code-signing certificate once in
# its own tree, so every build yields a signed stub that ombrix-tag can stamp.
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
  add_custom_target(ombrix_signing_cert)
else()
  find_program(OMBRIX_OPENSSL openssl REQUIRED)
  set(_dir ${CMAKE_BINARY_DIR}/signing)
  set(OMBRIX_SIGNING_CERT_FILE ${_dir}/test-cert.pem)
  set(OMBRIX_SIGNING_KEY_FILE ${_dir}/test-key.pem)
  add_custom_command(
    OUTPUT ${OMBRIX_SIGNING_CERT_FILE} ${OMBRIX_SIGNING_KEY_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${OMBRIX_OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 3650
            -subj "/CN=Ombrix Test Code Signing" -addext "extendedKeyUsage=codeSigning"
            -addext "keyUsage=digitalSignature"
            -keyout ${OMBRIX_SIGNING_KEY_FILE} -out ${OMBRIX_SIGNING_CERT_FILE}
    COMMENT "Making a test code-signing certificate"
    VERBATIM)
  add_custom_target(ombrix_signing_cert
                    DEPENDS ${OMBRIX_SIGNING_CERT_FILE} ${OMBRIX_SIGNING_KEY_FILE})
endif()

# Signs the target's file in place after each link and keeps the unsigned
# image beside it as NAME-unsigned.exe. The signature goes to a temporary
# name first, so a failed signing never leaves a half-written exe.
function(ombrix_sign_after_build target)
  add_dependencies(${target} ombrix_signing_cert)
  set(_exe $<TARGET_FILE:${target}>)
  set(_unsigned $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>-unsigned.exe)
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${_exe} ${_unsigned}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${_exe}.signing
    COMMAND ${OMBRIX_OSSLSIGNCODE} sign -certs ${OMBRIX_SIGNING_CERT_FILE}
            -key ${OMBRIX_SIGNING_KEY_FILE} -n ${OMBRIX_SIGNING_DESCRIPTION} -h sha256
            -in ${_unsigned} -out ${_exe}.signing
    COMMAND ${CMAKE_COMMAND} -E rename ${_exe}.signing ${_exe}
    COMMENT "Signing ${target}"
    VERBATIM)
  add_test(NAME ${target}_signature
           COMMAND ${OMBRIX_OSSLSIGNCODE} verify -CAfile ${OMBRIX_SIGNING_CERT_FILE} ${_exe})
endfunction()
