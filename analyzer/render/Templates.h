#pragma once

#include "core/Text.h"

#include <cstddef>
#include <map>
#include <variant>
#include <vector>

namespace kelbo::render {

// The templates of analyzer/render/templates, compiled in; the name is the file's stem.
struct EmbeddedTemplate {
  const char* name;
  const char* text;
};
extern const EmbeddedTemplate kEmbeddedTemplates[];
extern const std::size_t kEmbeddedTemplateCount;

// What a template is filled with: text (escaped where the template says {{x}}), a flag (for
// {{#x}} sections), a list of values, or an object of named values. Markup that our own writers
// made (an SVG) is handed over as Markup and only a template's {{{x}}} takes it unescaped.
struct Value;
using Object = std::map<Text, Value>;
using List = std::vector<Value>;
struct Markup {
  Text html;
};
struct Value {
  std::variant<Text, bool, List, Object, Markup> v;
  Value() : v(Text{}) {}
  Value(Text t) : v(std::move(t)) {}
  Value(const char* t) : v(Text(t)) {}
  Value(bool b) : v(b) {}
  Value(int n) : v(std::to_string(n)) {}
  Value(List l) : v(std::move(l)) {}
  Value(Object o) : v(std::move(o)) {}
  Value(Markup m) : v(std::move(m)) {}
};

// Fills the named template; every template is at hand as a partial, its name prefixed
// ({{> t_style}}), so that no data key can hide one.
// Throws std::logic_error for an unknown template or one that does not parse.
Text RenderTemplate(const Text& name, const Object& data);

}  // namespace kelbo::render
