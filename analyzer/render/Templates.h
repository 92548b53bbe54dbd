#pragma once

#include "common/Text.h"

#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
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

// A piece of a named template, parsed once and filled as often as needed straight into a
// stream: a page written part by part never holds its whole text, nor all its data at once.
// The piece is the template's text from the end of the line holding `from` (from its start
// when `from` is empty) up to the start of the line holding `to` (its end when empty); both
// must occur, `to` after `from`. Partials are filled in when the piece is parsed.
// Data converted once for the template library, to stand as an outer scope of many fillings.
class TemplateData final {
 public:
  explicit TemplateData(const Object& data);
  ~TemplateData();
  TemplateData(const TemplateData&) = delete;
  TemplateData& operator=(const TemplateData&) = delete;

 private:
  friend class TemplatePiece;
  struct Converted;
  std::unique_ptr<Converted> converted_;
};

class TemplatePiece final {
 public:
  TemplatePiece(const Text& name, const Text& from = {}, const Text& to = {});
  ~TemplatePiece();
  TemplatePiece(const TemplatePiece&) = delete;
  TemplatePiece& operator=(const TemplatePiece&) = delete;

  // Fills the piece with `data`, its names looked up in `outer` too, the innermost first, as
  // if the piece sat inside their sections.
  void Render(std::ostream& out, const std::vector<const TemplateData*>& outer, const Object& data);

 private:
  struct Parsed;
  Text name_;
  std::unique_ptr<Parsed> parsed_;
};

}  // namespace kelbo::render
