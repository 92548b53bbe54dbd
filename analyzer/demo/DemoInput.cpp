#include "DemoInput.h"

#include "DemoInfo.h"

#include <algorithm>
#include <cstring>

namespace kelbo::demo {

namespace {
// One read from the source: large enough that a plain file read is not slowed by it.
constexpr std::size_t kReadSize = 256 * 1024;
}  // namespace

FileSource::FileSource(const Text& path) : file_(std::fopen(path.c_str(), "rb")) {
  if (file_ == nullptr) throw DemoError("the demo file cannot be opened");
}

FileSource::~FileSource() { std::fclose(file_); }

std::size_t FileSource::Read(unsigned char* into, std::size_t most) {
  const std::size_t got = std::fread(into, 1, most, file_);
  if (got == 0 && std::ferror(file_)) throw DemoError("the demo file cannot be read");
  return got;
}

std::size_t MemorySource::Read(unsigned char* into, std::size_t most) {
  const std::size_t n = std::min(most, size_ - pos_);
  if (n > 0) std::memcpy(into, data_ + pos_, n);
  pos_ += n;
  return n;
}

DemoInput::DemoInput(ByteSource& source) : source_(source) {}

bool DemoInput::Ensure(std::size_t n) {
  if (end_ - begin_ >= n) return true;
  if (exhausted_) return false;
  if (buffer_.size() - begin_ < n + kReadSize) {
    // Keep only what is still ahead, then make room for the piece and one more read.
    if (begin_ > 0 && end_ > begin_) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    }
    end_ -= begin_;
    begin_ = 0;
    if (buffer_.size() < n + kReadSize) buffer_.resize(n + kReadSize);
  }
  while (end_ - begin_ < n) {
    const std::size_t got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
      exhausted_ = true;
      return false;
    }
    end_ += got;
  }
  return true;
}

}  // namespace kelbo::demo
