# What the stage ships is stripped: Wine maps a PE image whole, so the debug sections of
# the program, the framework and the C++ runtime would otherwise sit in every process's
# working set. The debug information stays beside the build, one "<file>.debug" per
# binary in ${ZELO_DEBUG_DIR}, and each stripped binary names its debug file (with the
# file's CRC) in a .gnu_debuglink section, so that a crash dump can still be read.

set(ZELO_DEBUG_DIR "${CMAKE_BINARY_DIR}/debug")
file(MAKE_DIRECTORY "${ZELO_DEBUG_DIR}")
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "objcopy of the toolchain was not found: the stage cannot be stripped")
endif()

# The commands that split ${in} into ${out} (stripped, may be ${in} itself) and the debug
# file of the name ${name}; the debug file is written first, since the link records its CRC.
# The sections are laid out on page boundaries in the file: Wine maps such an image from
# the file and reads in only what is touched, where it copies an image of the usual 512-byte
# layout whole into private memory (the program's cursor resources alone are 5 MiB).
function(zelo_split_debug_commands var in out name)
  set(debug "${ZELO_DEBUG_DIR}/${name}.debug")
  set(${var}
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "${in}" "${debug}"
    COMMAND "${CMAKE_OBJCOPY}" --strip-all "--add-gnu-debuglink=${debug}" --file-alignment 4096 "${in}" "${out}"
    PARENT_SCOPE)
endfunction()

# A binary target of the stage is stripped in place right after it is linked.
function(zelo_strip_staged target)
  zelo_split_debug_commands(commands "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>"
    "$<TARGET_FILE_NAME:${target}>")
  add_custom_command(TARGET ${target} POST_BUILD ${commands} VERBATIM)
endfunction()

# Ready-made DLLs (the compiler's runtime, the cross-built libraries) are staged as
# stripped copies of the originals, which stay untouched where they were found.
function(zelo_stage_stripped_copies target destination)
  set(outputs)
  foreach(in ${ARGN})
    get_filename_component(name "${in}" NAME)
    set(out "${destination}/${name}")
    zelo_split_debug_commands(commands "${in}" "${out}" "${name}")
    add_custom_command(OUTPUT "${out}" ${commands} DEPENDS "${in}" VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# The stage as built carries no debug section, and every binary names a debug file that
# matches it.
if(ZELO_BUILD_TESTS AND CMAKE_OBJDUMP)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND)
    add_test(NAME stage_binaries_stripped
      COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/check-stripped-stage.py"
        "${CMAKE_OBJDUMP}" "${ZELO_STAGE}" "${ZELO_DEBUG_DIR}")
  endif()
endif()
