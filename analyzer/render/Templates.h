#pragma once

#include "core/Text.h"

#include <cstddef>
#include <map>
#include <string>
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
// Plain members rather than a variant: GCC 12 takes a moved variant's flag for uninitialised.
struct Value {
  enum class Kind { Text, Flag, List, Object, Markup };
  Kind kind = Kind::Text;
  Text text;  // Text and Markup
  bool flag = false;
  List list;
  Object object;

  Value() = default;
  Value(Text t) : text(std::move(t)) {}
  Value(const char* t) : text(t) {}
  Value(bool b) : kind(Kind::Flag), flag(b) {}
  Value(int n) : text(std::to_string(n)) {}
  Value(List l) : kind(Kind::List), list(std::move(l)) {}
  Value(Object o) : kind(Kind::Object), object(std::move(o)) {}
  Value(Markup m) : kind(Kind::Markup), text(std::move(m.html)) {}
};

// Fills the named template; every template is at hand as a partial, its name prefixed
// ({{> t_style}}), so that no data key can hide one.
// Throws std::logic_error for an unknown template or one that does not parse.
Text RenderTemplate(const Text& name, const Object& data);

}  // namespace kelbo::render
