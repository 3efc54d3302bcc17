# The stage as the build made it, and the tests' own copy of it. The program a user starts
# from the stage must never find what a test left there: an accepted agreement, settings, a
# saved layout, a downloaded file. Run as a script:
#   cmake -DMODE=manifest -DSTAGE=<stage> -DMANIFEST=<file> -P ZeloTestStage.cmake
#     lists every folder and file of the stage with its hash, as the build has just left it;
#   cmake -DMODE=copy -DSTAGE=<stage> -DCOPY=<folder> -P ZeloTestStage.cmake
#     makes a fresh copy of the stage for the tests, in place of the last run's;
#   cmake -DMODE=check -DSTAGE=<stage> -DMANIFEST=<file> -P ZeloTestStage.cmake
#     fails with every folder and file that differs from the list.

# One line per entry, sorted: "<sha256>  <path>" for a file, "folder  <path>/" for a folder.
function(zelo_stage_entries stage out)
  file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/*")
  list(SORT paths)
  set(entries "")
  foreach(path IN LISTS paths)
    if(IS_DIRECTORY "${stage}/${path}")
      list(APPEND entries "folder  ${path}/")
    else()
      file(SHA256 "${stage}/${path}" hash)
      list(APPEND entries "${hash}  ${path}")
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# The path of each entry, for the report.
function(zelo_entry_paths entries out)
  set(paths "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^[^ ]+  " "" path "${entry}")
    list(APPEND paths "${path}")
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

if(NOT IS_DIRECTORY "${STAGE}")
  message(FATAL_ERROR "no stage at ${STAGE}: build first")
endif()

if(MODE STREQUAL "manifest")
  zelo_stage_entries("${STAGE}" entries)
  list(JOIN entries "\n" text)
  # Rewritten only when it changes: the list is no reason for anything to build again.
  file(CONFIGURE OUTPUT "${MANIFEST}" CONTENT "${text}\n" @ONLY)
elseif(MODE STREQUAL "copy")
  get_filename_component(stage_real "${STAGE}" REALPATH)
  get_filename_component(copy_real "${COPY}" REALPATH)
  if(stage_real STREQUAL copy_real)
    message(FATAL_ERROR "the tests' copy of the stage cannot be the stage itself")
  endif()
  file(REMOVE_RECURSE "${COPY}")
  file(COPY "${STAGE}/" DESTINATION "${COPY}")
elseif(MODE STREQUAL "check")
  if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "no list of the built stage at ${MANIFEST}: build first")
  endif()
  file(STRINGS "${MANIFEST}" built)
  zelo_stage_entries("${STAGE}" now)
  zelo_entry_paths("${built}" built_paths)
  zelo_entry_paths("${now}" now_paths)
  set(report "")
  foreach(entry IN LISTS now)
    list(FIND built "${entry}" index)
    if(index GREATER -1)
      continue()
    endif()
    zelo_entry_paths("${entry}" path)
    list(FIND built_paths "${path}" index)
    if(index GREATER -1)
      string(APPEND report "  changed  ${path}\n")
    else()
      string(APPEND report "  added    ${path}\n")
    endif()
  endforeach()
  foreach(path IN LISTS built_paths)
    list(FIND now_paths "${path}" index)
    if(index EQUAL -1)
      string(APPEND report "  removed  ${path}\n")
    endif()
  endforeach()
  if(NOT report STREQUAL "")
    message(FATAL_ERROR "The stage ${STAGE} is no longer as the build made it; the program a user "
      "starts from it would find what the tests left behind:\n${report}"
      "Tests work on their copy of the stage (ZELO_STAGE). Rebuild from a clean stage once this is mended.")
  endif()
  list(LENGTH now count)
  message(STATUS "The stage is as the build made it (${count} folders and files).")
else()
  message(FATAL_ERROR "MODE must be manifest, copy or check")
endif()
