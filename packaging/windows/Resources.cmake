# kelbo_add_windows_resources(TARGET): the program's icon (built from the artwork's PNGs),
# manifest and version information, compiled into TARGET.
function(kelbo_add_windows_resources target)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(here ${PROJECT_SOURCE_DIR}/packaging/windows)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/windows)
  set(pictures)
  foreach(size 32 48 64 128 256)
    list(APPEND pictures ${PROJECT_SOURCE_DIR}/ui/art/icon${size}.png)
  endforeach()
  set(KELBO_ICO ${out}/kelbo-dravlon.ico)
  add_custom_command(OUTPUT ${KELBO_ICO}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${Python3_EXECUTABLE} ${here}/make_ico.py ${KELBO_ICO} ${pictures}
    DEPENDS ${here}/make_ico.py ${pictures} VERBATIM)

  set(KELBO_VERSION_QUAD ${PROJECT_VERSION}.0)
  string(REPLACE "." "," KELBO_VERSION_COMMAS ${KELBO_VERSION_QUAD})
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE KELBO_COPYRIGHT_LINE REGEX "^Copyright" LIMIT_COUNT 1)
  set(KELBO_MANIFEST ${out}/kelbo-dravlon.manifest)
  configure_file(${here}/kelbo-dravlon.manifest ${KELBO_MANIFEST} @ONLY)
  configure_file(${here}/kelbo-dravlon.rc.in ${out}/kelbo-dravlon.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/kelbo-dravlon.rc)
  set_source_files_properties(${out}/kelbo-dravlon.rc PROPERTIES
                              OBJECT_DEPENDS "${KELBO_ICO};${KELBO_MANIFEST}")
endfunction()
