# RE2 for the output rules in the Windows build, compiled from Debian's source
# package, which scripts/build-windows unpacks (once) into
# KORVEL_WIN_DEPS_DIR/re2 with its generated Unicode tables. It gets the name
# the Linux build finds through pkg-config.
set(KORVEL_WIN_DEPS_DIR "" CACHE PATH "Folder holding the unpacked sources of the Windows build's libraries")
set(RE2_SOURCE ${KORVEL_WIN_DEPS_DIR}/re2)
if(NOT EXISTS "${RE2_SOURCE}/re2/unicode_groups.cc")
  message(FATAL_ERROR "KORVEL_WIN_DEPS_DIR must hold the re2 sources with their tables (scripts/build-windows unpacks them)")
endif()

# The library's own source list (its CMakeLists.txt), less the test and benchmark sources.
set(RE2_LIBRARY_SOURCES bitstate compile dfa filtered_re2 mimics_pcre nfa onepass parse
  perl_groups prefilter prefilter_tree prog re2 regexp set simplify stringpiece tostring
  unicode_casefold unicode_groups)
list(TRANSFORM RE2_LIBRARY_SOURCES PREPEND ${RE2_SOURCE}/re2/)
list(TRANSFORM RE2_LIBRARY_SOURCES APPEND .cc)
add_library(korvel_re2 STATIC ${RE2_LIBRARY_SOURCES} ${RE2_SOURCE}/util/rune.cc ${RE2_SOURCE}/util/strutil.cc)
target_include_directories(korvel_re2 SYSTEM PUBLIC ${RE2_SOURCE})
# As its own build defines them on Windows.
target_compile_definitions(korvel_re2 PRIVATE UNICODE _UNICODE STRICT)
target_compile_options(korvel_re2 PRIVATE -w)
add_library(PkgConfig::RE2 ALIAS korvel_re2)
set(RE2_LIBRARIES PkgConfig::RE2)
