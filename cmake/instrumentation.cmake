# The host-sanitize preset's instrumentation, for every target of the build:
# AddressSanitizer and UndefinedBehaviorSanitizer, and the coverage libFuzzer
# steers by. Included before the first target is defined.
option(OMBRIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(OMBRIX_FUZZ "Instrument for libFuzzer and build the fuzz targets (clang)" OFF)

if(OMBRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(OMBRIX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
