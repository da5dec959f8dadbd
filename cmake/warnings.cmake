option(OMBRIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(OMBRIX_FUZZ "Instrument for libFuzzer and build the fuzz targets (clang)" OFF)

function(ombrix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(OMBRIX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(OMBRIX_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
