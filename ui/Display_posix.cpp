#include "Display.h"

namespace kelbo {
namespace {

bool IsSet(const char* value) { return value && *value; }

}  // namespace

std::optional<Text> NoDisplayMessage(const char* qtPlatform, const char* x11Display,
                                     const char* waylandDisplay) {
  if (IsSet(qtPlatform) || IsSet(x11Display) || IsSet(waylandDisplay)) return std::nullopt;
  return Text(
      "kelbo-dravlon: there is no display to show its windows on "
      "(neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
      "Start it from a desktop session, or on a virtual display:\n"
      "  xvfb-run -a kelbo-dravlon\n"
      "or with no display at all (windows drawn off screen, nothing to see):\n"
      "  QT_QPA_PLATFORM=offscreen kelbo-dravlon\n");
}

}  // namespace kelbo
