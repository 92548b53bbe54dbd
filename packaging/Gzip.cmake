# Compresses one file the way Debian wants documentation compressed: best compression and no
# name or time stamp in the header, so the same source always gives the same bytes.
#
# -DGZIP= -DIN= -DOUT=
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${GZIP}" -9n -c "${IN}" OUTPUT_FILE "${OUT}.part" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}.part")
  message(FATAL_ERROR "gzip failed on ${IN} (${rc})")
endif()
file(RENAME "${OUT}.part" "${OUT}")
