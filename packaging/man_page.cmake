# Writes the man page source, packaging/ondrivel.6.in, from the game's --help text and each
# command's, so the two never drift; its version and date are the newest release in the
# metainfo file, so the same help gives the same page on any day. The build fills in
# @ONDRIVEL_INSTALLED_DATA@, the data folder of its install.
#   cmake -DBINARY=build/ondrivel -DMETAINFO=packaging/....metainfo.xml -DOUT=FILE
#         [-DCHECK=packaging/ondrivel.6.in] -P packaging/man_page.cmake
# With CHECK, the page is written to OUT and must equal CHECK (the test that the committed page
# is the help's); scripts/make-man-page writes the committed one.
foreach(var BINARY METAINFO OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "man_page.cmake needs -D${var}=...")
  endif()
endforeach()

function(help_of out)
  execute_process(COMMAND ${BINARY} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${BINARY} ${ARGN} --help failed: ${rc}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# roff: a leading dot or quote would be read as a request, a backslash as an escape, and a
# plain - may be set as a hyphen.
function(roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\" date=\"([0-9-]+)\"")
  message(FATAL_ERROR "${METAINFO} names no release with a version and a date")
endif()
set(version ${CMAKE_MATCH_1})
set(date ${CMAKE_MATCH_2})

help_of(top)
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

# SYNOPSIS: the usage lines of the whole program and of each command.
string(REGEX MATCH "^usage: [^\n]*" usage "${top}")
string(REGEX REPLACE "^usage: " "" synopsis "${usage}\n")
set(sections "")
foreach(name IN LISTS commands)
  help_of(text ${name})
  string(REGEX MATCH "^usage: [^\n]*(\n       [^\n]*)*" usage "${text}")
  string(REGEX REPLACE "(^|\n)usage: " "\\1" usage "${usage}")
  string(REGEX REPLACE "(^|\n)       ondrivel" "\\1ondrivel" usage "${usage}")
  string(APPEND synopsis "${usage}\n")
  roff(text "${text}")
  string(APPEND sections ".SS ${name}\n.nf\n${text}.fi\n")
endforeach()
roff(synopsis "${synopsis}")
roff(description "${top}")

file(WRITE ${OUT} ".TH ONDRIVEL 6 \"${date}\" \"ondrivel ${version}\" \"Games\"
.SH NAME
ondrivel \\- a 3D flight game
.SH SYNOPSIS
.nf
${synopsis}.fi
.SH DESCRIPTION
Without a command, \\fBondrivel\\fR opens the game window: pick an aeroplane in the garage,
fly twenty missions, earn stars and coins. Without a display it runs the game headless for a
few seconds instead; \\fBsim\\fR flies any mission headless, as the tests do.
.PP
.nf
${description}.fi
.SH COMMANDS
${sections}.SH ENVIRONMENT
.TP
.B DISPLAY\\fR, \\fBWAYLAND_DISPLAY
the display the window opens on; with a display named, a window that cannot open is an
error (exit 1), without one \\fBplay\\fR runs the game headless
.TP
.B SDL_VIDEODRIVER
SDL's video driver (for example \\fBkmsdrm\\fR on a console without X11 or Wayland)
.TP
.B XDG_DATA_HOME
the player's data: \\fI$XDG_DATA_HOME/ondrivel\\fR, else \\fI~/.local/share/ondrivel\\fR
.TP
.B XDG_CONFIG_HOME
the settings file: \\fI$XDG_CONFIG_HOME/ondrivel/settings.json\\fR, else
\\fI~/.config/ondrivel/settings.json\\fR
.TP
.B XDG_STATE_HOME
the log: \\fI$XDG_STATE_HOME/ondrivel\\fR, else \\fI~/.local/state/ondrivel\\fR
.TP
.B XDG_PICTURES_DIR
where F12 saves screenshots (else the line of \\fI~/.config/user\\-dirs.dirs\\fR)
.TP
.B ONDRIVEL_ASSETS
the game's data folder, instead of the installed one
.SH FILES
.TP
.I @ONDRIVEL_INSTALLED_DATA@
the missions, the bundled promotion feed and the fallback fonts
.TP
.I $XDG_CONFIG_HOME/ondrivel/settings.json
the player's settings: sound, keys, pad buttons and sticks, graphics (written by the settings
screen; a player may edit it)
.TP
.I $XDG_DATA_HOME/ondrivel/prefs/prefs.txt
the player's progress
.TP
.I $XDG_STATE_HOME/ondrivel/ondrivel.log
the log, every line (the terminal shows its warnings and errors; \\fB\\-\\-verbose\\fR all);
under the data folder's \\fIlogs\\fR folder when \\fB\\-\\-data\\-dir\\fR is given
.TP
.I $XDG_PICTURES_DIR/ondrivel
screenshots taken with F12 (else the data folder's \\fIscreenshots\\fR folder)
")

if(DEFINED CHECK)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${CHECK} RESULT_VARIABLE differs)
  if(differs)
    execute_process(COMMAND diff -u ${CHECK} ${OUT})
    message(FATAL_ERROR "${CHECK} is not the help of ${BINARY}: run scripts/make-man-page")
  endif()
endif()
