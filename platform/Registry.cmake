# The registry accessor: the Win32 registry on Windows, the per-user hive file elsewhere.
if(WIN32)
  add_library(kelbo_registry STATIC Registry_win32.cpp)
else()
  add_library(kelbo_registry STATIC Registry_posix.cpp Hive.cpp)
endif()
kelbo_export_headers(kelbo_registry platform FILES Registry.h Hive.h)
target_link_libraries(kelbo_registry PUBLIC kelbo_options kelbo_common)
target_link_libraries(kelbo_platform INTERFACE kelbo_registry)
