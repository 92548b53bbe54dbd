/*
 * Turns text from demos and from the user into forms fit for output. Demo text goes straight to
 * the stats name routines, while user text is scanned here byte by byte, either to spell out
 * control bytes or to replace what is not well-formed UTF-8.
 */
#include "PlainText.h"

#include <cstdint>

#include "analyzer/stats/Names.h"

namespace kelbo::render {

Text ReadableText(const Text& raw) { return stats::ReadableName(raw); }

void AppendReadableText(Text& out, std::string_view raw) { stats::AppendReadable(out, raw); }

Text EscapedControls(const Text& text) {
  static const char* const kHex = "0123456789ABCDEF";
  Text out;
  out.reserve(text.size());
  for (char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    // Bytes from 0x80 up pass through as they are, so UTF-8 names stay whole; a tab comes out as
    // \x09.
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += byte;
    }
  }
  return out;
}

Text CleanUserText(const Text& text) {
  static constexpr const char* kReplacement = "\xEF\xBF\xBD";
  Text out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) {
        out += kReplacement;
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // A whole sequence of the shortest form, no surrogate, nothing past U+10FFFF.
    const int more = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A stray continuation byte or impossible lead has more == -1 and fails here; the size test
    // keeps the loop below inside the text.
    bool whole = more > 0 && text.size() - i > static_cast<std::size_t>(more);
    std::uint32_t code = whole ? c & (0x3Fu >> more) : 0;
    for (int k = 1; whole && k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      whole = (next >> 6) == 2;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Indexed by more, and read only while whole holds, so -1 never gets here. C0 80 decodes to 0,
    // under the 0x80 that two bytes must reach, and is refused.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    whole = whole && code >= kLeast[more] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    // C1 controls are controls too.
    whole = whole && !(code >= 0x80 && code < 0xA0);
    if (whole) {
      out.append(text, i, static_cast<std::size_t>(more) + 1);
      i += static_cast<std::size_t>(more) + 1;
    } else {
      // Only one byte is skipped, so a good character after a broken lead survives: E2 41 gives
      // U+FFFD, then "A".
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

}  // namespace kelbo::render
