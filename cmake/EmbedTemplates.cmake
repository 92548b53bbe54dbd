# Run as a script at build time: turns each template file into a raw string literal of a
# generated source, so the program carries its templates and needs no data folder.
#   cmake -DOUTPUT=file.cpp -DINPUTS="a.mustache|b.mustache" -P EmbedTemplates.cmake
set(delimiter "kelbo_template")
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(body "")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" text)
  if(text MATCHES "\\)${delimiter}\"")
    message(FATAL_ERROR "${input} holds the raw string delimiter \")${delimiter}\"")
  endif()
  # Without the file's last line end, a template used inside a line adds no blank there.
  string(REGEX REPLACE "\n$" "" text "${text}")
  get_filename_component(name "${input}" NAME_WE)
  string(APPEND body "    {\"${name}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()
set(source "// Generated from analyzer/render/templates at build time; edit the templates instead.
#include \"analyzer/render/Templates.h\"

namespace kelbo::render {

const EmbeddedTemplate kEmbeddedTemplates[] = {
${body}};
const std::size_t kEmbeddedTemplateCount = sizeof kEmbeddedTemplates / sizeof kEmbeddedTemplates[0];

}  // namespace kelbo::render
")
# Rewrite only on change, so an unchanged template does not rebuild the library.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL source)
  file(WRITE "${OUTPUT}" "${source}")
endif()
