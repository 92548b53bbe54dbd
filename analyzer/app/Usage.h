#pragma once

#include "common/Text.h"

#include <optional>

namespace kelbo::app {

// What kelbo1.exe prints when the only argument is --help or --version; nothing for any other
// command line, which is an analysis request and goes to the grammar as it is.
std::optional<Text> UsageAnswer(int argc, const char* const* argv);

}  // namespace kelbo::app
