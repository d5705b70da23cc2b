# The program's one icon, drawn at build time from packaging/korvel.svg: PNGs of
# every size (the .deb's hicolor icons and the Qt window's resource) and, for
# Windows, the multi-size .ico that korvel.rc puts into korvel.exe and korvelc.exe.
# Whatever uses them depends on the target korvel_icons.
set(KORVEL_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/korvel.svg)
set(KORVEL_ICON_SIZES 16 24 32 48 64 128 256)
set(KORVEL_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(KORVEL_ICON_PNGS)
foreach(size ${KORVEL_ICON_SIZES})
  set(png ${KORVEL_ICON_DIR}/${size}/korvel.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEL_ICON_DIR}/${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${KORVEL_ICON_SVG}
    DEPENDS ${KORVEL_ICON_SVG} VERBATIM)
  list(APPEND KORVEL_ICON_PNGS ${png})
endforeach()
set(KORVEL_ICON_FILES ${KORVEL_ICON_PNGS})
if(WIN32)
  # The 256-pixel image stays PNG inside the .ico (-r), as Windows reads it.
  find_program(ICOTOOL icotool REQUIRED)
  set(KORVEL_ICO ${KORVEL_ICON_DIR}/korvel.ico)
  set(ico_inputs)
  foreach(size ${KORVEL_ICON_SIZES})
    if(size EQUAL 256)
      list(APPEND ico_inputs -r ${KORVEL_ICON_DIR}/${size}/korvel.png)
    else()
      list(APPEND ico_inputs ${KORVEL_ICON_DIR}/${size}/korvel.png)
    endif()
  endforeach()
  add_custom_command(OUTPUT ${KORVEL_ICO}
    COMMAND ${ICOTOOL} -c -o ${KORVEL_ICO} ${ico_inputs}
    DEPENDS ${KORVEL_ICON_PNGS} VERBATIM)
  list(APPEND KORVEL_ICON_FILES ${KORVEL_ICO})
endif()
add_custom_target(korvel_icons DEPENDS ${KORVEL_ICON_FILES})
