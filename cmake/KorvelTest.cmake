# korvel_add_test(NAME name SOURCES a.cpp ... LIBS lib ... LABELS unit ...)
# One GoogleTest executable; each test case is registered with CTest. In a
# cross build the whole program is one CTest test: listing its cases would
# start the emulator once more for every program at build time.
function(korvel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "${T_ENV}")
    return()
  endif()
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${T_ENV}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# korvel_module(name [DEPS ...] [PKG ...]): a library made of every .cpp in the
# current folder (not its subfolders); headers are included as "folder/file.h".
# A file named *_win32.cpp is built only for Windows, *_posix.cpp only elsewhere;
# EXCLUDE names files left out of this build.
function(korvel_module NAME)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB SRC CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(f ${M_EXCLUDE})
    list(REMOVE_ITEM SRC ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  if(WIN32)
    list(FILTER SRC EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER SRC EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  if(SRC)
    add_library(${NAME} STATIC ${SRC})
    target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${NAME} PUBLIC ${M_DEPS})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${NAME} INTERFACE ${M_DEPS})
  endif()
endfunction()
