# Records the test pilot's flight of one mission and flies the recording again: `ondrivel
# replay` must print what `ondrivel sim` printed, line for line, with the same exit code (and,
# where floating point rounds as the golden transcripts were made, that transcript).
#   cmake -DONDRIVEL=<binary> -DLEVEL=<n> -DDATA=<scratch dir> [-DGOLDEN=<dir>] -P replay.cmake
cmake_policy(SET CMP0007 NEW)
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
set(replay "${DATA}/level${LEVEL}.odr")
# The transcript's own lines are compared: the log's lines (standard error, and the golden
# transcripts' "ondrivel:" lines) come from services a replay does without, such as the ad
# manager.
execute_process(COMMAND "${ONDRIVEL}" --data-dir "${DATA}/data" sim --level ${LEVEL} --bot --record "${replay}"
                OUTPUT_VARIABLE flown RESULT_VARIABLE flown_rc)
string(APPEND flown "rc ${flown_rc}\n")
execute_process(COMMAND "${ONDRIVEL}" replay "${replay}"
                OUTPUT_VARIABLE again RESULT_VARIABLE again_rc)
string(APPEND again "rc ${again_rc}\n")
file(REMOVE_RECURSE "${DATA}")
if(GOLDEN)
  file(STRINGS "${GOLDEN}/level${LEVEL}.txt" golden_lines REGEX "^(t=|rc )")
  list(JOIN golden_lines "\n" want)
  string(APPEND want "\n")
  set(against "${GOLDEN}/level${LEVEL}.txt")
else()
  set(want "${flown}")
  set(against "the recorded flight")
endif()
if(want STREQUAL again)
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/first_difference.cmake)
first_difference("${want}" "${again}" line w g)
message(FATAL_ERROR "level ${LEVEL}: the replay's transcript differs from ${against} at line ${line}\n"
                    "  expected: ${w}\n  got:      ${g}")
