#include "MarkupWriter.h"

#include "analyzer/stats/Names.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace kelbo::render {

namespace {

// The entity of each character the escaper replaces; null for every other.
struct Entities {
  const char* of[256] = {};
  constexpr Entities() {
    of[static_cast<unsigned char>('&')] = "&amp;";
    of[static_cast<unsigned char>('<')] = "&lt;";
    of[static_cast<unsigned char>('>')] = "&gt;";
    of[static_cast<unsigned char>('"')] = "&quot;";
    of[static_cast<unsigned char>('\'')] = "&#39;";
  }
};
constexpr Entities kEntities;

const char* EntityOf(char c) { return kEntities.of[static_cast<unsigned char>(c)]; }

}  // namespace

void AppendEscaped(Text& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity = EntityOf(text[i]);
    if (entity == nullptr) continue;
    out.append(text, plain, i - plain);
    out += entity;
    plain = i + 1;
  }
  out.append(text, plain);
}

void AppendNum(Text& out, double value) {
  if (!std::isfinite(value)) value = 0;
  // The numbers of a page are coordinates and shares of modest size: their hundredths, rounded,
  // come straight from the product, which is off by far less than the margin kept from a half.
  // Nearer a half, or beyond that size, the exact conversion decides.
  const double hundredths = std::fabs(value * 100);
  if (hundredths < 1e12) {
    const auto whole = static_cast<unsigned long long>(hundredths);
    const double fraction = hundredths - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) > 1e-3) {
      unsigned long long n = whole + (fraction > 0.5 ? 1 : 0);
      if (n == 0) {
        out += '0';
        return;
      }
      // Written from its last digit back.
      char buffer[24];
      char* at = buffer + sizeof buffer;
      const unsigned cents = static_cast<unsigned>(n % 100);
      n /= 100;
      if (cents != 0) {
        if (cents % 10 != 0) *--at = static_cast<char>('0' + cents % 10);
        *--at = static_cast<char>('0' + cents / 10);
        *--at = '.';
      }
      do {
        *--at = static_cast<char>('0' + n % 10);
        n /= 10;
      } while (n != 0);
      if (value < 0) *--at = '-';
      out.append(at, buffer + sizeof buffer);
      return;
    }
  }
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

MarkupWriter& MarkupWriter::EscReadable(std::string_view raw) {
  // Made readable in place first, each byte one character; escaped again from a copy only in
  // the rare text that holds something to escape.
  const std::size_t at = buffer_.size();
  buffer_.resize(at + raw.size());
  char* to = buffer_.data() + at;
  bool escapes = false;
  for (const char byte : raw) {
    const char c = stats::ReadableByte(byte);
    escapes = escapes || EntityOf(c) != nullptr;
    *to++ = c;
  }
  if (escapes) {
    const Text readable = buffer_.substr(at);
    buffer_.resize(at);
    AppendEscaped(buffer_, readable);
  }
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
