#pragma once

#include "common/Text.h"

#include <string_view>

namespace kelbo::stats {

// One byte of a demo's text as plain ASCII: the alternate font's high bit masked, its bracket
// and digit glyphs as those characters, every other control byte as '_'.
constexpr char ReadableByte(char byte) {
  const unsigned char c = static_cast<unsigned char>(byte) & 0x7F;
  if (c >= 0x20 && c != 0x7F) return static_cast<char>(c);
  if (c == 0x10) return '[';
  if (c == 0x11) return ']';
  if (c >= 0x12 && c <= 0x1B) return static_cast<char>('0' + (c - 0x12));
  return '_';
}

// The byte with the alternate font's high bit cleared.
constexpr char MaskedByte(char byte) {
  return static_cast<char>(static_cast<unsigned char>(byte) & 0x7F);
}

// A demo's text with the alternate font masked, byte for byte.
Text MaskedText(std::string_view raw);

// Whether `raw` reads as `words` with the alternate font masked.
bool ReadsAs(std::string_view raw, std::string_view words);

// A demo's text so, byte by byte; the same appended to `out`.
Text ReadableName(const Text& raw);
void AppendReadable(Text& out, std::string_view raw);

}  // namespace kelbo::stats
