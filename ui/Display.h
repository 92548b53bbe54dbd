#pragma once

#include "common/Text.h"

#include <optional>

namespace kelbo {

// What to tell a user who started the program with no display to show it on; nothing when
// there is a display, or when a Qt platform was chosen explicitly. On Windows there always is
// one (Display_win32.cpp); the check is X11's and Wayland's (Display_posix.cpp).
std::optional<Text> NoDisplayMessage(const char* qtPlatform, const char* x11Display,
                                     const char* waylandDisplay);

}  // namespace kelbo
