# What an installed OstraManager consists of, and the packages CPack makes of it.
include(GNUInstallDirs)

if(WIN32)
  # A Windows package is one folder: the programs, their DLLs and plugins beside them (Qt looks
  # for platforms/ next to the .exe), the guide and the demo start-up folder.
  set(OSTRA_BIN_DIR .)
  set(OSTRA_DOC_DIR .)
else()
  set(OSTRA_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(OSTRA_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS ostra-card RUNTIME DESTINATION ${OSTRA_BIN_DIR})
if(OSTRA_BUILD_GUI)
  install(TARGETS OstraManager RUNTIME DESTINATION ${OSTRA_BIN_DIR})
endif()
install(FILES README.md DESTINATION ${OSTRA_DOC_DIR})
install(DIRECTORY demo/ DESTINATION ${OSTRA_DOC_DIR}/demo)

if(WIN32 AND OSTRA_BUILD_GUI)
  # No windeployqt in a cross build: the Qt DLLs, the plugins the window uses, and the MinGW
  # runtime that Qt and the window share.
  get_target_property(ostra_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
  get_filename_component(ostra_qt_bin "${ostra_qt_core}" DIRECTORY)
  get_filename_component(ostra_qt_prefix "${ostra_qt_bin}" DIRECTORY)
  install(FILES ${ostra_qt_bin}/Qt6Core.dll ${ostra_qt_bin}/Qt6Gui.dll ${ostra_qt_bin}/Qt6Widgets.dll
          DESTINATION ${OSTRA_BIN_DIR})
  install(FILES ${ostra_qt_prefix}/plugins/platforms/qwindows.dll DESTINATION platforms)
  install(FILES ${ostra_qt_prefix}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
  install(FILES ${ostra_qt_prefix}/plugins/imageformats/qico.dll DESTINATION imageformats)
  find_file(ostra_libstdcxx libstdc++-6.dll PATHS /usr/lib/gcc/x86_64-w64-mingw32/12-posix
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_file(ostra_libgcc libgcc_s_seh-1.dll PATHS /usr/lib/gcc/x86_64-w64-mingw32/12-posix
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_file(ostra_winpthread libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  install(FILES ${ostra_libstdcxx} ${ostra_libgcc} ${ostra_winpthread} DESTINATION ${OSTRA_BIN_DIR})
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
    set(CPACK_NSIS_PACKAGE_NAME OstraManager)
    set(CPACK_NSIS_DISPLAY_NAME "OstraManager ${PROJECT_VERSION}")
    set(CPACK_NSIS_INSTALLED_ICON_NAME OstraManager.exe)
    set(CPACK_PACKAGE_EXECUTABLES OstraManager OstraManager)
    set(CPACK_NSIS_MENU_LINKS README.md "OstraManager guide")
  endif()
endif()
include(CPack)
