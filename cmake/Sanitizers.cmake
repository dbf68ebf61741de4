# AddressSanitizer and UndefinedBehaviorSanitizer for every target of the build.
#
# Include this before the first add_subdirectory: the flags are directory properties, so only
# targets defined after the include get them. Any undefined behaviour aborts the test that
# runs into it (no recovery), and frame pointers keep the reports' stacks readable.
option(LOMTRAK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(LOMTRAK_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "LOMTRAK_SANITIZE needs GCC or Clang")
  endif()
  add_compile_options(
    -fsanitize=address,undefined
    -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
