#pragma once

#include "analyzer/stats/SpoolStore.h"
#include "common/Text.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace kelbo::stats {

// One line of the demo's console, as the console logs show it.
struct ConsoleLine {
  enum class Kind { Plain, Chat, Obituary, Centre };
  double time = 0;  // seconds since the demo's first time stamp, run on across level changes
  Kind kind = Kind::Plain;
  Text text;  // raw bytes, alternate font bit kept, no trailing newline
};

// The demo's console lines. A long demo prints without end and the lines are only read again,
// in order, to write the console logs: they wait in a spool of the store handed in, so memory
// stays flat; they reach it a piece of many lines at a time. Without a store, or where no spool
// can be made or written, they stay in memory. A copy has the same lines and adds its own
// apart. The lines can be read in several threads at once, from this object and its copies
// alike, as long as none adds lines meanwhile.
class ConsoleLines final {
 public:
  ConsoleLines() = default;
  explicit ConsoleLines(std::shared_ptr<SpoolStore> store) : store_(std::move(store)) {}
  void push_back(const ConsoleLine& line);
  std::size_t size() const { return inFile_ + inPiece_ + memory_.size(); }
  bool empty() const { return size() == 0; }
  std::size_t Count(ConsoleLine::Kind kind) const { return counts_[static_cast<int>(kind)]; }
  // Calls `f` with every line, in order.
  void ForEach(const std::function<void(const ConsoleLine&)>& f) const;
  // No room kept for lines to come: a series keeps every demo's lines until its logs are
  // written, and a small demo's few lines should not hold a whole piece.
  void shrink_to_fit() {
    piece_.shrink_to_fit();
    memory_.shrink_to_fit();
  }

 private:
  void WritePiece();
  bool OwnFile();
  void MoveToMemory();

  std::shared_ptr<SpoolStore> store_;
  std::shared_ptr<Spool> file_;      // shared by the copies
  std::size_t inFile_ = 0;           // lines in the spool, the first ones
  std::size_t fileBytes_ = 0;        // their records' bytes
  Text piece_;                       // the records of the lines after them, not yet written
  std::size_t inPiece_ = 0;          // lines in the piece
  std::vector<ConsoleLine> memory_;  // every line, once no spool can be used
  bool noFile_ = false;              // no spool could be made or written
  std::size_t counts_[4] = {0, 0, 0, 0};
};

}  // namespace kelbo::stats
