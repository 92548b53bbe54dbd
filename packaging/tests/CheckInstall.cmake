# Installs the build into a scratch DESTDIR with prefix /usr, as the .deb does, and checks that
# everything a desktop looks for is where it looks, and that the pieces name each other
# consistently: the menu entry's program and icon, the metadata's desktop id.
#
# -DBUILD_DIR= -DWORK_DIR= -DAPP_ID= -DICON_SIZES=a,b -DBINARIES=a,b
# -DDESKTOP_FILE_VALIDATE= -DAPPSTREAMCLI= (empty when not installed)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Png.cmake)

string(REPLACE "," ";" ICON_SIZES "${ICON_SIZES}")
string(REPLACE "," ";" BINARIES "${BINARIES}")

file(REMOVE_RECURSE "${WORK_DIR}")
set(root "${WORK_DIR}/root")
set(ENV{DESTDIR} "${root}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

set(usr "${root}/usr")
set(share "${usr}/share")
set(failures "")

foreach(binary IN LISTS BINARIES)
  execute_process(COMMAND test -f "${usr}/bin/${binary}" -a -x "${usr}/bin/${binary}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND failures "\n  not an executable file: ${usr}/bin/${binary}")
  endif()
endforeach()

foreach(size IN LISTS ICON_SIZES)
  # RGBA: the theme draws icons over any panel colour.
  ExpectPng("${share}/icons/hicolor/${size}x${size}/apps/kelbo-dravlon.png" ${size} ${size} 6)
endforeach()
set(svg "${share}/icons/hicolor/scalable/apps/kelbo-dravlon.svg")
if(EXISTS "${svg}")
  file(READ "${svg}" text)
  if(NOT text MATCHES "<svg[^>]*viewBox=")
    string(APPEND failures "\n  ${svg}: no <svg> element with a viewBox, so it cannot scale")
  endif()
else()
  string(APPEND failures "\n  missing: ${svg}")
endif()

set(desktop_id kelbo-dravlon.desktop)
set(desktop "${share}/applications/${desktop_id}")
if(EXISTS "${desktop}")
  file(STRINGS "${desktop}" exec_line REGEX "^Exec=")
  file(STRINGS "${desktop}" icon_line REGEX "^Icon=")
  string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec_line}")
  string(REGEX REPLACE "^Icon=" "" icon "${icon_line}")
  if(NOT exec STREQUAL "kelbo-dravlon")
    string(APPEND failures "\n  ${desktop}: starts '${exec}', not kelbo-dravlon")
  endif()
  if("kelbo-dravlon" IN_LIST BINARIES AND NOT EXISTS "${usr}/bin/${exec}")
    string(APPEND failures "\n  ${desktop}: starts '${exec}', which is not installed")
  endif()
  # Icon= is a theme name: it must be the installed icons' base name, without a suffix.
  if(NOT EXISTS "${share}/icons/hicolor/scalable/apps/${icon}.svg")
    string(APPEND failures "\n  ${desktop}: icon '${icon}' is not in the hicolor theme")
  endif()
  if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}" RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      string(APPEND failures "\n  desktop-file-validate rejects ${desktop}:\n${out}")
    endif()
  endif()
else()
  string(APPEND failures "\n  missing: ${desktop}")
endif()

set(metainfo "${share}/metainfo/${APP_ID}.metainfo.xml")
if(EXISTS "${metainfo}")
  file(READ "${metainfo}" text)
  string(REGEX MATCH "<id>([^<]*)</id>" _ "${text}")
  set(id "${CMAKE_MATCH_1}")
  string(REGEX MATCH "<launchable type=\"desktop-id\">([^<]*)</launchable>" _ "${text}")
  set(launchable "${CMAKE_MATCH_1}")
  # Software centres find the metadata by the id in its file name and the menu entry by the
  # launchable; a mismatch in either hides the program from them.
  if(NOT id STREQUAL APP_ID)
    string(APPEND failures "\n  ${metainfo}: id '${id}' does not match its file name")
  endif()
  if(NOT launchable STREQUAL desktop_id)
    string(APPEND failures "\n  ${metainfo}: launches '${launchable}', not ${desktop_id}")
  endif()
  if(text MATCHES "@[A-Z_]+@")
    string(APPEND failures "\n  ${metainfo}: a placeholder was left unreplaced")
  endif()
  if(APPSTREAMCLI)
    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --no-color "${metainfo}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      string(APPEND failures "\n  appstreamcli rejects ${metainfo}:\n${out}")
    endif()
  endif()
else()
  string(APPEND failures "\n  missing: ${metainfo}")
endif()

if(failures)
  message(FATAL_ERROR "The installed tree under ${root} is wrong:${failures}")
endif()
