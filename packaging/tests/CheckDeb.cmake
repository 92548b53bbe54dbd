# Builds the .deb from the build tree into a scratch folder and checks its control fields and
# that it carries the installed tree under /usr.
#
# -DCPACK= -DDPKG_DEB= -DBUILD_DIR= -DWORK_DIR= -DAPP_ID= -DVERSION= -DBINARIES=a,b
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" BINARIES "${BINARIES}")

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}")
endif()
file(GLOB debs "${WORK_DIR}/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} .deb files, want one:\n${out}")
endif()
set(failures "")

function(Field name out)
  execute_process(COMMAND "${DPKG_DEB}" --field "${debs}" ${name} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The Debian naming, so apt and dpkg tools take it for what it is.
Field(Architecture arch)
set(want_name "kelbo-dravlon_${VERSION}_${arch}.deb")
get_filename_component(deb_name "${debs}" NAME)
if(arch STREQUAL "" OR NOT deb_name STREQUAL want_name)
  string(APPEND failures "\n  file name ${deb_name}, want ${want_name}")
endif()

foreach(pair "Package=kelbo-dravlon" "Version=${VERSION}" "Section=utils"
        "Maintainer=Kelbo Dravlon developers <dev@kelbo-dravlon.invalid>")
  string(REGEX MATCH "^([^=]*)=(.*)$" _ "${pair}")
  Field(${CMAKE_MATCH_1} value)
  if(NOT value STREQUAL CMAKE_MATCH_2)
    string(APPEND failures "\n  ${CMAKE_MATCH_1}: '${value}', want '${CMAKE_MATCH_2}'")
  endif()
endforeach()

Field(Depends depends)
# Neither is a library dpkg-shlibdeps would find, and without them the window cannot open
# on X11 or lays out with other font metrics.
foreach(package qt6-qpa-plugins fonts-liberation)
  if(NOT depends MATCHES "(^|, )${package}(,|$| )")
    string(APPEND failures "\n  Depends lacks ${package}: '${depends}'")
  endif()
endforeach()
if("kelbo-dravlon" IN_LIST BINARIES AND NOT depends MATCHES "libqt6widgets6")
  # The program links Qt Widgets: an empty list means dpkg-shlibdeps never ran on it.
  string(APPEND failures "\n  Depends lacks the Qt libraries found by dpkg-shlibdeps: '${depends}'")
endif()
Field(Description description)
if(NOT description MATCHES "Kelbo analyzer")
  string(APPEND failures "\n  no description: '${description}'")
endif()

execute_process(COMMAND "${DPKG_DEB}" --contents "${debs}" OUTPUT_VARIABLE listing)
set(wanted ./usr/share/applications/kelbo-dravlon.desktop
    ./usr/share/icons/hicolor/32x32/apps/kelbo-dravlon.png
    ./usr/share/icons/hicolor/scalable/apps/kelbo-dravlon.svg
    ./usr/share/metainfo/${APP_ID}.metainfo.xml
    ./usr/share/doc/kelbo-dravlon/copyright
    ./usr/share/doc/kelbo-dravlon/changelog.gz)
foreach(binary IN LISTS BINARIES)
  list(APPEND wanted ./usr/bin/${binary} ./usr/share/man/man1/${binary}.1.gz)
endforeach()
foreach(path IN LISTS wanted)
  string(FIND "${listing}" " ${path}\n" at)
  if(at EQUAL -1)
    string(APPEND failures "\n  the package lacks ${path}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${debs} is wrong:${failures}\n${listing}")
endif()
