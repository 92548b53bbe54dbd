#include "ConsoleLines.h"

#include <cstdint>
#include <cstring>

namespace kelbo::stats {
namespace {

// A record: the time, the kind, the text's length, the text.
struct Head {
  double time;
  std::uint32_t kind;
  std::uint32_t length;
};

}  // namespace

void ConsoleLines::push_back(const ConsoleLine& line) {
  ++counts_[static_cast<int>(line.kind)];
  // Another copy shares the file: this one takes the lines so far into its own.
  if (file_ && file_.use_count() > 1) {
    const auto shared = file_;
    const std::size_t lines = inFile_;
    std::vector<ConsoleLine> tail = std::move(memory_);
    file_.reset();
    inFile_ = 0;
    memory_.clear();
    ConsoleLines from;
    from.file_ = shared;
    from.inFile_ = lines;
    from.ForEach([this](const ConsoleLine& l) {
      if (!ToFile(l)) memory_.push_back(l);
    });
    for (ConsoleLine& l : tail) memory_.push_back(std::move(l));
  }
  if (!memory_.empty() || !ToFile(line)) memory_.push_back(line);
}

bool ConsoleLines::ToFile(const ConsoleLine& line) {
  if (noFile_ || !memory_.empty()) return false;
  if (!file_) {
    std::FILE* f = std::tmpfile();
    if (f == nullptr) {
      noFile_ = true;
      return false;
    }
    file_.reset(f, Closer{});
  }
  const Head head{line.time, static_cast<std::uint32_t>(line.kind),
                  static_cast<std::uint32_t>(line.text.size())};
  if (std::fseek(file_.get(), 0, SEEK_END) != 0 ||
      std::fwrite(&head, sizeof head, 1, file_.get()) != 1 ||
      std::fwrite(line.text.data(), 1, line.text.size(), file_.get()) != line.text.size()) {
    MoveToMemory();
    return false;
  }
  ++inFile_;
  return true;
}

// A write failed (a full disk): the lines written so far come back, and the rest stay here.
void ConsoleLines::MoveToMemory() {
  noFile_ = true;
  std::vector<ConsoleLine> lines;
  ForEach([&lines](const ConsoleLine& l) { lines.push_back(l); });
  file_.reset();
  inFile_ = 0;
  memory_ = std::move(lines);
}

void ConsoleLines::ForEach(const std::function<void(const ConsoleLine&)>& f) const {
  if (file_ && inFile_ > 0) {
    std::FILE* file = file_.get();
    std::fflush(file);
    std::fseek(file, 0, SEEK_SET);
    ConsoleLine line;
    for (std::size_t i = 0; i < inFile_; ++i) {
      Head head{};
      if (std::fread(&head, sizeof head, 1, file) != 1) break;
      line.time = head.time;
      line.kind = static_cast<ConsoleLine::Kind>(head.kind);
      line.text.resize(head.length);
      if (head.length > 0 && std::fread(line.text.data(), 1, head.length, file) != head.length) {
        break;
      }
      f(line);
    }
  }
  for (const ConsoleLine& line : memory_) f(line);
}

}  // namespace kelbo::stats
