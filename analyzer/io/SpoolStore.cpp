#include "SpoolStore.h"

#include <cstdio>
#include <mutex>

namespace kelbo::io {
namespace {

class TemporaryFile final : public stats::Spool {
 public:
  explicit TemporaryFile(std::FILE* file) : file_(file) {}
  ~TemporaryFile() override { std::fclose(file_); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Append(std::string_view bytes) override {
    const std::lock_guard<std::mutex> lock(guard_);
    position_ = kUnknown;
    return std::fseek(file_, 0, SEEK_END) == 0 &&
           std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }

  // The file has one position: a reader holds it only for its own read.
  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) const override {
    const std::lock_guard<std::mutex> lock(guard_);
    if (offset != position_) {
      position_ = kUnknown;
      // A long may hold no more than 2 GiB (Windows): a far offset is walked to in steps.
      if (std::fseek(file_, 0, SEEK_SET) != 0) return 0;
      for (std::uint64_t left = offset; left > 0;) {
        const long step = left > 0x40000000u ? 0x40000000L : static_cast<long>(left);
        if (std::fseek(file_, step, SEEK_CUR) != 0) return 0;
        left -= static_cast<std::uint64_t>(step);
      }
    }
    const std::size_t got = std::fread(into, 1, size, file_);
    position_ = offset + got;
    return got;
  }

 private:
  std::FILE* file_;
  mutable std::mutex guard_;
  static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
  mutable std::uint64_t position_ = kUnknown;  // where the next read starts, if known
};

}  // namespace

std::unique_ptr<stats::Spool> TemporaryFileSpools::Open() {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return nullptr;
  return std::make_unique<TemporaryFile>(f);
}

}  // namespace kelbo::io
