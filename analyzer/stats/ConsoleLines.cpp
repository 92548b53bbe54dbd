#include "ConsoleLines.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelbo::stats {
namespace {

// A record: the time, the kind, the text's length, the text.
struct Head {
  double time;
  std::uint32_t kind;
  std::uint32_t length;
};

// Lines gather into pieces of about this size before they go to the file: a write and a seek
// per piece rather than per line, and never more than a piece held in memory.
constexpr std::size_t kPieceBytes = 64 * 1024;
// What the lines are read back through.
constexpr std::size_t kReadBytes = 16 * 1024;

// Decodes the whole records at the front of `bytes` from `at` on, at most `most` of them,
// calling `f` with each; returns where the first one not decoded starts.
std::size_t DecodeRecords(std::string_view bytes, std::size_t at, std::size_t& most,
                          ConsoleLine& line, const std::function<void(const ConsoleLine&)>& f) {
  while (most > 0 && at + sizeof(Head) <= bytes.size()) {
    Head head{};
    std::memcpy(&head, bytes.data() + at, sizeof head);
    if (at + sizeof head + head.length > bytes.size()) break;
    at += sizeof head;
    line.time = head.time;
    line.kind = static_cast<ConsoleLine::Kind>(head.kind);
    line.text.assign(bytes.data() + at, head.length);
    at += head.length;
    --most;
    f(line);
  }
  return at;
}

}  // namespace

void ConsoleLines::push_back(const ConsoleLine& line) {
  ++counts_[static_cast<int>(line.kind)];
  const Head head{line.time, static_cast<std::uint32_t>(line.kind),
                  static_cast<std::uint32_t>(line.text.size())};
  // The piece goes out before a line would overflow it, so it never grows past its size.
  if (!noFile_ && !piece_.empty() && piece_.size() + sizeof head + line.text.size() > kPieceBytes) {
    WritePiece();
  }
  if (noFile_) {
    memory_.push_back(line);
    return;
  }
  if (piece_.capacity() < kPieceBytes) piece_.reserve(kPieceBytes);
  const std::size_t at = piece_.size();
  piece_.resize(at + sizeof head);
  std::memcpy(piece_.data() + at, &head, sizeof head);
  piece_ += line.text;
  ++inPiece_;
}

void ConsoleLines::WritePiece() {
  // Another copy shares the file: this one takes its lines so far into a file of its own.
  if (file_ && file_.use_count() > 1 && !OwnFile()) {
    MoveToMemory();
    return;
  }
  if (!file_) {
    std::FILE* f = std::tmpfile();
    if (f == nullptr) {
      MoveToMemory();
      return;
    }
    file_ = std::make_shared<File>(f);
  }
  std::FILE* f = file_->file;
  if (std::fseek(f, 0, SEEK_END) != 0 ||
      std::fwrite(piece_.data(), 1, piece_.size(), f) != piece_.size()) {
    MoveToMemory();
    return;
  }
  fileBytes_ += piece_.size();
  inFile_ += inPiece_;
  piece_.clear();
  inPiece_ = 0;
}

bool ConsoleLines::OwnFile() {
  std::FILE* from = file_->file;
  std::FILE* to = std::tmpfile();
  if (to == nullptr) return false;
  auto own = std::make_shared<File>(to);
  if (std::fflush(from) != 0 || std::fseek(from, 0, SEEK_SET) != 0) return false;
  Text buffer(kPieceBytes, '\0');
  for (std::size_t left = fileBytes_; left > 0;) {
    const std::size_t n = left < buffer.size() ? left : buffer.size();
    if (std::fread(buffer.data(), 1, n, from) != n || std::fwrite(buffer.data(), 1, n, to) != n) {
      return false;
    }
    left -= n;
  }
  file_ = std::move(own);
  return true;
}

// No file could be made or written (a full disk): every line so far comes back, and the rest
// stay here.
void ConsoleLines::MoveToMemory() {
  std::vector<ConsoleLine> lines;
  ForEach([&lines](const ConsoleLine& l) { lines.push_back(l); });
  noFile_ = true;
  file_.reset();
  inFile_ = 0;
  fileBytes_ = 0;
  piece_.clear();
  piece_.shrink_to_fit();
  inPiece_ = 0;
  memory_ = std::move(lines);
}

void ConsoleLines::ForEach(const std::function<void(const ConsoleLine&)>& f) const {
  ConsoleLine line;
  if (file_ && inFile_ > 0) {
    // Read back through a small window; a record cut at its end moves to the front and the
    // rest follows. Only a record longer than the window makes it grow.
    // Other readers may share the file: each window is read from where this reader left off,
    // holding the file only for that, and decoded once it is let go.
    File& file = *file_;
    std::fpos_t at;
    bool readable = false;
    {
      const std::lock_guard<std::mutex> lock(file.guard);
      readable = std::fseek(file.file, 0, SEEK_SET) == 0 && std::fgetpos(file.file, &at) == 0;
    }
    std::size_t left = inFile_;
    Text bytes(kReadBytes, '\0');
    std::size_t have = 0;
    while (readable && left > 0) {
      if (have == bytes.size()) bytes.resize(2 * bytes.size());
      std::size_t got = 0;
      {
        const std::lock_guard<std::mutex> lock(file.guard);
        readable = std::fsetpos(file.file, &at) == 0;
        if (readable) {
          got = std::fread(bytes.data() + have, 1, bytes.size() - have, file.file);
          readable = std::fgetpos(file.file, &at) == 0;
        }
      }
      have += got;
      const std::size_t used = DecodeRecords({bytes.data(), have}, 0, left, line, f);
      std::memmove(bytes.data(), bytes.data() + used, have - used);
      have -= used;
      if (got == 0) break;
    }
  }
  std::size_t all = inPiece_;
  DecodeRecords(piece_, 0, all, line, f);
  for (const ConsoleLine& l : memory_) f(l);
}

}  // namespace kelbo::stats
