# The workbook libraries for the Windows build, compiled from Debian's source
# packages, which scripts/build-windows unpacks (once) into KORVEL_WIN_DEPS_DIR:
# zlib's minizip (reading and writing zip packages, with Windows file names),
# libxlsxwriter, expat and freexl. zlib itself is Debian's libz-mingw-w64-dev.
# Each library gets the name the Linux build finds through pkg-config.
set(KORVEL_WIN_DEPS_DIR "" CACHE PATH "Folder holding the unpacked sources of libxlsxwriter, zlib, expat and freexl")
foreach(dep libxlsxwriter zlib expat freexl)
  if(NOT EXISTS "${KORVEL_WIN_DEPS_DIR}/${dep}")
    message(FATAL_ERROR "KORVEL_WIN_DEPS_DIR must hold the ${dep} sources (scripts/build-windows unpacks them)")
  endif()
endforeach()
set(DEPS ${KORVEL_WIN_DEPS_DIR})
set(SHIM ${CMAKE_CURRENT_LIST_DIR})

find_library(KORVEL_ZLIB NAMES libz.a z REQUIRED)
find_path(KORVEL_ZLIB_INCLUDE zlib.h REQUIRED)

# minizip from zlib's contrib/, with the Win32 file functions (wide names).
# Its headers are included as "minizip/unzip.h", as Debian installs them.
set(MINIZIP_INCLUDE ${CMAKE_BINARY_DIR}/deps-include)
file(MAKE_DIRECTORY ${MINIZIP_INCLUDE})
file(CREATE_LINK ${DEPS}/zlib/contrib/minizip ${MINIZIP_INCLUDE}/minizip SYMBOLIC)
add_library(korvel_minizip STATIC ${DEPS}/zlib/contrib/minizip/ioapi.c
  ${DEPS}/zlib/contrib/minizip/unzip.c ${DEPS}/zlib/contrib/minizip/zip.c
  ${DEPS}/zlib/contrib/minizip/iowin32.c)
target_include_directories(korvel_minizip SYSTEM PUBLIC ${MINIZIP_INCLUDE}/minizip ${KORVEL_ZLIB_INCLUDE})
target_compile_definitions(korvel_minizip PRIVATE NOCRYPT NOUNCRYPT)
target_compile_options(korvel_minizip PRIVATE -w)
target_link_libraries(korvel_minizip PUBLIC ${KORVEL_ZLIB})
add_library(PkgConfig::MINIZIP ALIAS korvel_minizip)

# libxlsxwriter on that minizip; build-windows patched it to open UTF-8 names
# through the wide Windows calls.
file(GLOB XLSXWRITER_SOURCES ${DEPS}/libxlsxwriter/src/*.c)
add_library(korvel_xlsxwriter STATIC ${XLSXWRITER_SOURCES}
  ${DEPS}/libxlsxwriter/third_party/tmpfileplus/tmpfileplus.c
  ${DEPS}/libxlsxwriter/third_party/md5/md5.c)
target_include_directories(korvel_xlsxwriter SYSTEM PUBLIC ${DEPS}/libxlsxwriter/include)
target_include_directories(korvel_xlsxwriter PRIVATE ${MINIZIP_INCLUDE})
target_compile_definitions(korvel_xlsxwriter PRIVATE USE_SYSTEM_MINIZIP NOCRYPT NOUNCRYPT)
target_compile_options(korvel_xlsxwriter PRIVATE -w)
target_link_libraries(korvel_xlsxwriter PUBLIC korvel_minizip)
add_library(PkgConfig::XLSXWRITER ALIAS korvel_xlsxwriter)

# expat: the options of Debian's build, as numbers (its patches test XML_DTD == 1).
set(EXPAT_LIB ${DEPS}/expat/expat/lib)
# (file(CONFIGURE) rewrites it only when it changes, so nothing recompiles.)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/deps-expat/expat_config.h CONTENT
  "#define XML_NS 1\n#define XML_DTD 1\n#define XML_GE 1\n#define XML_CONTEXT_BYTES 1024\n#define BYTEORDER 1234\n#define HAVE_STDINT_H 1\n#define HAVE_STDLIB_H 1\n#define HAVE_STRING_H 1\n")
add_library(korvel_expat STATIC ${EXPAT_LIB}/xmlparse.c ${EXPAT_LIB}/xmlrole.c ${EXPAT_LIB}/xmltok.c)
target_include_directories(korvel_expat SYSTEM PUBLIC ${EXPAT_LIB})
target_include_directories(korvel_expat PRIVATE ${CMAKE_BINARY_DIR}/deps-expat)
target_compile_definitions(korvel_expat PUBLIC XML_STATIC PRIVATE HAVE_EXPAT_CONFIG_H)
target_compile_options(korvel_expat PRIVATE -w)
target_link_libraries(korvel_expat PRIVATE advapi32)
add_library(PkgConfig::EXPAT ALIAS korvel_expat)

# freexl, its iconv on the Windows code page functions (cmake/windows-deps/iconv.c).
add_library(korvel_freexl STATIC ${DEPS}/freexl/src/freexl.c ${SHIM}/iconv.c)
target_include_directories(korvel_freexl SYSTEM PUBLIC ${DEPS}/freexl/headers)
target_include_directories(korvel_freexl PRIVATE ${SHIM})
target_compile_options(korvel_freexl PRIVATE -w)
add_library(PkgConfig::FREEXL ALIAS korvel_freexl)
