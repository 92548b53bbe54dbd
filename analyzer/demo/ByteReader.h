#pragma once

#include "DemoInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kelbo {

// Little-endian reads over a span of demo bytes. Running past the end is the one failure, and
// it names the offset in the file, so a truncated or misread message is reported where it is.
class ByteReader final {
 public:
  ByteReader(const unsigned char* data, std::size_t size, std::size_t fileOffset = 0)
      : data_(data), size_(size), base_(fileOffset) {}

  // The same loads at a known place, for framing and measuring code that checks the bounds
  // itself.
  static std::uint16_t UShortAt(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
  static std::uint32_t ULongAt(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  static std::int32_t LongAt(const unsigned char* p) {
    return static_cast<std::int32_t>(ULongAt(p));
  }
  static float FloatAt(const unsigned char* p) {
    const std::uint32_t bits = ULongAt(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::size_t Remaining() const { return size_ - pos_; }
  // The unread bytes, for a caller that measures several messages at once before Skip.
  const unsigned char* Here() const { return data_ + pos_; }
  bool AtEnd() const { return pos_ == size_; }
  std::size_t FileOffset() const { return base_ + pos_; }

  std::uint8_t Byte() { return *Take(1); }
  std::int8_t Char() { return static_cast<std::int8_t>(*Take(1)); }
  std::uint16_t UShort() { return UShortAt(Take(2)); }
  std::int16_t Short() { return static_cast<std::int16_t>(UShort()); }
  std::uint32_t ULong() { return ULongAt(Take(4)); }
  std::int32_t Long() { return static_cast<std::int32_t>(ULong()); }
  float Float() { return FloatAt(Take(4)); }
  Text String() { return Text(View()); }
  // A text without copying it: valid while the block's bytes are.
  std::string_view View() {
    const void* nul = std::memchr(data_ + pos_, 0, size_ - pos_);
    if (nul == nullptr) Fail("a text runs past the end of its message block");
    const std::size_t length = static_cast<const unsigned char*>(nul) - (data_ + pos_);
    const std::string_view text(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length + 1;
    return text;
  }
  void Skip(std::size_t n) { Take(n); }
  // The next n bytes as a reader of their own, offsets still counted in the file.
  ByteReader Sub(std::size_t n) {
    const std::size_t at = FileOffset();
    return ByteReader(Take(n), n, at);
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw DemoError(what + " (at byte " + std::to_string(FileOffset()) + ")");
  }

 private:
  const unsigned char* Take(std::size_t n) {
    if (n > size_ - pos_) Fail("a message runs past the end of its block");
    const unsigned char* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t base_;
  std::size_t pos_ = 0;
};

}  // namespace kelbo
