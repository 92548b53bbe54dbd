# Process creation: the only place that starts a program, waiting for it or handing a file
# to the desktop's opener.
add_library(kelbo_process STATIC SplitCommandLine.cpp)
if(WIN32)
  target_sources(kelbo_process PRIVATE StartAndWait_win32.cpp OpenWithDesktop_win32.cpp)
  target_link_libraries(kelbo_process PRIVATE shell32)
else()
  target_sources(kelbo_process PRIVATE StartAndWait_posix.cpp OpenWithDesktop_posix.cpp)
endif()
kelbo_export_headers(kelbo_process platform FILES StartAndWait.h OpenWithDesktop.h)
target_link_libraries(kelbo_process PUBLIC kelbo_options kelbo_common)
target_link_libraries(kelbo_platform INTERFACE kelbo_process)
