# One CTest run of a fuzz target: every seed of CORPUS, then RUNS new inputs
# from a fixed seed. New inputs go to a scratch folder under WORK (emptied
# first), never into the committed corpus; a crashing input is left in WORK.
foreach(var FUZZER CORPUS WORK RUNS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "fuzz_run.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/new)

# Every input of the corpus once, plus RUNS mutations.
file(GLOB seeds ${CORPUS}/*)
list(LENGTH seeds seedCount)
if(seedCount EQUAL 0)
  message(FATAL_ERROR "fuzz target without seeds: ${CORPUS}")
endif()
math(EXPR total "${seedCount} + ${RUNS}")

# libFuzzer reports every new input; CTest shows the last lines only, the
# whole output stays in WORK/output.txt.
execute_process(
  COMMAND ${FUZZER} -seed=1 -runs=${total} -timeout=10 -close_fd_mask=3 -print_final_stats=1
          -artifact_prefix=${WORK}/ ${WORK}/new ${CORPUS}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(WRITE ${WORK}/output.txt "${output}")
string(REGEX MATCHALL "[^\n]*(cov: |stat::|ERROR|SUMMARY|runtime error|fuzz check|    #[0-9]+ )[^\n]*" lines "${output}")
list(FILTER lines EXCLUDE REGEX "(NEW|REDUCE|pulse) +cov:")
list(JOIN lines "\n" summary)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${summary}\n${FUZZER} failed (${result}); the input and the whole output are in ${WORK}")
endif()
message("${summary}")
