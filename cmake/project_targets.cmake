include_guard(GLOBAL)

# ondrivel_project_targets(DIR OUT): every target defined in DIR and the folders under it, in
# the order CMake made them.
function(ondrivel_project_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    ondrivel_project_targets(${d} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
