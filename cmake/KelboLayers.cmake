# Each library exports only its own headers. The sources keep their includes spelled from the
# project's root ("common/Text.h"), but no target gets the root itself on its include path: a
# library's headers are linked into a folder of that library's own in the build tree, so an
# include of a layer the target does not link fails to compile instead of working by accident.
#
# kelbo_export_headers(TARGET FOLDER [FILES header...])
#   FOLDER is relative to the project's root (e.g. "core" or "analyzer/demo"); without FILES
#   every .h directly in it is exported.
function(kelbo_export_headers target folder)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(source_dir "${PROJECT_SOURCE_DIR}/${folder}")
  if(ARG_FILES)
    set(headers ${ARG_FILES})
  else()
    file(GLOB headers RELATIVE "${source_dir}" CONFIGURE_DEPENDS "${source_dir}/*.h")
  endif()
  set(root "${CMAKE_BINARY_DIR}/exported-headers/${target}")
  file(REMOVE_RECURSE "${root}")
  foreach(header IN LISTS headers)
    if(NOT EXISTS "${source_dir}/${header}")
      message(FATAL_ERROR "${target} exports ${folder}/${header}, which does not exist")
    endif()
    get_filename_component(sub "${root}/${folder}/${header}" DIRECTORY)
    file(MAKE_DIRECTORY "${sub}")
    file(CREATE_LINK "${source_dir}/${header}" "${root}/${folder}/${header}" SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
