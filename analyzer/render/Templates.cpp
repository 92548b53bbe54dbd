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
  switch (value.kind) {
    case Value::Kind::Text:
    case Value::Kind::Markup:
      return mu::data(value.text);
    case Value::Kind::Flag:
      return mu::data(value.flag);
    case Value::Kind::List: {
      mu::data out(mu::data::type::list);
      for (const Value& item : value.list) out.push_back(ToData(item));
      return out;
    }
    case Value::Kind::Object: {
      mu::data out(mu::data::type::object);
      for (const auto& [key, item] : value.object) out.set(key, ToData(item));
      return out;
    }
  }
  return mu::data(Text{});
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
