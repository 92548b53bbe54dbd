# The registry accessor's tests. The fixture puts contents in place behind the accessor's back,
# through the hive file or the Win32 API, so one table of cases runs on either system.
if(WIN32)
  add_library(kelbo_registry_fixture STATIC RegistryFixture_win32.cpp)
else()
  add_library(kelbo_registry_fixture STATIC RegistryFixture_posix.cpp)
endif()
kelbo_export_headers(kelbo_registry_fixture tests/platform FILES RegistryFixture.h)
target_link_libraries(kelbo_registry_fixture PUBLIC kelbo_options kelbo_registry GTest::gtest)

# Under Windows the cases share the one real HKEY_CURRENT_USER, so they must not run at once.
if(WIN32)
  set(kelbo_registry_test_properties RESOURCE_LOCK kelbo_current_user_registry)
endif()

set(registry_test_sources RegistryAccessorTest.cpp)
if(NOT WIN32)
  list(APPEND registry_test_sources HiveTest.cpp HiveFileTest.cpp)
endif()
kelbo_add_gtest(registry_tests
  SOURCES ${registry_test_sources}
  LIBS kelbo_registry kelbo_registry_fixture
  LABELS platform unit
  PROPERTIES ${kelbo_registry_test_properties})
