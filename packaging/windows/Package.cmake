# The Windows package: kelbo-dravlon-<version>-win64.zip, everything in one folder. The
# programs, exactly the Qt and compiler-runtime DLLs and the Qt plugins the program loads (read
# from the DLLs' import tables at install time), our analyzer with an example configuration,
# the README, our licence and Qt's licence notice with the source it was built from.

# What Qt loads at run time by name, not by import: the platform plugin and the style.
set(qt_plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)
foreach(plugin IN LISTS qt_plugins)
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES ${KELBO_QT_PREFIX}/plugins/${plugin} DESTINATION ${folder})
endforeach()

# The DLLs the programs and plugins import, found beside Qt or the compiler.
find_program(KELBO_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
install(CODE "
  set(ROOT \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(START kelbo-dravlon.exe kelbo1.exe ${qt_plugins})
  set(DLL_FOLDERS \"${KELBO_QT_BIN};${KELBO_RUNTIME_DLL_DIRS}\")
  set(OBJDUMP \"${KELBO_OBJDUMP}\")
  set(STRIP)
  if(CMAKE_INSTALL_DO_STRIP)
    set(STRIP \"${CMAKE_STRIP}\")
  endif()
  include(\"${CMAKE_CURRENT_SOURCE_DIR}/windows/BundleDlls.cmake\")")

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/windows/kelbo1.cfg DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# Qt's notice: under which licence its DLLs come, and the exact source they were built from.
file(READ ${KELBO_QT_PREFIX}/source-package qt_source)
string(STRIP "${qt_source}" KELBO_QT_SOURCE)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/QT-NOTICE.txt.in
               ${CMAKE_CURRENT_BINARY_DIR}/QT-NOTICE.txt @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/QT-NOTICE.txt DESTINATION .)
install(FILES ${KELBO_QT_PREFIX}/LGPL-3.0-only.txt ${KELBO_QT_PREFIX}/GPL-3.0-only.txt
              ${KELBO_QT_PREFIX}/GPL-2.0-only.txt DESTINATION qt-licences)
install(FILES ${KELBO_QT_PREFIX}/debian-copyright DESTINATION qt-licences
        RENAME qt6-base-copyright.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kelbo-dravlon)
set(CPACK_PACKAGE_VENDOR "Kelbo Dravlon developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
