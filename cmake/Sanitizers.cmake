# VARNHOLT_SANITIZE: every target of the project, third-party code included, is built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Undefined behaviour ends the program at
# its first report, as a memory error does, so that no finding passes as a warning.
# VARNHOLT_FUZZ (clang only) adds the libFuzzer targets of tests/fuzz to such a build.
option(VARNHOLT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VARNHOLT_FUZZ "Build the libFuzzer targets (clang, with VARNHOLT_SANITIZE)" OFF)

if(VARNHOLT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Link only the libraries a program uses, as Debian's GCC does by default, so
  # that the sanitizer build's programs need the same libraries as the plain ones.
  add_link_options(-Wl,--as-needed)
  # Quicker to build than the build type's -O2 -g; reports still name file and line.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-O1 -gline-tables-only)
  endif()
endif()

if(VARNHOLT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT VARNHOLT_SANITIZE)
    message(FATAL_ERROR "VARNHOLT_FUZZ needs clang and VARNHOLT_SANITIZE=ON")
  endif()
endif()
