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

# Every test carries two CTest labels: its layer and its kind, so that a run can pick either
# (ctest -L unit, ctest -L analyzer). Tests built for Windows also carry `wine`, under which
# they run.
set(KELBO_TEST_LAYERS core platform settings analyzer ui packaging fuzz support e2e)
set(KELBO_TEST_KINDS unit program browser e2e wine packaging fuzz)

# The labels for a layer and a kind, checked against the lists above, in `out`.
function(kelbo_test_labels out layer kind)
  if(NOT layer IN_LIST KELBO_TEST_LAYERS OR NOT kind IN_LIST KELBO_TEST_KINDS)
    message(FATAL_ERROR "Test labels '${layer}' '${kind}': want a layer of "
                        "'${KELBO_TEST_LAYERS}' and a kind of '${KELBO_TEST_KINDS}'")
  endif()
  set(labels ${layer} ${kind})
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    list(APPEND labels wine)
  endif()
  list(REMOVE_DUPLICATES labels)
  set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# kelbo_label_tests(LAYER KIND TEST...): labels tests added with add_test.
function(kelbo_label_tests layer kind)
  kelbo_test_labels(labels ${layer} ${kind})
  set_property(TEST ${ARGN} APPEND PROPERTY LABELS ${labels})
endfunction()

# kelbo_add_gtest(NAME SOURCES... LIBS ... LABELS layer kind [PROPERTIES ...]): one test
# program, its cases discovered by CTest and labelled.
function(kelbo_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES;LABELS" ${ARGN})
  list(LENGTH ARG_LABELS count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "kelbo_add_gtest(${name}): LABELS takes a layer and a kind")
  endif()
  kelbo_test_labels(labels ${ARG_LABELS})
  add_executable(${name} ${ARG_SOURCES})
  if(WIN32)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/UnbufferedOutput.cpp)
  endif()
  target_link_libraries(${name} PRIVATE kelbo_options kelbo_test_support ${ARG_LIBS} GTest::gtest
                        GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_cases
                       PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
  # The discovered cases are only known when CTest reads the list, and a list value does not
  # pass through PROPERTIES whole: a script CTest reads after the list labels them.
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${script}"
       "if(${name}_cases)\n"
       "  set_tests_properties(\${${name}_cases} PROPERTIES LABELS \"${labels}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
