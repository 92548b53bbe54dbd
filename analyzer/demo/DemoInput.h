#pragma once

#include "common/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace kelbo::demo {

// Where a reader's bytes come from, taken in pieces so a demo is never held whole.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `most` bytes into `into`; 0 only at the end of the data.
  virtual std::size_t Read(unsigned char* into, std::size_t most) = 0;
};

// A file opened for reading; DemoError when it cannot be opened or read.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const Text& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  std::size_t Read(unsigned char* into, std::size_t most) override;

 private:
  std::FILE* file_ = nullptr;
};

// Bytes already in memory (tests, the fuzzer); the bytes must outlive the source.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  explicit MemorySource(const std::vector<unsigned char>& bytes)
      : MemorySource(bytes.data(), bytes.size()) {}
  std::size_t Read(unsigned char* into, std::size_t most) override;

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A window over a source: the reader asks for the next n bytes, looks at them, then moves on.
// The window holds at most the largest piece asked for plus one read's worth, so memory does
// not grow with the demo.
class DemoInput final {
 public:
  explicit DemoInput(ByteSource& source);

  // Bytes after the data that may always be read, so a parser can load a message's header
  // whole before it knows how long the header is; their values mean nothing.
  static constexpr std::size_t kSlack = 16;

  // Makes the next n bytes available; false when the data ends first (Available() then says
  // how many there are).
  bool Ensure(std::size_t n) { return end_ - begin_ >= n || Refill(n); }
  std::size_t Available() const { return end_ - begin_; }
  const unsigned char* Data() const { return buffer_.data() + begin_; }
  void Advance(std::size_t n) {
    begin_ += n;
    offset_ += n;
  }
  // The position's offset in the data.
  std::uint64_t Offset() const { return offset_; }
  bool AtEnd() { return !Ensure(1); }

 private:
  bool Refill(std::size_t n);

  ByteSource& source_;
  std::vector<unsigned char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t offset_ = 0;
  bool exhausted_ = false;
};

}  // namespace kelbo::demo
