# Turns the game's --help text into a man page, so the two never drift:
#   cmake -DBINARY=... -DOUT=... -DVERSION=... -P man_page.cmake
execute_process(COMMAND ${BINARY} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BINARY} --help failed: ${rc}")
endif()
# roff: a leading dot or quote would be read as a request, a backslash as an escape.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REGEX REPLACE "-" "\\\\-" help "${help}")
file(WRITE ${OUT} ".TH ONDRIVEL 6 \"\" \"ondrivel ${VERSION}\" \"Games\"\n"
     ".SH NAME\nondrivel \\- a 3D flight game\n"
     ".SH DESCRIPTION\n.nf\n${help}.fi\n"
     ".SH FILES\n.TP\n$XDG_DATA_HOME/ondrivel/prefs.txt\nthe player's progress\n"
     ".TP\n<prefix>/share/ondrivel\nthe missions and other game data\n")
