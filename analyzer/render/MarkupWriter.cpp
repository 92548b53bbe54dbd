#include "MarkupWriter.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace kelbo::render {

void AppendEscaped(Text& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      case '\'':
        entity = "&#39;";
        break;
      default:
        continue;
    }
    out.append(text, plain, i - plain);
    out += entity;
    plain = i + 1;
  }
  out.append(text, plain);
}

void AppendNum(Text& out, double value) {
  if (!std::isfinite(value)) value = 0;
  // Room for the longest double written out in full.
  char buffer[400];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
    out += '0';
    return;
  }
  out.append(buffer, end);
}

MarkupWriter::MarkupWriter(std::ostream& out) : out_(out) { buffer_.reserve(kPiece + 4096); }

MarkupWriter::~MarkupWriter() { Flush(); }

MarkupWriter& MarkupWriter::Int(long long n) {
  char buffer[24];
  buffer_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr);
  return Spill();
}

std::ostream& MarkupWriter::Stream() {
  Flush();
  return out_;
}

void MarkupWriter::Flush() {
  if (buffer_.empty()) return;
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

}  // namespace kelbo::render
