# Turns the game's --help text and each command's into a man page, so they never drift:
#   cmake -DBINARY=... -DOUT=... -DVERSION=... -P man_page.cmake
function(help_of out)
  execute_process(COMMAND ${BINARY} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${BINARY} ${ARGN} --help failed: ${rc}")
  endif()
  # roff: a leading dot or quote would be read as a request, a backslash as an escape.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "-" "\\\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${BINARY} --help OUTPUT_VARIABLE top RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BINARY} --help failed: ${rc}")
endif()
# The commands are the rows of the help's "commands" block that start with a name.
string(REGEX MATCH "\ncommands[^\n]*\n([^\n]+\n)+" block "${top}")
string(REGEX MATCHALL "\n  [a-z]+" rows "${block}")
set(commands)
foreach(row IN LISTS rows)
  string(STRIP "${row}" name)
  list(APPEND commands ${name})
endforeach()
list(REMOVE_DUPLICATES commands)
if(NOT commands)
  message(FATAL_ERROR "${BINARY} --help lists no commands")
endif()

help_of(help)
set(sections "")
foreach(name IN LISTS commands)
  help_of(text ${name})
  string(APPEND sections ".SS ${name}\n.nf\n${text}.fi\n")
endforeach()
file(WRITE ${OUT} ".TH ONDRIVEL 6 \"\" \"ondrivel ${VERSION}\" \"Games\"\n"
     ".SH NAME\nondrivel \\- a 3D flight game\n"
     ".SH DESCRIPTION\n.nf\n${help}.fi\n"
     ".SH COMMANDS\n${sections}"
     ".SH FILES\n.TP\n$XDG_DATA_HOME/ondrivel/prefs/prefs.txt\nthe player's progress\n"
     ".TP\n$XDG_STATE_HOME/ondrivel/ondrivel.log\nthe log (under the data folder's logs folder when \\-\\-data\\-dir is given)\n"
     ".TP\n$XDG_PICTURES_DIR/ondrivel\nscreenshots taken with F12 (else the data folder's screenshots folder)\n"
     ".TP\n<prefix>/share/ondrivel\nthe missions and other game data\n")
