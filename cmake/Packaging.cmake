# What an installed OstraManager consists of, and the packages CPack makes of it.
include(GNUInstallDirs)

if(WIN32)
  # A Windows package is one folder: the programs, their DLLs and plugins beside them (Qt looks
  # for platforms/ next to the .exe), the guide and the demo start-up folder.
  set(OSTRA_BIN_DIR .)
  set(OSTRA_DOC_DIR .)
  set(OSTRA_DEMO_DIR demo)
else()
  set(OSTRA_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(OSTRA_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/ostramanager)
  set(OSTRA_DEMO_DIR ${CMAKE_INSTALL_DATAROOTDIR}/ostramanager/demo)
endif()

install(TARGETS ostra-card RUNTIME DESTINATION ${OSTRA_BIN_DIR})
if(OSTRA_BUILD_GUI)
  install(TARGETS OstraManager RUNTIME DESTINATION ${OSTRA_BIN_DIR})
endif()
install(FILES README.md DESTINATION ${OSTRA_DOC_DIR})
install(DIRECTORY demo/ DESTINATION ${OSTRA_DEMO_DIR})

if(UNIX)
  # Where a Linux desktop looks: the menu entry, the icon theme, AppStream, man, completion.
  set(ostra_share ${CMAKE_INSTALL_DATAROOTDIR})
  set(ostra_app_id io.github.ostramanager.OstraManager)
  set(ostra_gen ${CMAKE_BINARY_DIR}/packaging)
  configure_file(data/${ostra_app_id}.metainfo.xml ${ostra_gen}/${ostra_app_id}.metainfo.xml @ONLY)
  configure_file(data/changelog ${ostra_gen}/changelog @ONLY)
  set(ostra_gzipped "")
  foreach(page ostra-card.1 OstraManager.1)
    configure_file(doc/man/${page} ${ostra_gen}/${page} @ONLY)
    list(APPEND ostra_gzipped ${page})
  endforeach()
  list(APPEND ostra_gzipped changelog)
  set(ostra_gz_files "")
  foreach(file IN LISTS ostra_gzipped)
    # -n: no name or time stamp inside, so the package builds the same each time.
    add_custom_command(OUTPUT ${ostra_gen}/${file}.gz
      COMMAND gzip -9n -c ${ostra_gen}/${file} > ${ostra_gen}/${file}.gz
      DEPENDS ${ostra_gen}/${file} VERBATIM)
    list(APPEND ostra_gz_files ${ostra_gen}/${file}.gz)
  endforeach()
  add_custom_target(ostra_compressed_docs ALL DEPENDS ${ostra_gz_files})

  install(FILES ${ostra_gen}/ostra-card.1.gz ${ostra_gen}/OstraManager.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES data/copyright DESTINATION ${OSTRA_DOC_DIR})
  install(FILES ${ostra_gen}/changelog.gz DESTINATION ${OSTRA_DOC_DIR})
  install(FILES data/ostra-card.bash-completion DESTINATION ${ostra_share}/bash-completion/completions
          RENAME ostra-card)
  if(OSTRA_BUILD_GUI)
    install(FILES data/${ostra_app_id}.desktop DESTINATION ${ostra_share}/applications)
    install(FILES ${ostra_gen}/${ostra_app_id}.metainfo.xml DESTINATION ${ostra_share}/metainfo)
    install(FILES data/ostramanager.svg DESTINATION ${ostra_share}/icons/hicolor/scalable/apps)
    foreach(size IN LISTS OSTRA_ICON_SIZES)
      install(FILES ${CMAKE_BINARY_DIR}/src/icons/ostramanager-${size}.png
              DESTINATION ${ostra_share}/icons/hicolor/${size}x${size}/apps RENAME ostramanager.png)
    endforeach()
  endif()
endif()

if(WIN32)
  # The notices of what the packages carry, with the full licence texts beside them.
  set(ostra_licences ${CMAKE_BINARY_DIR}/licences)
  file(MAKE_DIRECTORY ${ostra_licences})
  foreach(pair "data/copyright|OstraManager.txt"
               "/usr/share/doc/libqt6core6/copyright|Qt.txt"
               "/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright|GCC-runtime.txt"
               "/usr/share/doc/mingw-w64-common/copyright|MinGW-w64.txt"
               "/usr/share/common-licenses/LGPL-3|LGPL-3.txt"
               "/usr/share/common-licenses/GPL-3|GPL-3.txt")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    if(NOT IS_ABSOLUTE ${from})
      set(from ${PROJECT_SOURCE_DIR}/${from})
    endif()
    configure_file(${from} ${ostra_licences}/${to} COPYONLY)
  endforeach()
  # What the installer's licence page shows: our terms, then what else is in the package.
  file(READ data/copyright ostra_own_terms)
  # Without the machine-readable header, which means nothing on a licence page.
  string(REGEX REPLACE "^Format:[^\n]*\nUpstream-Name:[^\n]*\nSource:[^\n]*\n\n" ""
         ostra_own_terms "${ostra_own_terms}")
  string(PREPEND ostra_own_terms "OstraManager ${PROJECT_VERSION}\n\n")
  file(READ data/windows/THIRD-PARTY-NOTICES.txt ostra_notices)
  file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.txt "${ostra_own_terms}\n${ostra_notices}")
  install(DIRECTORY ${ostra_licences}/ DESTINATION licences)
  install(FILES data/windows/THIRD-PARTY-NOTICES.txt DESTINATION ${OSTRA_DOC_DIR})

  # The guide as a page Windows opens, with its pictures beside it.
  find_program(OSTRA_CMARK cmark)
  if(OSTRA_CMARK)
    set(ostra_guide ${CMAKE_BINARY_DIR}/guide.html)
    add_custom_command(OUTPUT ${ostra_guide}
      COMMAND ${CMAKE_COMMAND} -DCMARK=${OSTRA_CMARK} -DIN=${PROJECT_SOURCE_DIR}/README.md
              -DOUT=${ostra_guide} -P ${PROJECT_SOURCE_DIR}/cmake/MakeGuide.cmake
      DEPENDS README.md cmake/MakeGuide.cmake VERBATIM)
    add_custom_target(ostra_guide ALL DEPENDS ${ostra_guide})
    install(FILES ${ostra_guide} DESTINATION ${OSTRA_DOC_DIR})
    install(DIRECTORY docs/ DESTINATION docs FILES_MATCHING PATTERN "*.png")
  endif()
endif()

if(WIN32 AND OSTRA_BUILD_GUI)
  # No windeployqt in a cross build: the Qt DLLs, the plugins the window loads, and the MinGW
  # runtime that Qt and the window share; stripped (libstdc++ alone would be 24 MB), which
  # CPack's strip does not do to files that no target of ours built. A DLL's exports are in
  # its export table, not in the symbols stripped.
  get_target_property(ostra_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
  get_filename_component(ostra_qt_bin "${ostra_qt_core}" DIRECTORY)
  get_filename_component(ostra_qt_prefix "${ostra_qt_bin}" DIRECTORY)
  find_file(ostra_libstdcxx libstdc++-6.dll PATHS /usr/lib/gcc/x86_64-w64-mingw32/12-posix
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_file(ostra_libgcc libgcc_s_seh-1.dll PATHS /usr/lib/gcc/x86_64-w64-mingw32/12-posix
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_file(ostra_winpthread libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  set(ostra_stripped ${CMAKE_BINARY_DIR}/stripped)
  set(ostra_stripped_files "")
  foreach(pair "${ostra_qt_bin}/Qt6Core.dll|." "${ostra_qt_bin}/Qt6Gui.dll|."
               "${ostra_qt_bin}/Qt6Widgets.dll|." "${ostra_libstdcxx}|." "${ostra_libgcc}|."
               "${ostra_winpthread}|."
               "${ostra_qt_prefix}/plugins/platforms/qwindows.dll|platforms"
               "${ostra_qt_prefix}/plugins/styles/qwindowsvistastyle.dll|styles")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 folder)
    get_filename_component(name ${from} NAME)
    set(to ${ostra_stripped}/${folder}/${name})
    add_custom_command(OUTPUT ${to}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ostra_stripped}/${folder}
      COMMAND ${CMAKE_STRIP} --strip-all -o ${to} ${from}
      DEPENDS ${from} VERBATIM)
    list(APPEND ostra_stripped_files ${to})
  endforeach()
  add_custom_target(ostra_stripped_runtime ALL DEPENDS ${ostra_stripped_files})
  install(DIRECTORY ${ostra_stripped}/ DESTINATION ${OSTRA_BIN_DIR})
  # Qt's own texts in the user's language (the window loads them from here).
  file(GLOB ostra_qt_translations /usr/share/qt6/translations/qtbase_*.qm)
  install(FILES ${ostra_qt_translations} DESTINATION translations)
endif()

set(CPACK_PACKAGE_NAME ostramanager)
set(CPACK_PACKAGE_VENDOR "OstraManager developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration manager for a miniature recorder's memory card")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY OstraManager)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_SYSTEM_NAME windows-x86_64)
  set(CPACK_PACKAGE_FILE_NAME OstraManager-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_GENERATOR ZIP)
  find_program(OSTRA_MAKENSIS makensis)
  if(OSTRA_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
    # A 64-bit installer, into the 64-bit Program Files, with our terms on its licence page.
    set(CPACK_NSIS_EXECUTABLE ${PROJECT_SOURCE_DIR}/cmake/makensis-amd64.sh)
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt)
    set(CPACK_NSIS_PACKAGE_NAME OstraManager)
    set(CPACK_NSIS_DISPLAY_NAME "OstraManager ${PROJECT_VERSION}")
    set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/src/windows/ostramanager.ico)
    set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/src/windows/ostramanager.ico)
    set(CPACK_NSIS_INSTALLED_ICON_NAME OstraManager.exe)
    set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
    # The programs sit at the top of the folder, not in bin\.
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
    set(CPACK_PACKAGE_EXECUTABLES OstraManager OstraManager)
    set(CPACK_NSIS_MENU_LINKS guide.html "OstraManager guide")
    # "Recorder files" opens the per-user folder, where a start from the menu reads the
    # recorder's files, so that the user sees where they go.
    set(CPACK_NSIS_CREATE_ICONS_EXTRA
        "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Recorder files.lnk' '$INSTDIR\\\\OstraManager.exe' '--files-folder'")
    set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Recorder files.lnk'")
  endif()
endif()
if(UNIX)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER
      "OstraManager developers <ostramanager@users.noreply.github.com>")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/ostramanager/ostramanager)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udisks2, qt6-translations-l10n")
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "OstraManager edits the eight recording profiles of a miniature audio\n"
    "and video recorder, sets its clock, and writes the complete card image\n"
    "to its memory card, reading it back before the card is ejected. Profile\n"
    "sets are saved to and loaded from files, and every visible text can be\n"
    "replaced from a config.ini. The command-line companion ostra-card\n"
    "writes and inspects card images in scripts.")
endif()
include(CPack)
