#include "Templates.h"

#include "analyzer/render/Svg.h"

#include <mustache.hpp>

#include <ostream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kelbo::render {
namespace {

namespace mu = kainjow::mustache;

const char* TemplateText(std::string_view name) {
  for (std::size_t i = 0; i < kEmbeddedTemplateCount; ++i) {
    if (name == kEmbeddedTemplates[i].name) return kEmbeddedTemplates[i].text;
  }
  throw std::logic_error("no template named " + Text(name));
}

// A stretch of an expanded template that came from a partial holding no tag at all (a style
// sheet), standing on a line of its own.
struct Literal {
  std::size_t from, to;
};

// The template with its partials written out in place. The library parses a partial's text
// anew at every use, which on a page of many players and console lines costs more than all
// the rest; in place, each is parsed once with its template, and fills exactly as before (a
// partial shares the line its tag stands in). Partials that hold no tag are noted in
// `literals`, when asked for, so that they need not be parsed at all.
Text Expanded(std::string_view name, std::vector<Literal>* literals = nullptr, int depth = 0) {
  if (depth > 8) throw std::logic_error("template partials nest too deep at " + Text(name));
  const Text text = TemplateText(name);
  Text out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t tag; (tag = text.find("{{> t_", at)) != Text::npos;) {
    const std::size_t end = text.find("}}", tag);
    if (end == Text::npos) break;
    out.append(text, at, tag - at);
    const Text inner =
        Expanded(std::string_view(text).substr(tag + 6, end - tag - 6), nullptr, depth + 1);
    const bool ownLine =
        (tag == 0 || text[tag - 1] == '\n') && (end + 2 == text.size() || text[end + 2] == '\n');
    if (literals != nullptr && ownLine && inner.find("{{") == Text::npos) {
      literals->push_back({out.size(), out.size() + inner.size()});
    }
    out += inner;
    at = end + 2;
  }
  out.append(text, at, Text::npos);
  return out;
}

mu::data ToData(const Value& value) {
  switch (value.kind) {
    case Value::Kind::Text:
    case Value::Kind::Markup:
      return mu::data(value.text);
    case Value::Kind::Flag:
      return mu::data(value.flag);
    case Value::Kind::List: {
      // The library only copies into a list, and a copy at every level of a deep page is
      // quadratic in its depth: the items move into the list this data owns.
      mu::data out(mu::data::type::list);
      auto& items = const_cast<mu::list&>(out.list_value());
      items.reserve(value.list.size());
      for (const Value& item : value.list) items.push_back(ToData(item));
      return out;
    }
    case Value::Kind::Object: {
      mu::data out(mu::data::type::object);
      for (const auto& [key, item] : value.object) out[key] = ToData(item);
      return out;
    }
  }
  return mu::data(Text{});
}

mu::data ToData(const Object& object) {
  mu::data out(mu::data::type::object);
  for (const auto& [key, item] : object) out[key] = ToData(item);
  return out;
}

// The text after the line that holds `marker`, or before it.
std::size_t LineAfter(const Text& text, const Text& marker, std::size_t from) {
  const std::size_t at = text.find(marker, from);
  if (at == Text::npos) throw std::logic_error("template has no " + marker);
  const std::size_t end = text.find('\n', at);
  return end == Text::npos ? text.size() : end + 1;
}

std::size_t LineBefore(const Text& text, const Text& marker, std::size_t from) {
  const std::size_t at = text.find(marker, from);
  if (at == Text::npos) throw std::logic_error("template has no " + marker);
  const std::size_t start = text.rfind('\n', at);
  return start == Text::npos || start < from ? from : start + 1;
}

// Pages escape through the same escaper as the pictures and everything written around the
// templates, so that one rule holds for all of a page.
void UseOurEscaper(mu::mustache& view) {
  view.set_custom_escape([](const Text& text) { return XmlEscape(text); });
}

}  // namespace

Text RenderTemplate(const Text& name, const Object& data) {
  mu::mustache view{Expanded(name)};
  if (!view.is_valid()) throw std::logic_error("template " + name + ": " + view.error_message());
  UseOurEscaper(view);
  const mu::data root = ToData(data);
  Text out = view.render(root);
  if (!view.is_valid()) throw std::logic_error("template " + name + ": " + view.error_message());
  return out;
}

struct TemplateData::Converted {
  mu::data data;
};

TemplateData::TemplateData(const Object& data)
    : converted_(std::make_unique<Converted>(Converted{ToData(data)})) {}

TemplateData::~TemplateData() = default;

// The piece as parts: parsed ones, and the tagless partials between them copied as they are.
struct TemplatePiece::Parsed {
  struct Part {
    Text literal;
    std::unique_ptr<mu::mustache> view;  // null for a literal
  };
  std::vector<Part> parts;

  bool Add(const Text& text) {
    if (text.empty()) return true;
    auto view = std::make_unique<mu::mustache>(text);
    if (!view->is_valid()) return false;
    UseOurEscaper(*view);
    parts.push_back({{}, std::move(view)});
    return true;
  }
};

TemplatePiece::TemplatePiece(const Text& name, const Text& from, const Text& to) : name_(name) {
  std::vector<Literal> literals;
  const Text text = Expanded(name, &literals);
  const std::size_t start = from.empty() ? 0 : LineAfter(text, from, 0);
  const std::size_t end = to.empty() ? text.size() : LineBefore(text, to, start);
  parsed_ = std::make_unique<Parsed>();
  // Cut at the literals only where every part parses on its own: a literal inside a section
  // leaves the section open in one part, and then the piece is parsed whole.
  std::size_t at = start;
  bool whole = false;
  for (const Literal& l : literals) {
    if (l.from < start || l.to > end) continue;
    if (!parsed_->Add(text.substr(at, l.from - at))) {
      whole = true;
      break;
    }
    parsed_->parts.push_back({text.substr(l.from, l.to - l.from), nullptr});
    at = l.to;
  }
  if (!whole && !parsed_->Add(text.substr(at, end - at))) whole = true;
  if (whole) {
    parsed_->parts.clear();
    auto view = std::make_unique<mu::mustache>(text.substr(start, end - start));
    if (!view->is_valid()) {
      throw std::logic_error("template " + name + ": " + view->error_message());
    }
    UseOurEscaper(*view);
    parsed_->parts.push_back({{}, std::move(view)});
  }
}

TemplatePiece::~TemplatePiece() = default;

void TemplatePiece::Render(std::ostream& out, const std::vector<const TemplateData*>& outer,
                           const Object& data) {
  const mu::data inner = ToData(data);
  mu::context<Text> ctx(outer.empty() ? &inner : &outer.front()->converted_->data);
  for (std::size_t i = 1; i < outer.size(); ++i) ctx.push(&outer[i]->converted_->data);
  if (!outer.empty()) ctx.push(&inner);
  for (const Parsed::Part& part : parsed_->parts) {
    if (part.view == nullptr) {
      out << part.literal;
      continue;
    }
    part.view->render(ctx, out);
    if (!part.view->is_valid()) {
      throw std::logic_error("template " + name_ + ": " + part.view->error_message());
    }
  }
}

}  // namespace kelbo::render
