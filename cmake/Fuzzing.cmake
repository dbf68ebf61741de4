# The libFuzzer targets of fuzz/, in a build of their own: every target of such a build gets the
# fuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer, and only the fuzz targets
# link the fuzzer's main. Needs clang; fuzz/build.sh configures it.
#
# Include this before the first add_subdirectory: the flags are directory properties, so only
# targets defined after the include get them.
option(LOMTRAK_FUZZ "Build the libFuzzer targets of fuzz/ (clang only)" OFF)

if(LOMTRAK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LOMTRAK_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(
    -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
