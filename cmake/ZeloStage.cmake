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
# roots, plus the local test CA when the set-up has made one.
set(ZELO_CA_BUNDLE_SOURCES "/etc/ssl/certs/ca-certificates.crt" "${ZELO_CACHE}/testca/ca.crt")
set(ZELO_CA_BUNDLE "")
foreach(f ${ZELO_CA_BUNDLE_SOURCES})
  if(EXISTS "${f}")
    file(READ "${f}" pem)
    string(APPEND ZELO_CA_BUNDLE "${pem}")
  endif()
endforeach()
file(WRITE "${ZELO_STAGE}/curl-ca-bundle.crt" "${ZELO_CA_BUNDLE}")
