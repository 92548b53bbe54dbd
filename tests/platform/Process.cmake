# Process tests start the recording analyzer for real.
kelbo_add_gtest(process_tests
  SOURCES SplitCommandLineTest.cpp StartAndWaitTest.cpp RunWithProcessTest.cpp
  LIBS kelbo_process kelbo_core kelbo_settings kelbo_test_support
  LABELS platform unit)
add_dependencies(process_tests recording_analyzer)
