# The fuzz build (-DZEMBRIK_FUZZ=ON): clang, every library of ours built with
# coverage for libFuzzer and with AddressSanitizer and UndefinedBehavior-
# Sanitizer, and nothing but the libraries the targets need. The ordinary
# g++ build never includes this file.
include(${CMAKE_CURRENT_LIST_DIR}/sanitizers.cmake)

set(ZEMBRIK_BUILD_APP OFF)
set(ZEMBRIK_BUILD_TESTS OFF)
set(ZEMBRIK_BUILD_BENCH OFF)

# Coverage for libFuzzer; any sanitizer report stops the run, so libFuzzer
# keeps the input as a crash.
add_compile_options(-fsanitize=fuzzer-no-link)
zembrik_sanitize(${zembrik_address_sanitizers})

set(ZEMBRIK_FUZZ_RUNS 4000 CACHE STRING "New inputs each fuzz target tries in CTest")
set(ZEMBRIK_FUZZ_RUN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/fuzz_run.cmake)

# zembrik_fuzz(<name> LIBS ... [SOURCES ...] [RUNS n])
# Builds <name>_fuzz.cpp of the current folder into fuzz_<name> and has CTest
# run it over corpus/<name> and then on `n` new inputs (ZEMBRIK_FUZZ_RUNS by
# default) from a fixed seed.
function(zembrik_fuzz name)
  cmake_parse_arguments(ZF "" "RUNS" "LIBS;SOURCES" ${ARGN})
  if(NOT ZF_RUNS)
    set(ZF_RUNS ${ZEMBRIK_FUZZ_RUNS})
  endif()
  add_executable(fuzz_${name} ${name}_fuzz.cpp ${ZF_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${ZF_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz)
  target_compile_definitions(fuzz_${name} PRIVATE ZEMBRIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME fuzz_${name}
    COMMAND ${CMAKE_COMMAND}
      -DFUZZER=$<TARGET_FILE:fuzz_${name}>
      -DCORPUS=${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/runs/${name}
      -DRUNS=${ZF_RUNS}
      -P ${ZEMBRIK_FUZZ_RUN_SCRIPT})
endfunction()
