# The window's own texts in other languages. Each translations/ostramanager_<language>.ts is
# compiled by lrelease into a .qm that is built into the program: every package carries every
# language with nothing to install beside it.
#
# The core says its texts as Say("context", "...") (see src/common/Phrase.h), which lupdate is
# told to read like QT_TRANSLATE_NOOP; the window's texts are tr() and QT_TR_NOOP as usual.
# `cmake --build --preset default --target update-translations` brings every .ts up to date
# with the sources; the translations test fails while any text is new and untranslated.

# The host's tools, also when cross-building: .ts and .qm files are the same on every system.
find_program(OSTRA_LUPDATE lupdate HINTS /usr/lib/qt6/bin /usr/lib/qt6/libexec REQUIRED)
find_program(OSTRA_LRELEASE lrelease HINTS /usr/lib/qt6/bin /usr/lib/qt6/libexec REQUIRED)

file(GLOB OSTRA_TS_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/ostramanager_*.ts)
set(OSTRA_TS_FILES ${OSTRA_TS_FILES} CACHE INTERNAL "")

# What lupdate reads: everything the window shows, the core's texts included. Locations are left
# out of the .ts, so that moving code does not change it.
set(OSTRA_LUPDATE_OPTIONS -silent -locations none -no-obsolete -extensions cpp,h
    -tr-function-alias QT_TRANSLATE_NOOP+=Say CACHE INTERNAL "")
set(OSTRA_LUPDATE_SOURCES ${PROJECT_SOURCE_DIR}/src CACHE INTERNAL "")

function(ostra_add_translations target)
  set(qm_files "")
  foreach(ts IN LISTS OSTRA_TS_FILES)
    get_filename_component(name ${ts} NAME_WE)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/translations/${name}.qm)
    add_custom_command(OUTPUT ${qm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/translations
      COMMAND ${OSTRA_LRELEASE} -silent ${ts} -qm ${qm}
      DEPENDS ${ts} VERBATIM)
    list(APPEND qm_files ${qm})
  endforeach()
  add_custom_target(${target}_qm DEPENDS ${qm_files})
  add_dependencies(${target} ${target}_qm)
  qt_add_resources(${target} "translations" PREFIX "/" BASE ${CMAKE_CURRENT_BINARY_DIR}
                   FILES ${qm_files})
endfunction()

add_custom_target(update-translations
  COMMAND ${OSTRA_LUPDATE} ${OSTRA_LUPDATE_OPTIONS} ${OSTRA_LUPDATE_SOURCES} -ts ${OSTRA_TS_FILES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
