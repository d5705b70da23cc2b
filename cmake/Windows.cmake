# What the Windows build needs that Debian has only for Linux, made from
# sources for mingw-w64. scripts/build-windows passes KORVEL_SQLITE_DIR and
# KORVEL_WIN_DEPS_DIR.
if(KORVEL_GUI)
  message(FATAL_ERROR "No Qt exists for mingw here: configure the Windows build with -DKORVEL_GUI=OFF")
endif()
enable_language(C)

# SQLite from its amalgamation (sqlite3.c and sqlite3.h in KORVEL_SQLITE_DIR).
set(KORVEL_SQLITE_DIR "" CACHE PATH "Folder holding sqlite3.c and sqlite3.h")
if(NOT EXISTS "${KORVEL_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "KORVEL_SQLITE_DIR must hold the SQLite amalgamation (scripts/build-windows makes it)")
endif()
add_library(korvel_sqlite3 STATIC ${KORVEL_SQLITE_DIR}/sqlite3.c)
target_include_directories(korvel_sqlite3 SYSTEM PUBLIC ${KORVEL_SQLITE_DIR})
# FTS5 and the pre-update hook keep the search index, as Debian's library does;
# recursive triggers as Debian's default.
target_compile_definitions(korvel_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_DQS=0
  SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_WAL_SYNCHRONOUS=1 SQLITE_ENABLE_FTS5
  SQLITE_ENABLE_PREUPDATE_HOOK SQLITE_DEFAULT_RECURSIVE_TRIGGERS=1)
target_compile_options(korvel_sqlite3 PRIVATE -w)
# The name the store links on Linux.
add_library(PkgConfig::SQLITE3 ALIAS korvel_sqlite3)

# GoogleTest from Debian's sources (libgtest-dev ships them); it defines GTest::gtest etc.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Standalone Asio is header-only. Its headers come through a folder of links,
# not -I/usr/include, so no Linux header can shadow a mingw one.
set(KORVEL_ASIO_INCLUDE ${CMAKE_BINARY_DIR}/asio-include)
file(MAKE_DIRECTORY ${KORVEL_ASIO_INCLUDE})
file(CREATE_LINK /usr/include/asio ${KORVEL_ASIO_INCLUDE}/asio SYMBOLIC)
file(CREATE_LINK /usr/include/asio.hpp ${KORVEL_ASIO_INCLUDE}/asio.hpp SYMBOLIC)
include_directories(SYSTEM ${KORVEL_ASIO_INCLUDE})

# Windows 10 API level; no min/max macros; sockets for Asio everywhere.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN)
link_libraries(ws2_32 mswsock)

set(KORVEL_BUILD_BENCH OFF CACHE BOOL "" FORCE)

if(KORVEL_SPREADSHEETS)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-deps/WindowsDeps.cmake)
endif()
if(KORVEL_OUTPUT_RULES)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-deps/Re2.cmake)
endif()

# korvel.exe, korvel-phone.exe and the test programs side by side in the build folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
