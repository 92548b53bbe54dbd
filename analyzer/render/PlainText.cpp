/*
 * Makes text fit for consoles and text files: two functions pass demo text on to the stats
 * helpers, the third replaces control bytes itself.
 */
#include "PlainText.h"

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
    // Compared as unsigned, so bytes from 0x80 up, as in UTF-8, pass unchanged; a newline becomes
    // \x0A.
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

}  // namespace kelbo::render
