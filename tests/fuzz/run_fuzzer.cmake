# Runs one fuzzer for RUNS inputs: a fresh corpus in WORK, seeded from SEEDS when
# that folder exists; a crash leaves its input in WORK. Fails on any finding.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
set(_corpora ${WORK}/corpus)
if(EXISTS ${SEEDS})
  list(APPEND _corpora ${SEEDS})
endif()
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -max_len=4096 -artifact_prefix=${WORK}/ ${_corpora}
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (${_result}); its input is in ${WORK}")
endif()
