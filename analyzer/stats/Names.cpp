#include "Names.h"

#include <cstdio>

namespace kelbo::stats {

Text ReadableName(const Text& raw) {
  Text out;
  out.reserve(raw.size());
  for (char byte : raw) {
    const unsigned char c = static_cast<unsigned char>(byte) & 0x7F;
    if (c == 0x10) {
      out += '[';
    } else if (c == 0x11) {
      out += ']';
    } else if (c >= 0x12 && c <= 0x1B) {
      out += static_cast<char>('0' + (c - 0x12));
    } else if (c < 0x20 || c == 0x7F) {
      out += '_';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

Text MinutesAndSeconds(double seconds) {
  // Times come from the demo: a NaN or a huge one must not reach the conversion.
  if (!(seconds >= 0) || seconds > 1e9) seconds = 0;
  const long whole = static_cast<long>(seconds);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld:%02ld", whole / 60, whole % 60);
  return buffer;
}

}  // namespace kelbo::stats
