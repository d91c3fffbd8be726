# cmake -DCOMMANDS=compile_commands.json -DLIBRARY=ondrivel_x -DHEADER=dir/h.h -DEXPECT=hidden|seen
#       -DSOURCE=src -DPROBE=file.cpp -P include_probe.cmake
#
# Compiles a file of one line, #include "HEADER", exactly as LIBRARY's own sources are compiled
# (its command in compile_commands.json: include roots, definitions, options, precompiled header),
# and checks that the header is not found there (hidden) or that the file compiles (seen).
foreach(v COMMANDS LIBRARY HEADER EXPECT SOURCE PROBE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "include_probe.cmake: -D${v}=... is missing")
  endif()
endforeach()
# A header that is not there would be hidden from everyone.
if(NOT EXISTS ${SOURCE}/${HEADER})
  message(FATAL_ERROR "${SOURCE}/${HEADER} does not exist")
endif()

file(READ ${COMMANDS} commands)
# The entry of one of the library's own units: found by its object folder, then read whole. The
# entries are flat objects, so the braces around the match are the entry's.
string(FIND "${commands}" "CMakeFiles/${LIBRARY}.dir/" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${COMMANDS} has no unit of ${LIBRARY}")
endif()
string(SUBSTRING "${commands}" 0 ${at} before)
string(FIND "${before}" "{" start REVERSE)
string(SUBSTRING "${commands}" ${at} -1 after)
string(FIND "${after}" "}" length)
math(EXPR length "${at} - ${start} + ${length} + 1")
string(SUBSTRING "${commands}" ${start} ${length} entry)
string(JSON directory GET "${entry}" directory)
string(JSON command GET "${entry}" command)
separate_arguments(words UNIX_COMMAND "${command}")

# The same command for the probe, checking only: no object, no dependency file.
set(args)
set(skip_next FALSE)
foreach(w IN LISTS words)
  if(skip_next)
    set(skip_next FALSE)
  elseif(w STREQUAL "-o" OR w STREQUAL "-c" OR w STREQUAL "-MT" OR w STREQUAL "-MF")
    set(skip_next TRUE)
  elseif(NOT w STREQUAL "-MD")
    list(APPEND args "${w}")
  endif()
endforeach()
file(WRITE ${PROBE} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${args} -fsyntax-only ${PROBE} WORKING_DIRECTORY ${directory}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)

string(REPLACE "." "\\." header_pattern "${HEADER}")
if(EXPECT STREQUAL "hidden")
  # Not found, and for no other reason: a probe that fails otherwise shows nothing.
  if(rc EQUAL 0)
    message(FATAL_ERROR "${LIBRARY}'s sources can include \"${HEADER}\": it should be hidden from them")
  endif()
  if(NOT out MATCHES "${header_pattern}(: No such file or directory|' file not found)")
    message(FATAL_ERROR "the probe failed, but not for want of \"${HEADER}\":\n${out}")
  endif()
  message(STATUS "${LIBRARY} cannot include \"${HEADER}\"")
elseif(EXPECT STREQUAL "seen")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${LIBRARY}'s sources cannot include \"${HEADER}\":\n${out}")
  endif()
  message(STATUS "${LIBRARY} includes \"${HEADER}\"")
else()
  message(FATAL_ERROR "include_probe.cmake: EXPECT is hidden or seen, not '${EXPECT}'")
endif()
