# Sanitizer flags shared by the fuzz build (cmake/fuzz.cmake) and the
# sanitizer build of the tests (-DZEMBRIK_SANITIZE=address|thread, see
# scripts/sanitize). Both are clang builds in folders of their own; the
# ordinary g++ build never includes this file.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "Sanitizer and fuzz builds need clang: configure a fresh folder with "
                      "CC=clang CXX=clang++ (scripts/sanitize and scripts/fuzz do)")
endif()

# Any report stops the program, so a test cannot pass over one.
set(zembrik_address_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
set(zembrik_thread_sanitizers -fsanitize=thread)

# zembrik_sanitize(<flags>...): every target of ours compiled and linked with
# <flags>. Line tables are all a report needs, and they keep builds short.
macro(zembrik_sanitize)
  add_compile_options(${ARGN} -fno-omit-frame-pointer)
  add_link_options(${ARGN})
  # A C program of ours links the engine library, whose C++ needs the C++
  # parts of the runtimes (UBSan's vptr checks, the sanitizers' operator new),
  # which in turn need the C++ library.
  add_link_options("$<$<LINK_LANGUAGE:C>:-fsanitize-link-c++-runtime;-lstdc++>")
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O2 -gline-tables-only -DNDEBUG")
  endforeach()
endmacro()

# The sanitizer runtimes live in the executable, so a shared library of ours
# links with their symbols undefined: drop --no-undefined from its link.
function(zembrik_allow_undefined target)
  get_target_property(options ${target} LINK_OPTIONS)
  if(options)
    list(REMOVE_ITEM options -Wl,--no-undefined LINKER:--no-undefined)
    set_property(TARGET ${target} PROPERTY LINK_OPTIONS ${options})
  endif()
endfunction()
