# The Windows package's end-to-end run: the zip that cpack makes (scripts/test-windows.sh makes
# it before the tests), unpacked into a fresh wine prefix and driven by keyboard on a private
# Xvfb, its windows' frames read through Win32 by a small tool of ours.
add_executable(window_facts WindowFacts.cpp)
target_link_libraries(window_facts PRIVATE kelbo_options user32)

set(zip ${CMAKE_BINARY_DIR}/kelbo-dravlon-${PROJECT_VERSION}-win64.zip)
set(demo ${KELBO_DEMO_DIR}/nq15-dm-9players-dm6.dem)
add_test(NAME e2e.windows_zip
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/wine_e2e.py
                 --zip ${zip} --demo ${demo} --window-facts $<TARGET_FILE:window_facts>
                 --prefix-script ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh)
# Its own display, prefix and wineserver; 77 when Xvfb, xdotool or wine is missing.
set_tests_properties(e2e.windows_zip PROPERTIES
  RUN_SERIAL TRUE
  TIMEOUT 300
  SKIP_RETURN_CODE 77
  REQUIRED_FILES "${zip};${demo}"
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;PYTHONUNBUFFERED=1")
kelbo_label_tests(e2e e2e e2e.windows_zip)
