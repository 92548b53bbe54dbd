#pragma once

// Runs of entity updates measured ahead of the parser, several at once. A run's length is a
// chain of loads each waiting for the last; the chains of independent blocks, interleaved,
// keep the processor busy where one alone leaves it waiting. Internal to the demo stage.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelbo::demo {

class RunLookAhead final {
 public:
  // Whether the parser has passed every block looked at so far.
  bool Due(std::uint64_t offset) const { return offset >= end_; }

  // A new look at the blocks from here on: the runs measured before are dropped.
  void Begin() {
    runs_.clear();
    next_ = 0;
  }
  // A run of updates from `at` (at file offset `start`) up to at most `end`, in file order.
  void Add(std::uint64_t start, const unsigned char* at, const unsigned char* end) {
    runs_.push_back({start, at, end, 0});
  }
  // The blocks before the file offset `end` were looked at.
  void LookedUpTo(std::uint64_t end) { end_ = end; }
  // Sizes change (a new level): nothing measured so far holds.
  void Forget() {
    runs_.clear();
    next_ = 0;
    end_ = 0;
  }

  // Measures every run added since Begin in four lanes: each lane steps through a run of its
  // own and takes the next run when its own ends. `size(p)` is the bytes of the update at p;
  // a run ends at its end or at the first byte that is no update or does not fit.
  template <class Size>
  void Measure(Size&& size) {
    // Each lane's position and end in locals, so that they stay in registers; a lane whose
    // runs are all taken idles at an empty run of its own.
    constexpr std::size_t kIdle = ~std::size_t{0};
    static constexpr unsigned char kNone[4] = {};
    std::size_t next = 0;
    std::size_t busy = 0;
    const auto take = [&](const unsigned char*& p, const unsigned char*& end, std::size_t& run) {
      if (next == runs_.size()) {
        p = end = kNone;
        run = kIdle;
        return;
      }
      p = runs_[next].at;
      end = runs_[next].end;
      run = next++;
      ++busy;
    };
    // One step of a lane: on through its run, or, where the run ends, its length noted and
    // the next run taken.
    const auto step = [&](const unsigned char*& p, const unsigned char*& end, std::size_t& run) {
      const std::size_t n = size(p);
      const auto left = static_cast<std::size_t>(end - p);
      if (left > 0 && (p[0] & 0x80) != 0 && n <= left) [[likely]] {
        p += n;
        return;
      }
      if (run == kIdle) return;
      runs_[run].length = static_cast<std::size_t>(p - runs_[run].at);
      --busy;
      take(p, end, run);
    };
    const unsigned char *p0, *p1, *p2, *p3, *e0, *e1, *e2, *e3;
    std::size_t r0, r1, r2, r3;
    take(p0, e0, r0);
    take(p1, e1, r1);
    take(p2, e2, r2);
    take(p3, e3, r3);
    while (busy > 0) {
      step(p0, e0, r0);
      step(p1, e1, r1);
      step(p2, e2, r2);
      step(p3, e3, r3);
    }
  }

  // The length of the run measured that starts at `offset`, if there is one. Offsets asked
  // for only grow, so runs passed by are never looked at again.
  std::optional<std::size_t> Take(std::uint64_t offset) {
    while (next_ < runs_.size() && runs_[next_].start < offset) ++next_;
    if (next_ == runs_.size() || runs_[next_].start != offset) return std::nullopt;
    return runs_[next_++].length;
  }

 private:
  struct Run {
    std::uint64_t start;       // the file offset of its first update
    const unsigned char* at;   // the same in the input, while it is measured
    const unsigned char* end;  // its block's end
    std::size_t length;
  };
  std::vector<Run> runs_;  // in file order
  std::size_t next_ = 0;   // the first not yet taken
  std::uint64_t end_ = 0;  // the file offset up to which the blocks were looked at
};

}  // namespace kelbo::demo
