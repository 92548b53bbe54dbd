#pragma once

#include <string>

namespace kelbo {

// An 8-bit ANSI string, copied by value. Empty and unset are the same value.
using Text = std::string;

}  // namespace kelbo
