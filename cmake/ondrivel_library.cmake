# ondrivel_library(TARGET [INTERFACE] [SOURCES file...] [PUBLIC_HEADERS file...])
#
# Makes the library of the folder this is called from (src/<folder>, TARGET ondrivel_<folder>),
# a static one from SOURCES or, with INTERFACE, one of headers only. What its headers may be
# included as is decided here rather than by one include path for everything:
#   <build>/include/<folder>/<folder>/x.h          a link to each PUBLIC_HEADERS file, the only
#                                                   ones other libraries see (INTERFACE)
#   <build>/include-private/<folder>/<folder>      a link to the folder itself, so that its own
#                                                   sources include any of its files (PRIVATE)
# Include lines stay "<folder>/x.h", and the files stay where they are. Where the file system
# has no symbolic links (or ONDRIVEL_HEADER_COPIES is on) the roots hold copies instead, made
# again by the configure step whenever a header changes.
#
# The folder's kind (game code, platform, engine side, composition) is read from the include
# rule's table, tests/layering/include_rules.h, so the build and the include test agree on it.
# ondrivel_check_layers(), called once every library is defined, fails the configure step
# where a library links another in a way its kind may not see: game code links engine-side
# libraries only as $<LINK_ONLY:...> (their code, not their headers), the engine side never
# links game code or the composition layer, platform/ links nothing of ours.
include_guard(GLOBAL)

option(ONDRIVEL_HEADER_COPIES "Copy headers into the include roots instead of linking them" OFF)
mark_as_advanced(ONDRIVEL_HEADER_COPIES)
get_filename_component(ONDRIVEL_LAYER_TABLE ${CMAKE_CURRENT_LIST_DIR}/../tests/layering/include_rules.h
                       ABSOLUTE)

# The kind the include rule's table gives `folder`: Game, Platform, Engine or Composition.
function(ondrivel_folder_kind folder out)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${ONDRIVEL_LAYER_TABLE})
  file(READ ${ONDRIVEL_LAYER_TABLE} table)
  if(NOT table MATCHES "{\"${folder}\", *Kind::([A-Za-z]+)}")
    message(FATAL_ERROR "src/${folder}/ is not in the include rule's table (${ONDRIVEL_LAYER_TABLE}): give it a kind")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# Puts `target`, made some other way, under the layer check as a library of `kind`.
function(ondrivel_layer_kind target kind)
  set_property(TARGET ${target} PROPERTY ONDRIVEL_KIND ${kind})
  set_property(GLOBAL APPEND PROPERTY ONDRIVEL_LIBRARIES ${target})
endfunction()

# Makes `path` stand for `original`: a symbolic link, or a copy refreshed by the configure step.
function(_ondrivel_place_header original path)
  if(NOT ONDRIVEL_HEADER_COPIES)
    if(IS_SYMLINK ${path})
      file(READ_SYMLINK ${path} target)
      if(target STREQUAL original)
        return()
      endif()
    endif()
    if(IS_SYMLINK ${path} OR NOT IS_DIRECTORY ${path})
      file(REMOVE ${path})
    else()
      file(REMOVE_RECURSE ${path})  # the copies of a folder, made before
    endif()
    file(CREATE_LINK ${original} ${path} RESULT failed SYMBOLIC)
    if(failed EQUAL 0)
      return()
    endif()
  endif()
  if(IS_SYMLINK ${path})
    file(REMOVE ${path})
  endif()
  if(IS_DIRECTORY ${original})
    # The folder whole, file by file; a header added to it is seen at the next configure.
    file(GLOB headers CONFIGURE_DEPENDS ${original}/*.h)
    file(MAKE_DIRECTORY ${path})
    foreach(h IN LISTS headers)
      get_filename_component(name ${h} NAME)
      _ondrivel_place_header(${h} ${path}/${name})
    endforeach()
  else()
    # With its time kept: GCC takes a copy and its original for one file under #pragma once
    # (a test sees both) only when time and size agree, and then compares the contents.
    get_filename_component(dir ${path} DIRECTORY)
    file(COPY ${original} DESTINATION ${dir})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${original})
  endif()
endfunction()

function(ondrivel_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INTERFACE" "" "SOURCES;PUBLIC_HEADERS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ondrivel_library(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT target STREQUAL "ondrivel_${folder}")
    message(FATAL_ERROR "ondrivel_library(${target}) in src/${folder}/: the library of a folder is ondrivel_${folder}")
  endif()
  ondrivel_folder_kind(${folder} kind)

  set(public_root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${public_root}/${folder})
  # A header taken off the list goes from the root too.
  file(GLOB placed LIST_DIRECTORIES true RELATIVE ${public_root}/${folder} ${public_root}/${folder}/*)
  foreach(name IN LISTS placed)
    if(NOT name IN_LIST arg_PUBLIC_HEADERS)
      file(REMOVE ${public_root}/${folder}/${name})
    endif()
  endforeach()
  foreach(h IN LISTS arg_PUBLIC_HEADERS)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${h} OR h MATCHES "/")
      message(FATAL_ERROR "ondrivel_library(${target}): public header ${h} is not a file of src/${folder}/")
    endif()
    _ondrivel_place_header(${CMAKE_CURRENT_SOURCE_DIR}/${h} ${public_root}/${folder}/${h})
  endforeach()

  if(arg_INTERFACE)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${public_root}>)
  else()
    add_library(${target} STATIC ${arg_SOURCES})
    set(private_root ${CMAKE_BINARY_DIR}/include-private/${folder})
    file(MAKE_DIRECTORY ${private_root})
    _ondrivel_place_header(${CMAKE_CURRENT_SOURCE_DIR} ${private_root}/${folder})
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${public_root}>
                               PRIVATE ${private_root})
    target_link_libraries(${target} PRIVATE ondrivel_warnings)
  endif()
  ondrivel_layer_kind(${target} ${kind})
endfunction()

# Whether a library of kind `from` may link one of kind `to`, and whether it may see its headers.
function(_ondrivel_may_link from to link_only out)
  set(ok FALSE)
  if(from STREQUAL "Composition")
    set(ok TRUE)
  elseif(from STREQUAL "Game")
    if(to STREQUAL "Game" OR to STREQUAL "Platform" OR (to STREQUAL "Engine" AND link_only))
      set(ok TRUE)
    endif()
  elseif(from STREQUAL "Engine")
    if(to STREQUAL "Engine" OR to STREQUAL "Platform")
      set(ok TRUE)
    endif()
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

function(ondrivel_check_layers)
  set(kind_Game "game code")
  set(kind_Platform "platform/")
  set(kind_Engine "engine side")
  set(kind_Composition "composition layer")
  get_property(libraries GLOBAL PROPERTY ONDRIVEL_LIBRARIES)
  set(problems)
  foreach(t IN LISTS libraries)
    get_target_property(from ${t} ONDRIVEL_KIND)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(entries ${t} ${property})
      if(NOT entries)
        continue()
      endif()
      foreach(entry IN LISTS entries)
        set(link_only FALSE)
        if(entry MATCHES "^\\$<LINK_ONLY:")
          set(link_only TRUE)
        endif()
        string(REGEX MATCHALL "ondrivel_[A-Za-z0-9_]+" names "${entry}")
        foreach(name IN LISTS names)
          if(NOT name IN_LIST libraries OR name STREQUAL t)
            continue()
          endif()
          get_target_property(to ${name} ONDRIVEL_KIND)
          _ondrivel_may_link(${from} ${to} ${link_only} ok)
          if(ok)
            continue()
          endif()
          if(from STREQUAL "Game" AND to STREQUAL "Engine")
            list(APPEND problems "  ${t} (game code) links ${name} (engine side) with its headers: link it as $<LINK_ONLY:${name}>")
          else()
            list(APPEND problems "  ${t} (${kind_${from}}) may not link ${name} (${kind_${to}})")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    list(REMOVE_DUPLICATES problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "Links that break the layers (see cmake/ondrivel_library.cmake):\n${text}")
  endif()
endfunction()
