# The registry accessor: the Win32 registry on Windows, the per-user hive file elsewhere.
if(WIN32)
  add_library(kelbo_registry STATIC Registry_win32.cpp)
else()
  add_library(kelbo_registry STATIC Registry_posix.cpp Hive.cpp)
endif()
target_include_directories(kelbo_registry PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelbo_registry PUBLIC kelbo_options)
target_link_libraries(kelbo_platform INTERFACE kelbo_registry)
