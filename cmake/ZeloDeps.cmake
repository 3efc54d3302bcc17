# Imported targets of the prepared dependencies. Each library is found only under the
# triple's own folders, never among the build machine's libraries.

function(zelo_import_dll target dll implib incdir)
  if(NOT EXISTS "${implib}")
    message(FATAL_ERROR "${target}: ${implib} is missing; run scripts/setup.sh first")
  endif()
  add_library(${target} SHARED IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_IMPLIB "${implib}"
    IMPORTED_LOCATION "${dll}"
    INTERFACE_INCLUDE_DIRECTORIES "${incdir}")
endfunction()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ZELO_OPENSSL_SUFFIX "-3-x64")
else()
  set(ZELO_OPENSSL_SUFFIX "-3")
endif()

zelo_import_dll(zelo::crypto "${ZELO_DEPS}/bin/libcrypto${ZELO_OPENSSL_SUFFIX}.dll"
  "${ZELO_DEPS}/lib/libcrypto.dll.a" "${ZELO_DEPS}/include")
zelo_import_dll(zelo::ssl "${ZELO_DEPS}/bin/libssl${ZELO_OPENSSL_SUFFIX}.dll"
  "${ZELO_DEPS}/lib/libssl.dll.a" "${ZELO_DEPS}/include")
zelo_import_dll(zelo::curl "${ZELO_DEPS}/bin/libcurl.dll"
  "${ZELO_DEPS}/lib/libcurl.dll.a" "${ZELO_DEPS}/include")
zelo_import_dll(zelo::pugixml "${ZELO_DEPS}/bin/libpugixml.dll"
  "${ZELO_DEPS}/lib/libpugixml.dll.a" "${ZELO_DEPS}/include")
set_property(TARGET zelo::pugixml APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS PUGIXML_WCHAR_MODE)

# zlib: from the dependency folder when it has one, else Debian's mingw package (a DLL).
if(EXISTS "${ZELO_DEPS}/bin/zlib1.dll")
  zelo_import_dll(zelo::zlib "${ZELO_DEPS}/bin/zlib1.dll" "${ZELO_DEPS}/lib/libz.dll.a" "${ZELO_DEPS}/include")
else()
  set(ZELO_MINGW_ROOT "/usr/${ZELO_TRIPLE}")
  zelo_import_dll(zelo::zlib "${ZELO_MINGW_ROOT}/lib/zlib1.dll"
    "${ZELO_MINGW_ROOT}/lib/libz.dll.a" "${ZELO_MINGW_ROOT}/include")
endif()

# Boost and RapidJSON: header-only, through a folder that holds just their two trees.
add_library(zelo::headers INTERFACE IMPORTED GLOBAL)
set_target_properties(zelo::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ZELO_HEADERS}")

# litehtml and its gumbo HTML parser: static libraries, linked into the web-view library. They are
# built with our patch series (scripts/patches/) into a folder named after it, the name computed
# here as scripts/setup.sh computes it: the first 12 hex digits of the SHA-256 of the patches,
# gumbo's then litehtml's, each in the order of their names. A changed series reconfigures.
file(GLOB ZELO_WEB_PATCHES CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/scripts/patches/gumbo/*.patch" "${CMAKE_SOURCE_DIR}/scripts/patches/litehtml/*.patch")
list(SORT ZELO_WEB_PATCHES)
# A patch edited in place names another series too.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZELO_WEB_PATCHES})
if(ZELO_WEB_PATCHES)
  set(ZELO_WEB_SERIES_TEXT "")
  foreach(patch ${ZELO_WEB_PATCHES})
    file(READ "${patch}" text)
    string(APPEND ZELO_WEB_SERIES_TEXT "${text}")
  endforeach()
  string(SHA256 ZELO_WEB_SERIES "${ZELO_WEB_SERIES_TEXT}")
  string(SUBSTRING "${ZELO_WEB_SERIES}" 0 12 ZELO_WEB_SERIES)
else()
  set(ZELO_WEB_SERIES none)
endif()
set(ZELO_WEB_DEPS "${ZELO_DEPS}/web/${ZELO_WEB_SERIES}")
foreach(lib gumbo litehtml)
  if(NOT EXISTS "${ZELO_WEB_DEPS}/lib/lib${lib}.a")
    message(FATAL_ERROR "zelo::${lib}: ${ZELO_WEB_DEPS}/lib/lib${lib}.a is missing; run scripts/setup.sh first")
  endif()
  add_library(zelo::${lib} STATIC IMPORTED GLOBAL)
  set_target_properties(zelo::${lib} PROPERTIES IMPORTED_LOCATION "${ZELO_WEB_DEPS}/lib/lib${lib}.a")
endforeach()
set_target_properties(zelo::gumbo PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ZELO_WEB_DEPS}/include")
set_target_properties(zelo::litehtml PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ZELO_WEB_DEPS}/include/litehtml;${ZELO_WEB_DEPS}/include"
  INTERFACE_LINK_LIBRARIES zelo::gumbo)
