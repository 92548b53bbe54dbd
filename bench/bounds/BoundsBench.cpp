// How the analyzer grows on hostile demos, each at N and 10N: the time and the peak heap of a
// whole run (counting, then every output) in this process. Linear growth shows a time ratio
// near 10; memory bounded by what is shown shows a heap ratio near 1 where only the events grow.
//   - players: N distinct players through the slots of one level, each killing the one before;
//   - bots: N players no slot ever holds, each announced by a line, each killing the one before;
//   - levels: a level every block, two new players in each;
//   - maps: a level every block, each on a map of its own name;
//   - frags: one player's score changing every frame (the heap stays flat);
//   - stays: one player leaving and taking the slot again every frame (flat too);
//   - series: N small demos of a series, new players in each.
//
//   bounds_bench [N]
#include "analyzer/app/Analyzer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

}  // namespace

// Every allocation counted, on every thread, so the peak of what a run holds is measured.
void* operator new(std::size_t size) {
  void* p = std::malloc(size + sizeof(std::max_align_t));
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  const std::size_t now = live.fetch_add(size) + size;
  std::size_t was = peak.load();
  while (now > was && !peak.compare_exchange_weak(was, now)) {
  }
  return static_cast<char*>(p) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - sizeof(std::max_align_t);
  live.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

void I32(Bytes& b, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) b += static_cast<char>((u >> (8 * k)) & 0xFF);
}
void F32(Bytes& b, float f) {
  std::int32_t u;
  std::memcpy(&u, &f, sizeof u);
  I32(b, u);
}
void Str(Bytes& b, const std::string& s) {
  b += s;
  b += '\0';
}
Bytes Block(const Bytes& messages) {
  Bytes b;
  I32(b, static_cast<std::int32_t>(messages.size()));
  for (int k = 0; k < 3; ++k) F32(b, 0);
  return b + messages;
}
Bytes Level(const std::string& map) {
  Bytes b = "\x0b";
  I32(b, 15);
  b += "\x10\x01";
  Str(b, "T");
  Str(b, "maps/" + map + ".bsp");
  Str(b, "progs/player.mdl");
  return b + std::string(2, '\0');
}
Bytes Time(float t) {
  Bytes b = "\x07";
  F32(b, t);
  return b;
}
Bytes Name(int slot, const std::string& name) {
  Bytes b = "\x0d";
  b += static_cast<char>(slot);
  Str(b, name);
  return b;
}
Bytes Frags(int slot, int frags) {
  Bytes b = "\x0e";
  b += static_cast<char>(slot);
  b += static_cast<char>(frags & 0xFF);
  b += static_cast<char>((frags >> 8) & 0xFF);
  return b;
}
Bytes Print(const std::string& text) {
  Bytes b = "\x08";
  Str(b, text);
  return b;
}

void Write(const fs::path& path, const std::vector<Bytes>& blocks) {
  std::ofstream out(path, std::ios::binary);
  out << "-1\n";
  for (const Bytes& b : blocks) out << b;
  out << Block("\x02");
}

std::string Number(int i) { return std::to_string(i); }

// Each shape writes its demo (or demos) for n into `folder` and names the one to analyse.
using Shape = std::function<fs::path(const fs::path& folder, int n)>;

fs::path Players(const fs::path& folder, int n) {
  std::vector<Bytes> blocks{Block(Level("dm6") + Time(1))};
  for (int i = 0; i < n; ++i) {
    Bytes m = Time(1 + i * 0.01f) + Name(i % 16, "") + Name(i % 16, "P" + Number(i));
    if (i > 0) m += Print("P" + Number(i - 1) + " was nailed by P" + Number(i) + "\n");
    blocks.push_back(Block(m));
  }
  Write(folder / "players.dem", blocks);
  return folder / "players.dem";
}

// Bots some mods never give a slot: a line announces each, and each kills the one before.
fs::path Bots(const fs::path& folder, int n) {
  std::vector<Bytes> blocks{Block(Level("dm6") + Time(1))};
  for (int i = 0; i < n; ++i) {
    Bytes m = Time(1 + i * 0.01f) + Print("B" + Number(i) + " entered the game\n");
    if (i > 0) m += Print("B" + Number(i - 1) + " was nailed by B" + Number(i) + "\n");
    blocks.push_back(Block(m));
  }
  Write(folder / "bots.dem", blocks);
  return folder / "bots.dem";
}

fs::path Levels(const fs::path& folder, int n) {
  std::vector<Bytes> blocks;
  for (int i = 0; i < n; ++i) {
    const std::string a = "A" + Number(i), b = "B" + Number(i);
    blocks.push_back(Block(Level("dm6") + Time(1) + Name(0, a) + Name(1, b) + Time(2) +
                           Print(a + " was nailed by " + b + "\n")));
  }
  Write(folder / "levels.dem", blocks);
  return folder / "levels.dem";
}

fs::path Maps(const fs::path& folder, int n) {
  std::vector<Bytes> blocks;
  for (int i = 0; i < n; ++i) blocks.push_back(Block(Level("m" + Number(i)) + Time(1)));
  Write(folder / "maps.dem", blocks);
  return folder / "maps.dem";
}

fs::path FragChanges(const fs::path& folder, int n) {
  std::vector<Bytes> blocks{Block(Level("dm6") + Time(1) + Name(0, "Ranger") + Frags(0, 0))};
  for (int i = 0; i < n; i += 100) {
    Bytes m;
    for (int k = i; k < i + 100; ++k) m += Time(1 + k * 0.001f) + Frags(0, k % 7);
    blocks.push_back(Block(m));
  }
  Write(folder / "frags.dem", blocks);
  return folder / "frags.dem";
}

fs::path Stays(const fs::path& folder, int n) {
  std::vector<Bytes> blocks{Block(Level("dm6") + Time(1))};
  for (int i = 0; i < n; i += 100) {
    Bytes m = Time(1 + i * 0.001f);
    for (int k = i; k < i + 100; ++k) m += Name(0, "") + Name(0, "Ranger") + Frags(0, k % 5);
    blocks.push_back(Block(m));
  }
  Write(folder / "stays.dem", blocks);
  return folder / "stays.dem";
}

fs::path Series(const fs::path& folder, int n) {
  for (int i = 1; i <= n; ++i) {
    const std::string a = "A" + Number(i), b = "B" + Number(i);
    Write(folder / ("x" + Number(i) + ".dem"),
          {Block(Level("dm6") + Time(1) + Name(0, a) + Name(1, b) + Time(2) +
                 Print(a + " was nailed by " + b + "\n"))});
  }
  return folder / "x1.dem";
}

struct Measure {
  double seconds;
  std::size_t peakBytes;
};

Measure Run(const fs::path& demo, const std::string& tokens) {
  std::ostringstream out, err;
  peak = live.load();
  const std::size_t before = live.load();
  const auto start = std::chrono::steady_clock::now();
  const int status = kelbo::app::RunAnalyzer("kelbo1.exe " + demo.string() + tokens, out, err);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status != 0) std::fprintf(stderr, "status %d: %s\n", status, err.str().c_str());
  return {seconds, peak.load() - before};
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
  const fs::path work = fs::temp_directory_path() / ("kelbo-bounds-bench-" + Number(getpid()));
  const fs::path config = work / "config.txt";
  fs::create_directories(work);
  std::ofstream(config) << "json = yes\n";
  struct Case {
    const char* name;
    Shape shape;
    int scale;            // n times this
    bool series = false;  // read as a series: without /s
  };
  const Case cases[] = {{"players", Players, 5},     {"bots", Bots, 1},
                        {"levels", Levels, 5},       {"maps", Maps, 50},
                        {"frags", FragChanges, 500}, {"stays", Stays, 200},
                        {"series", Series, 1, true}};
  const struct {
    const char* what;
    std::string tokens;
  } runs[] = {{"counting", " /s /c:"},
              {"every output", " /h /s /w /c:" + config.string() + " /lich /gkt+"}};
  std::printf("each case at N and 10N (N = %d times its scale); ratios 10N / N\n", n);
  for (const Case& c : cases) {
    for (const auto& run : runs) {
      std::string tokens = run.tokens;
      if (c.series) tokens.erase(tokens.find(" /s"), 3);
      Measure m[2];
      for (int k = 0; k < 2; ++k) {
        const fs::path folder = work / (std::string(c.name) + Number(k));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path demo = c.shape(folder, n * c.scale * (k == 0 ? 1 : 10));
        m[k] = Run(demo, tokens);
        fs::remove_all(folder);
      }
      std::printf(
          "%-8s %-13s %8.3f s -> %8.3f s  time x%5.1f   peak heap %8.1f MB -> %8.1f MB  x%5.1f\n",
          c.name, run.what, m[0].seconds, m[1].seconds, m[1].seconds / m[0].seconds,
          m[0].peakBytes / 1e6, m[1].peakBytes / 1e6,
          static_cast<double>(m[1].peakBytes) / static_cast<double>(m[0].peakBytes));
    }
  }
  fs::remove_all(work);
  return 0;
}
