#pragma once

#include <string>
#include <string_view>

namespace kelbo::testing {

// A case's label as a GoogleTest name, which takes only letters, digits and '_'.
inline std::string TestName(std::string_view label) {
  std::string name(label);
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (!plain) c = '_';
  }
  return name;
}

}  // namespace kelbo::testing
