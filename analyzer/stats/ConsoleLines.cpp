#include "ConsoleLines.h"

#include <algorithm>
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
  // Another copy shares the spool: this one takes its lines so far into a spool of its own.
  if (file_ && file_.use_count() > 1 && !OwnFile()) {
    MoveToMemory();
    return;
  }
  if (!file_ && store_) file_ = store_->Open();
  if (!file_ || !file_->Append(piece_)) {
    MoveToMemory();
    return;
  }
  fileBytes_ += piece_.size();
  inFile_ += inPiece_;
  piece_.clear();
  inPiece_ = 0;
}

bool ConsoleLines::OwnFile() {
  std::shared_ptr<Spool> own = store_->Open();
  if (!own) return false;
  Text buffer(kPieceBytes, '\0');
  for (std::size_t at = 0; at < fileBytes_;) {
    const std::size_t n = std::min(fileBytes_ - at, buffer.size());
    if (file_->ReadAt(at, buffer.data(), n) != n || !own->Append({buffer.data(), n})) {
      return false;
    }
    at += n;
  }
  file_ = std::move(own);
  return true;
}

// No spool could be made or written (no store, a full disk): every line so far comes back, and the
// rest stay here.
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
    std::size_t left = inFile_;
    std::uint64_t at = 0;
    Text bytes(kReadBytes, '\0');
    std::size_t have = 0;
    while (left > 0) {
      if (have == bytes.size()) bytes.resize(2 * bytes.size());
      const std::size_t got = file_->ReadAt(at, bytes.data() + have, bytes.size() - have);
      at += got;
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
