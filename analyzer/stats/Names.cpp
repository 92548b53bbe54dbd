#include "Names.h"

#include <cstdio>

namespace kelbo::stats {

Text ReadableName(const Text& raw) {
  Text out;
  AppendReadable(out, raw);
  return out;
}

void AppendReadable(Text& out, std::string_view raw) {
  const std::size_t at = out.size();
  out.resize(at + raw.size());
  char* to = out.data() + at;
  for (const char byte : raw) *to++ = ReadableByte(byte);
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
