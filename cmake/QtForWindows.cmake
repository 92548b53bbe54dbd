# Qt for the Windows cross build: ours, cross-built from Debian's qt6-base source by
# scripts/qt-windows.sh into a cache folder outside the clone. The first configure builds it
# (a few minutes); later ones find it. KELBO_QT_WINDOWS names another build to use instead.
set(KELBO_QT_WINDOWS "" CACHE PATH "Qt 6 built for Windows (empty: scripts/qt-windows.sh's)")
if(KELBO_QT_WINDOWS STREQUAL "")
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/qt-windows.sh
                  OUTPUT_VARIABLE qt_output RESULT_VARIABLE qt_status)
  if(NOT qt_status EQUAL 0)
    message(FATAL_ERROR "Building Qt for Windows failed (scripts/qt-windows.sh)")
  endif()
  # The script's last line is the install folder.
  string(STRIP "${qt_output}" qt_output)
  string(REGEX REPLACE ".*\n" "" qt_prefix "${qt_output}")
else()
  set(qt_prefix ${KELBO_QT_WINDOWS})
endif()
if(NOT EXISTS ${qt_prefix}/lib/cmake/Qt6/Qt6Config.cmake)
  message(FATAL_ERROR "No Qt for Windows in ${qt_prefix}")
endif()
message(STATUS "Qt for Windows: ${qt_prefix}")
set(KELBO_QT_PREFIX ${qt_prefix})
set(KELBO_QT_BIN ${qt_prefix}/bin)
# Qt's DLLs need the compiler's runtime DLLs (libstdc++, libgcc, winpthreads) beside them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(stdcxx ${stdcxx} REALPATH)
get_filename_component(stdcxx ${stdcxx} DIRECTORY)
get_filename_component(winpthread ${winpthread} REALPATH)
get_filename_component(winpthread ${winpthread} DIRECTORY)
set(KELBO_RUNTIME_DLL_DIRS ${stdcxx} ${winpthread})
list(REMOVE_DUPLICATES KELBO_RUNTIME_DLL_DIRS)
# Where wine looks for them when it runs one of our programs from the build tree, as WINEPATH
# wants it: folders separated by semicolons, written as $<SEMICOLON> for commands and "\;" for
# test environments.
list(JOIN KELBO_RUNTIME_DLL_DIRS "$<SEMICOLON>" joined)
set(KELBO_WINEPATH_COMMAND "${KELBO_QT_BIN}$<SEMICOLON>${joined}")
list(JOIN KELBO_RUNTIME_DLL_DIRS "\\;" joined)
set(KELBO_WINEPATH_TEST "${KELBO_QT_BIN}\\;${joined}")
list(APPEND CMAKE_FIND_ROOT_PATH ${qt_prefix})
list(APPEND CMAKE_PREFIX_PATH ${qt_prefix})
# The code generators (moc, uic, rcc) are the host's, of the same version.
execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE host_arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${host_arch}/cmake CACHE PATH "")
