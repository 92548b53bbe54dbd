# Runs lintian on the .deb that packaging.deb built, failing on any error or warning; the
# informational tags are shown too, so a new one is seen before it becomes a warning.
#
# -DLINTIAN= -DWORK_DIR=
cmake_minimum_required(VERSION 3.25)
file(GLOB debs "${WORK_DIR}/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "want one .deb in ${WORK_DIR}, found ${count}")
endif()
execute_process(COMMAND "${LINTIAN}" --fail-on error,warning --display-info --pedantic
                        --tag-display-limit 0 "${debs}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian finds fault with ${debs} (${rc}):\n${out}${err}")
endif()
message(STATUS "lintian passes ${debs}${out}")
