#include "Display.h"

namespace kelbo {

// A Windows program always has the desktop it was started on; the variables are X11's and
// Wayland's and mean nothing here.
std::optional<Text> NoDisplayMessage(const char*, const char*, const char*) { return std::nullopt; }

}  // namespace kelbo
