# cmake -DFIXTURE=dir -DBINARY=dir -DCASE=name [-DCOPIES=ON] [-DEXPECT=regex] -DSOURCE_DIR=dir
#       -DGENERATOR=name -P layers_fixture.cmake
#
# Configures the fixture project with CASE's links. With EXPECT, the configure step must fail
# with a message that matches it; without, it must pass and the fixture must build (from
# copies of its headers when COPIES is on, else from links to them).
if(NOT DEFINED COPIES)
  set(COPIES OFF)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${BINARY} -G ${GENERATOR} -DCASE=${CASE}
                        -DONDRIVEL_SOURCE_DIR=${SOURCE_DIR} -DONDRIVEL_HEADER_COPIES=${COPIES}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(DEFINED EXPECT)
  if(rc EQUAL 0)
    message(FATAL_ERROR "the fixture's ${CASE} links passed the layer check:\n${out}")
  endif()
  if(NOT out MATCHES "${EXPECT}")
    message(FATAL_ERROR "the fixture's ${CASE} links failed, but not with '${EXPECT}':\n${out}")
  endif()
  return()
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fixture's ${CASE} links failed the layer check:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fixture does not build:\n${out}")
endif()
# Each kind of root holds what it should: links, or copies where they were asked for.
foreach(placed ${BINARY}/include/ui/ui/widget.h ${BINARY}/include-private/ui/ui)
  if(NOT EXISTS ${placed})
    message(FATAL_ERROR "${placed} is missing")
  endif()
  if(COPIES AND IS_SYMLINK ${placed})
    message(FATAL_ERROR "${placed} is a link where copies were asked for")
  elseif(NOT COPIES AND NOT IS_SYMLINK ${placed})
    message(FATAL_ERROR "${placed} is not a link")
  endif()
endforeach()
