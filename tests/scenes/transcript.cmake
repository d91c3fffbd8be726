# Flies one mission with the test pilot and compares what `ondrivel sim` prints with the
# transcript kept in tests/golden (MODE=check), or writes that transcript (MODE=gen).
#   cmake -DONDRIVEL=<binary> -DLEVEL=<n> -DGOLDEN=<dir> -DDATA=<scratch dir> [-DMODE=gen] -P transcript.cmake
# Regenerate all twenty after a deliberate change of gameplay or mission content:
#   scripts/update-transcripts [build dir]
cmake_policy(SET CMP0007 NEW)
if(NOT MODE)
  set(MODE check)
endif()
file(REMOVE_RECURSE "${DATA}")
# --verbose: the transcript keeps every log line, as the log file does.
execute_process(COMMAND "${ONDRIVEL}" --verbose --data-dir "${DATA}" sim --level ${LEVEL} --bot
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${DATA}")
string(APPEND out "rc ${rc}\n")
set(golden "${GOLDEN}/level${LEVEL}.txt")
if(MODE STREQUAL "gen")
  file(WRITE "${golden}" "${out}")
  return()
endif()
if(NOT EXISTS "${golden}")
  message(FATAL_ERROR "level ${LEVEL}: no reference transcript ${golden}; run scripts/update-transcripts")
endif()
file(READ "${golden}" want)
if(want STREQUAL out)
  return()
endif()
# Say where the flight first went another way.
include(${CMAKE_CURRENT_LIST_DIR}/first_difference.cmake)
first_difference("${want}" "${out}" line w g)
message(FATAL_ERROR "level ${LEVEL}: the transcript differs from ${golden} at line ${line}\n"
                    "  expected: ${w}\n  got:      ${g}\n"
                    "If the change of gameplay is meant, regenerate: scripts/update-transcripts")
