/*
 * Masks or translates a demo's text one byte for one byte, so results keep the raw length and
 * every position in it.
 */
#include "Names.h"

namespace kelbo::stats {

Text MaskedText(std::string_view raw) {
  Text out(raw);
  for (char& c : out) c = MaskedByte(c);
  return out;
}

bool ReadsAs(std::string_view raw, std::string_view words) {
  if (raw.size() != words.size()) return false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (MaskedByte(raw[i]) != words[i]) return false;
  }
  return true;
}

Text ReadableName(const Text& raw) {
  Text out;
  AppendReadable(out, raw);
  return out;
}

void AppendReadable(Text& out, std::string_view raw) {
  // `raw` must not point into `out`, as the resize may move its bytes.
  const std::size_t at = out.size();
  out.resize(at + raw.size());
  char* to = out.data() + at;
  for (const char byte : raw) *to++ = ReadableByte(byte);
}

}  // namespace kelbo::stats
