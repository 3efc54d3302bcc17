# The stage as the tests found it, and the tests' own copy of it. The program a user starts
# from the stage must never find what a test left there: an accepted agreement, settings, a
# saved layout, a downloaded file. Run as a script:
#   cmake -DMODE=copy -DSTAGE=<stage> -DCOPY=<folder> [-DMANIFEST=<file>] [-DTEST_CA=<pem>]
#         -P ZeloTestStage.cmake
#     lists every folder and file of the stage with its hash (when a list is named), then
#     makes a fresh copy of the stage for the tests, in place of the last run's; the copy's
#     CA bundle trusts the stand-in's test CA as well (a missing file is left out);
#   cmake -DMODE=check -DSTAGE=<stage> -DMANIFEST=<file> [-DTEST_CA=<pem>] -P ZeloTestStage.cmake
#     fails with every folder and file that differs from the list, and when the stage's CA
#     bundle trusts the test CA;
#   cmake -DMODE=trust -DSTAGE=<stage> -DTEST_CA=<pem> -P ZeloTestStage.cmake
#     only the last: a stage meant for users trusts the public roots alone.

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

# The certificates of a PEM file, one list entry each, without the text around them.
function(zelo_pem_certificates file out)
  set(certs "")
  if(EXISTS "${file}")
    file(READ "${file}" pem)
    string(REPLACE "\r" "" pem "${pem}")
    string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----[^-]+-----END CERTIFICATE-----" certs "${pem}")
  endif()
  set(${out} "${certs}" PARENT_SCOPE)
endfunction()

# Fails when the stage's CA bundle holds a certificate of the test CA file.
function(zelo_check_no_test_ca stage test_ca)
  zelo_pem_certificates("${test_ca}" test_certs)
  if(NOT test_certs)
    return()
  endif()
  zelo_pem_certificates("${stage}/curl-ca-bundle.crt" stage_certs)
  foreach(cert IN LISTS test_certs)
    list(FIND stage_certs "${cert}" index)
    if(index GREATER -1)
      message(FATAL_ERROR "The CA bundle of the stage ${stage} trusts the test CA ${test_ca}: a program "
        "started from it would take the stand-in's key for the service's. Only the tests' copy of the "
        "stage may trust it.")
    endif()
  endforeach()
endfunction()

if(NOT IS_DIRECTORY "${STAGE}")
  message(FATAL_ERROR "no stage at ${STAGE}: build first")
endif()

if(MODE STREQUAL "copy")
  if(MANIFEST)
    zelo_stage_entries("${STAGE}" entries)
    list(JOIN entries "\n" text)
    file(WRITE "${MANIFEST}" "${text}\n")
  endif()
  get_filename_component(stage_real "${STAGE}" REALPATH)
  get_filename_component(copy_real "${COPY}" REALPATH)
  if(stage_real STREQUAL copy_real)
    message(FATAL_ERROR "the tests' copy of the stage cannot be the stage itself")
  endif()
  file(REMOVE_RECURSE "${COPY}")
  file(COPY "${STAGE}/" DESTINATION "${COPY}")
  if(TEST_CA AND EXISTS "${TEST_CA}")
    file(READ "${TEST_CA}" pem)
    file(APPEND "${COPY}/curl-ca-bundle.crt" "\n${pem}")
  endif()
elseif(MODE STREQUAL "check")
  if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "no list of the stage at ${MANIFEST}: the tests' copy of the stage was not made")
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
    message(FATAL_ERROR "The stage ${STAGE} is no longer as the tests found it; the program a user "
      "starts from it would find what the tests left behind:\n${report}"
      "Tests work on their copy of the stage (ZELO_STAGE). Rebuild from a clean stage once this is mended.")
  endif()
  if(TEST_CA)
    zelo_check_no_test_ca("${STAGE}" "${TEST_CA}")
  endif()
  list(LENGTH now count)
  message(STATUS "The stage is as the tests found it (${count} folders and files).")
elseif(MODE STREQUAL "trust")
  zelo_check_no_test_ca("${STAGE}" "${TEST_CA}")
  message(STATUS "The stage ${STAGE} trusts no certificate of ${TEST_CA}.")
else()
  message(FATAL_ERROR "MODE must be copy, check or trust")
endif()
