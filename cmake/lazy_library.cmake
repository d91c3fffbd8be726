# ondrivel_lazy_library(TARGET VAR V SONAME S NAMES FILE [LIBRARY L])
#
# Makes the static library TARGET, which stands for the shared library L (an imported target) in
# what links it: L's headers (when given), and for each function named in FILE (one a line, # comments) a
# stub of that name. The stubs jump through a table that starts out pointing at a resolver: the
# first call opens S with dlopen, fills the table with dlsym and goes on to the real function
# (see src/engine/lazy_library.h; VAR is the LazyLibrary's name there). L itself is not linked,
# so a function missing from FILE is an undefined symbol at link time.
#
# With ONDRIVEL_LAZY_LIBS off, TARGET links L as usual and lazy_load(VAR) has nothing to do.
include(${CMAKE_CURRENT_LIST_DIR}/ondrivel_library.cmake)

function(ondrivel_lazy_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "VAR;SONAME;NAMES;LIBRARY" "")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_NAMES})
  file(STRINGS ${arg_NAMES} lines)
  set(names)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "${arg_NAMES}: '${line}' is not a function name")
    endif()
    list(APPEND names ${line})
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(LENGTH names count)

  set(out ${CMAKE_BINARY_DIR}/lazy/${arg_VAR}.cpp)
  set(head "// Made by cmake/lazy_library.cmake from ${arg_NAMES}; edit that list, not this.\n")
  string(APPEND head "#include \"engine/lazy_library.h\"\n\n")
  if(NOT ONDRIVEL_LAZY_LIBS)
    string(APPEND head "namespace ondrivel {\nconstinit LazyLibrary ${arg_VAR}{\"${arg_SONAME}\", nullptr, nullptr, 0};\n}\n")
    file(GENERATE OUTPUT ${out} CONTENT "${head}")
    add_library(${target} STATIC ${out})
    target_link_libraries(${target} PUBLIC ${arg_LIBRARY} ondrivel_engine)
    ondrivel_layer_kind(${target} Engine)
    return()
  endif()

  set(p ondrivel_${arg_VAR})
  set(quoted)
  set(stubs)
  set(entries)
  set(table)
  set(i 0)
  foreach(name IN LISTS names)
    string(APPEND quoted "    \"${name}\",\n")
    # The stub: one indirect jump, so every argument (and a varargs call's %al) is untouched.
    string(APPEND stubs "    .globl ${name}\n    .hidden ${name}\n    .type ${name}, @function\n"
                        "    .p2align 4\n${name}:\n    endbr64\n    jmp *${p}_table+${i}*8(%rip)\n"
                        "    .size ${name}, .-${name}\n")
    # Until resolved: which function, then the shared resolver.
    string(APPEND entries ".L${p}_lazy_${i}:\n    endbr64\n    movl $${i}, %r11d\n    jmp .L${p}_resolver\n")
    string(APPEND table "    .quad .L${p}_lazy_${i}\n")
    math(EXPR i "${i} + 1")
  endforeach()

  file(GENERATE OUTPUT ${out} CONTENT "${head}namespace {
const char* const kNames[] = {
${quoted}};
}  // namespace

extern \"C\" void* ${p}_table[];
namespace ondrivel {
constinit LazyLibrary ${arg_VAR}{\"${arg_SONAME}\", kNames, ${p}_table, ${count}};
}  // namespace ondrivel

extern \"C\" void* ${p}_resolve(std::size_t index) noexcept {
    return ondrivel::lazy_resolve(ondrivel::${arg_VAR}, index);
}

// The stubs are hidden: they serve this program's own calls and are never bound by the library
// (or anything else) through the dynamic symbol table.
__asm__(R\"(
    .text
${stubs}
${entries}
    // Keeps every argument register (and %rax, a varargs call's vector count) over the call
    // that finds the function, then jumps to it as if called directly. On entry %rsp is 8 past
    // a multiple of 16 (the caller's return address); after %rbp, 8 registers and 8 xmm
    // registers it is a multiple of 16 again, as a call needs.
.L${p}_resolver:
    pushq %rbp
    movq %rsp, %rbp
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    pushq %r11
    subq $128, %rsp
    movaps %xmm0, 0(%rsp)
    movaps %xmm1, 16(%rsp)
    movaps %xmm2, 32(%rsp)
    movaps %xmm3, 48(%rsp)
    movaps %xmm4, 64(%rsp)
    movaps %xmm5, 80(%rsp)
    movaps %xmm6, 96(%rsp)
    movaps %xmm7, 112(%rsp)
    movq %r11, %rdi
    call ${p}_resolve@PLT
    movq %rax, %r11
    movaps 0(%rsp), %xmm0
    movaps 16(%rsp), %xmm1
    movaps 32(%rsp), %xmm2
    movaps 48(%rsp), %xmm3
    movaps 64(%rsp), %xmm4
    movaps 80(%rsp), %xmm5
    movaps 96(%rsp), %xmm6
    movaps 112(%rsp), %xmm7
    addq $136, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rbp
    jmp *%r11

    .data
    .p2align 3
    .globl ${p}_table
    .hidden ${p}_table
${p}_table:
${table}
    .text
)\");
")
  add_library(${target} STATIC ${out})
  # It passes on the engine's headers and L's: the engine side's, to the layer check.
  ondrivel_layer_kind(${target} Engine)
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${target} PUBLIC ondrivel_engine ${CMAKE_DL_LIBS})
  # L's headers and definitions without L.
  if(arg_LIBRARY)
    target_include_directories(${target} SYSTEM PUBLIC
                               $<TARGET_PROPERTY:${arg_LIBRARY},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PUBLIC
                               $<TARGET_PROPERTY:${arg_LIBRARY},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${target} PUBLIC
                           $<TARGET_PROPERTY:${arg_LIBRARY},INTERFACE_COMPILE_OPTIONS>)
  endif()
endfunction()
