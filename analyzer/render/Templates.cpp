#include "Templates.h"

#include <mustache.hpp>

#include <stdexcept>
#include <string_view>

namespace kelbo::render {
namespace {

namespace mu = kainjow::mustache;

const char* TemplateText(std::string_view name) {
  for (std::size_t i = 0; i < kEmbeddedTemplateCount; ++i) {
    if (name == kEmbeddedTemplates[i].name) return kEmbeddedTemplates[i].text;
  }
  throw std::logic_error("no template named " + Text(name));
}

mu::data ToData(const Value& value) {
  struct Visitor {
    mu::data operator()(const Text& t) const { return mu::data(t); }
    mu::data operator()(bool b) const { return mu::data(b); }
    mu::data operator()(const Markup& m) const { return mu::data(m.html); }
    mu::data operator()(const List& l) const {
      mu::data out(mu::data::type::list);
      for (const Value& item : l) out.push_back(ToData(item));
      return out;
    }
    mu::data operator()(const Object& o) const {
      mu::data out(mu::data::type::object);
      for (const auto& [key, item] : o) out.set(key, ToData(item));
      return out;
    }
  };
  return std::visit(Visitor{}, value.v);
}

}  // namespace

Text RenderTemplate(const Text& name, const Object& data) {
  mu::mustache view{Text(TemplateText(name))};
  if (!view.is_valid()) throw std::logic_error("template " + name + ": " + view.error_message());
  mu::data root = ToData(Value(data));
  for (std::size_t i = 0; i < kEmbeddedTemplateCount; ++i) {
    const Text partialText = kEmbeddedTemplates[i].text;
    root.set(Text("t_") + kEmbeddedTemplates[i].name,
             mu::data(mu::partial([partialText] { return partialText; })));
  }
  Text out = view.render(root);
  if (!view.is_valid()) throw std::logic_error("template " + name + ": " + view.error_message());
  return out;
}

}  // namespace kelbo::render
