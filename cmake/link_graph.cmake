# ondrivel_write_link_graph(FILE): writes which of the project's ondrivel_* targets links which,
# as configured, for the library cycle check (tests/layering/link_cycles.h reads it):
#   node ondrivel_ads
#   edge ondrivel_ads ondrivel_engine
# CMake links static libraries that name each other without complaint (it repeats them on the
# link line), so nothing else would notice a cycle. Both the target's own link libraries and the
# ones it passes on count; a name inside a generator expression ($<LINK_ONLY:...>, a
# configuration test) counts as if it always applied. Call it once every target is defined.

include(${CMAKE_CURRENT_LIST_DIR}/project_targets.cmake)

function(ondrivel_write_link_graph file)
  ondrivel_project_targets(${CMAKE_SOURCE_DIR} all)
  set(targets)
  foreach(t IN LISTS all)
    if(t MATCHES "^ondrivel_")
      list(APPEND targets ${t})
    endif()
  endforeach()
  list(SORT targets)
  set(text "")
  foreach(t IN LISTS targets)
    string(APPEND text "node ${t}\n")
  endforeach()
  foreach(t IN LISTS targets)
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${t} ${property})
      if(value)
        list(APPEND links ${value})
      endif()
    endforeach()
    set(to)
    foreach(entry IN LISTS links)
      # Entries may be generator expressions or carry the "::@(...)" marks of a call made in
      # another folder: every project target named in them is an edge.
      string(REGEX MATCHALL "ondrivel_[A-Za-z0-9_]+" names "${entry}")
      foreach(name IN LISTS names)
        if(TARGET ${name} AND name IN_LIST targets)
          list(APPEND to ${name})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES to)
    list(SORT to)
    foreach(name IN LISTS to)
      string(APPEND text "edge ${t} ${name}\n")
    endforeach()
  endforeach()
  # Rewritten only when it changes, so a configure that changes nothing touches nothing.
  file(WRITE ${file}.new "${text}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()
