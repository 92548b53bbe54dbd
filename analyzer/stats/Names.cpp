#include "Names.h"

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

}  // namespace kelbo::stats
