# GoogleTest: Debian's packaged build on Linux; for the Windows cross build there is no
# packaged library, so it is built from Debian's source package.
if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main gmock gmock_main)
    target_link_options(${t} PUBLIC -static -static-libgcc -static-libstdc++)
  endforeach()
  # Newer GoogleTest sources define these names themselves.
  foreach(t gtest gtest_main gmock)
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
if(CMAKE_CROSSCOMPILING)
  # Listing the cases runs each test program under wine: leave that to CTest's run, where one
  # wineserver serves them all, instead of starting wine at build time.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# kelbo_add_gtest(NAME SOURCES... LIBS ...): one test program, its cases discovered by CTest.
function(kelbo_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(WIN32)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/UnbufferedOutput.cpp)
  endif()
  target_link_libraries(${name} PRIVATE kelbo_options kelbo_test_support ${ARG_LIBS} GTest::gtest
                        GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
