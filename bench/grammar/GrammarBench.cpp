// How the command-line grammar grows with a line of many token shapes: "kelbo1.exe d" and N
// " /c:" pieces, each an alternative split, for N and 2N. A linear grammar doubles its time and
// its peak heap; the old one grew by about four and six times per doubling. Then lines of N and
// 10N blanks in the demo and of N and 10N program words, where a linear grammar takes ten
// times as long; before paths were bounded by what the system takes, both grew a hundredfold.
#include "analyzer/cli/CommandGrammar.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::size_t live = 0;
std::size_t peak = 0;

}  // namespace

// Every allocation counted, so the peak of what the grammar holds at once is measured exactly.
void* operator new(std::size_t size) {
  void* p = std::malloc(size + sizeof(std::max_align_t));
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  live += size;
  peak = std::max(peak, live);
  return static_cast<char*>(p) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - sizeof(std::max_align_t);
  live -= *static_cast<std::size_t*>(block);
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

struct Measure {
  double seconds;
  std::size_t peakBytes;
};

kelbo::Text Pieces(int n) {
  kelbo::Text line = "kelbo1.exe d";
  for (int i = 0; i < n; ++i) line += " /c:";
  return line;
}

kelbo::Text Blanks(int n) { return "kelbo1.exe " + kelbo::Text(n, ' ') + "d /c:"; }

kelbo::Text Words(int n) {
  kelbo::Text line;
  for (int i = 0; i < n; ++i) line += "kelbo1.exe ";
  return line + "d /c:";
}

Measure Run(const kelbo::Text& line) {
  const auto nothing = [](const kelbo::Text&) { return false; };
  std::vector<double> times;
  std::size_t peakBytes = 0;
  for (int round = 0; round < 5; ++round) {
    const std::size_t before = live;
    peak = live;
    const auto start = std::chrono::steady_clock::now();
    const kelbo::cli::AnalyzerRequest r =
        kelbo::cli::ParseAnalyzerCommandLine(line, nothing, nothing);
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peakBytes = peak - before;
    if (!r.demo.ends_with("d")) std::abort();
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], peakBytes};
}

}  // namespace

int main() {
  for (const int n : {1000, 2000, 4000}) {
    const Measure one = Run(Pieces(n));
    const Measure two = Run(Pieces(2 * n));
    std::printf(
        "%5d -> %5d pieces: median %.3f ms -> %.3f ms (ratio %.2f), peak heap %zu KB -> %zu KB "
        "(ratio %.2f; linear: 2)\n",
        n, 2 * n, one.seconds * 1e3, two.seconds * 1e3, two.seconds / one.seconds,
        one.peakBytes / 1024, two.peakBytes / 1024,
        static_cast<double>(two.peakBytes) / static_cast<double>(one.peakBytes));
  }
  struct Shape {
    const char* name;
    kelbo::Text (*line)(int);
    int n;
  };
  for (const Shape& shape : {Shape{"blanks", Blanks, 40000}, Shape{"words", Words, 8000}}) {
    const Measure one = Run(shape.line(shape.n));
    const Measure ten = Run(shape.line(10 * shape.n));
    std::printf(
        "%s, %d -> %d: median %.3f ms -> %.3f ms (ratio %.2f), peak heap %zu KB -> %zu KB "
        "(ratio %.2f; linear: 10)\n",
        shape.name, shape.n, 10 * shape.n, one.seconds * 1e3, ten.seconds * 1e3,
        ten.seconds / one.seconds, one.peakBytes / 1024, ten.peakBytes / 1024,
        static_cast<double>(ten.peakBytes) / static_cast<double>(one.peakBytes));
  }
}
