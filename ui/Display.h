#pragma once

#include "common/Text.h"

#include <optional>

namespace kelbo {

// What to tell a user who started the program with no display to show it on; nothing when
// there is a display, or when a Qt platform was chosen explicitly.
std::optional<Text> NoDisplayMessage(const char* qtPlatform, const char* x11Display,
                                     const char* waylandDisplay);

}  // namespace kelbo
