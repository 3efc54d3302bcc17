# The staged program folder: the program, its DLLs and the shared C++ runtime beside it,
# and the folders the program expects at run time. Run command and tests use it alike.
# Every binary in it is stripped, its debug information kept beside the build.
include("${CMAKE_CURRENT_LIST_DIR}/ZeloStrip.cmake")

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ZELO_LIBGCC_DLL "libgcc_s_seh-1.dll")
else()
  set(ZELO_LIBGCC_DLL "libgcc_s_dw2-1.dll")
endif()

# The compiler knows where its own runtime DLLs are, on any host.
set(ZELO_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll ${ZELO_LIBGCC_DLL} libwinpthread-1.dll)
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "the compiler's ${dll} was not found")
  endif()
  list(APPEND ZELO_RUNTIME_DLLS "${path}")
endforeach()
foreach(lib zelo::crypto zelo::ssl zelo::curl zelo::pugixml zelo::zlib)
  get_target_property(loc ${lib} IMPORTED_LOCATION)
  list(APPEND ZELO_RUNTIME_DLLS "${loc}")
endforeach()

file(MAKE_DIRECTORY "${ZELO_STAGE}/SYS/DLL" "${ZELO_STAGE}/SYS/SET" "${ZELO_STAGE}/SYS/DMP" "${ZELO_STAGE}/USER")
zelo_stage_stripped_copies(zelo_stage_runtime "${ZELO_STAGE}" ${ZELO_RUNTIME_DLLS})

# The CA bundle that libcurl checks service certificates against: the machine's public
# roots and nothing else. The stand-in's test CA (ZELO_TEST_CA) never enters the stage: the
# tests' copy of the stage adds it to its own bundle (tests/CMakeLists.txt), and the run
# command hands it to the program as a second bundle (ZELO_EXTRA_CA_BUNDLE, read only when
# set). The check after the tests fails a stage whose bundle holds it.
set(ZELO_TEST_CA "${ZELO_CACHE}/testca/ca.crt" CACHE FILEPATH "The stand-in service's test CA")
set(ZELO_CA_BUNDLE "")
if(EXISTS "/etc/ssl/certs/ca-certificates.crt")
  file(READ "/etc/ssl/certs/ca-certificates.crt" ZELO_CA_BUNDLE)
endif()
# Rewritten only when the roots change, so that a configure alone stages nothing anew.
file(WRITE "${CMAKE_BINARY_DIR}/curl-ca-bundle.crt.new" "${ZELO_CA_BUNDLE}")
file(COPY_FILE "${CMAKE_BINARY_DIR}/curl-ca-bundle.crt.new" "${ZELO_STAGE}/curl-ca-bundle.crt" ONLY_IF_DIFFERENT)
