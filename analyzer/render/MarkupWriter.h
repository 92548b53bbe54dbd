#pragma once

#include "common/Text.h"

#include <iosfwd>
#include <string_view>

namespace kelbo::render {

// The one escaper of every page and picture: &, <, >, " and ' as entities, appended to `out`.
// Safe in HTML and XML text and in quoted attribute values.
void AppendEscaped(Text& out, std::string_view text);

// A number for markup: at most two decimals, no trailing zeros, never NaN, appended to `out`.
void AppendNum(Text& out, double value);

// Markup on its way into a stream, gathered and handed over in large pieces. Our own markup
// goes in as it is (Raw); everything else is text and goes through the escaper (Esc).
class MarkupWriter final {
 public:
  explicit MarkupWriter(std::ostream& out);
  ~MarkupWriter();
  MarkupWriter(const MarkupWriter&) = delete;
  MarkupWriter& operator=(const MarkupWriter&) = delete;

  MarkupWriter& Raw(std::string_view markup) {
    buffer_.append(markup);
    return Spill();
  }
  MarkupWriter& Esc(std::string_view text) {
    AppendEscaped(buffer_, text);
    return Spill();
  }
  // A demo's raw text made readable (as ReadableText makes it) and escaped.
  MarkupWriter& EscReadable(std::string_view raw);
  MarkupWriter& Int(long long n);
  MarkupWriter& Num(double value) {
    AppendNum(buffer_, value);
    return Spill();
  }
  // The stream itself, with everything gathered so far already in it.
  std::ostream& Stream();
  void Flush();

 private:
  MarkupWriter& Spill() {
    if (buffer_.size() >= kPiece) Flush();
    return *this;
  }
  static constexpr std::size_t kPiece = 32 * 1024;
  std::ostream& out_;
  Text buffer_;
};

}  // namespace kelbo::render
