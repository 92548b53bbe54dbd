# The pictures the windows load are shown at their natural size in fixed places, so their
# sizes are part of the layout; the banners are opaque 24-bit, the button pictures and icons
# carry transparency. -DART_DIR=
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Png.cmake)

set(failures "")
foreach(banner banner about-banner)
  ExpectPng("${ART_DIR}/${banner}.png" 290 100 2)
  ExpectPng("${ART_DIR}/${banner}@2x.png" 580 200 2)
endforeach()
foreach(button run clear open)
  foreach(look "" "-disabled")
    ExpectPng("${ART_DIR}/${button}${look}.png" 16 16 6)
    ExpectPng("${ART_DIR}/${button}${look}@2x.png" 32 32 6)
  endforeach()
endforeach()
foreach(size 32 48 64 128 256)
  ExpectPng("${ART_DIR}/icon${size}.png" ${size} ${size} 6)
endforeach()

if(failures)
  message(FATAL_ERROR "Artwork is wrong:${failures}")
endif()
