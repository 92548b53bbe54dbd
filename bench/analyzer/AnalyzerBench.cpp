// The analyzer's speed and memory on a large demo, each as a ratio against a baseline measured
// in the same run:
//   - the full analysis (every output the command line can ask for) of a demo of at least
//     50 MB, made by chaining the blocks of the real Quake 1 demos, against a plain read of
//     the same file; also its throughput;
//   - the peak memory of that full analysis, each in a fresh process, against the same for a
//     chained demo of at least 5 MB;
//   - the reading of a demo that holds 160,000 distinct player names;
//   - the same throughput and memory for a server's QuakeWorld recording of at least 50 MB,
//     made by chaining the frames of the real league duel.
// Runs alternate and the fastest of each is taken, so a busy machine slows both alike.
//
//   analyzer_bench [megabytes] [rounds]
//   analyzer_bench --peak DEMO CONFIG   (the memory measurement's own run)

#include "analyzer/app/Analyzer.h"
#include "analyzer/demo/DemoReader.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

// Every real Quake 1 demo that frames whole (the cut-off one would end the chain).
const char* const kSources[] = {"nq15-sp-e1m3.dem", "nq999-sp.dem", "nq15-dm-9players-dm6.dem",
                                "nq15-dm-12players-dm6.dem"};

// The real server recording whose frames make the large one.
const char* const kServerSource = "qw28-mvd-duel-aerowalk.mvd";

Bytes Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Chains the sources' blocks until the file holds at least `least` bytes: the first demo's
// CD track line, then every demo's blocks without theirs. Each demo brings its own server
// info, so the chain is a demo with many map changes. Returns the levels written.
int WriteChained(const fs::path& path, const std::vector<Bytes>& sources, std::uintmax_t least) {
  std::ofstream out(path, std::ios::binary);
  std::uintmax_t written = 0;
  int levels = 0;
  for (bool first = true; written < least; first = false) {
    for (const Bytes& demo : sources) {
      const auto blocks = std::find(demo.begin(), demo.end(), '\n') + 1;
      const auto from = first && levels == 0 ? demo.begin() : blocks;
      out.write(reinterpret_cast<const char*>(&*from), demo.end() - from);
      written += static_cast<std::uintmax_t>(demo.end() - from);
      ++levels;
      if (written >= least) break;
    }
  }
  return levels;
}

// Chains copies of a server's recording until the file holds at least `least` bytes: each
// copy without its closing frame (its server data makes it a level of its own), the closing
// frame once at the end. Returns the copies written.
int WriteChainedServer(const fs::path& path, const Bytes& duel, std::uintmax_t least) {
  std::size_t at = 0, last = 0;
  while (at + 2 <= duel.size()) {
    last = at;
    const int type = duel[at + 1] & 7;
    const std::size_t mask = type == 3 ? 4 : 0;
    if (type == 2) {
      at += 2 + 8;
      continue;
    }
    std::uint32_t n = 0;
    std::memcpy(&n, &duel[at + 2 + mask], sizeof n);  // little-endian, as the bench's hosts
    at += 2 + mask + 4 + n;
  }
  std::ofstream out(path, std::ios::binary);
  std::uintmax_t written = 0;
  int copies = 0;
  while (written < least) {
    out.write(reinterpret_cast<const char*>(duel.data()), static_cast<std::streamsize>(last));
    written += last;
    ++copies;
  }
  out.write(reinterpret_cast<const char*>(duel.data() + last),
            static_cast<std::streamsize>(duel.size() - last));
  return copies;
}

// A demo in which a server cycles through many distinct player names: one level, then blocks
// of name updates, about ten bytes each.
void WriteManyNames(const fs::path& path, int names) {
  std::vector<unsigned char> d = {'-', '1', '\n'};
  const auto block = [&d](const std::vector<unsigned char>& messages) {
    const auto n = static_cast<std::uint32_t>(messages.size());
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<unsigned char>(n >> (8 * i)));
    d.insert(d.end(), 12, 0);  // view angles
    d.insert(d.end(), messages.begin(), messages.end());
  };
  const char info[] = "\x0b\x0f\0\0\0\x10\x01level\0maps/dm6.bsp\0\0\0";
  block(std::vector<unsigned char>(info, info + sizeof info - 1));
  std::vector<unsigned char> messages;
  for (int i = 0; i < names; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%06d", i);
    messages.push_back(13);  // updatename
    messages.push_back(static_cast<unsigned char>(i % 16));
    messages.insert(messages.end(), name, name + std::strlen(name) + 1);
    if (messages.size() > 7000) {
      block(messages);
      messages.clear();
    }
  }
  block(messages);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The baseline: every byte of the file read once, in the pieces the reader also uses.
double PlainRead(const fs::path& path, unsigned long long& checksum) {
  const Clock::time_point start = Clock::now();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  std::vector<unsigned char> buffer(256 * 1024);
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
    for (std::size_t i = 0; i < got; i += 64) checksum += buffer[i];
  }
  std::fclose(f);
  return Seconds(start);
}

kelbo::Text CommandLine(const fs::path& demo, const fs::path& config) {
  // Every output: the result page, all three logs, both graphs.
  return kelbo::Text(KELBO_ANALYZER_EXE) + " " + demo.string() + " /h /c:" + config.string() +
         " /lich /gkt+";
}

double FullAnalysis(const fs::path& demo, const fs::path& config) {
  std::ostringstream out, err;
  const Clock::time_point start = Clock::now();
  const int status = kelbo::app::RunAnalyzer(CommandLine(demo, config), out, err);
  const double s = Seconds(start);
  if (status != 0) {
    std::fprintf(stderr, "analysis failed (%d): %s\n", status, err.str().c_str());
    std::exit(1);
  }
  return s;
}

double ReaderOnly(const fs::path& demo) {
  const Clock::time_point start = Clock::now();
  (void)kelbo::ReadDemoFile(demo.string());
  return Seconds(start);
}

// This process's own peak resident memory in KiB, as the kernel counts it for its address
// space (which starts afresh at exec).
long OwnPeakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Peak resident memory in KiB of the full analysis of the demo in a process of its own: this
// program started again to analyse just that. A child's rusage would not do: Linux carries the
// parent's peak over into a spawned child's.
long PeakMemory(const fs::path& demo, const fs::path& config) {
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> args = {self, "--peak", demo.string(), config.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string answer;
  char buffer[64];
  for (ssize_t n; started == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  close(pipeEnds[0]);
  if (started != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) == -1) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::atol(answer.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak") {
    FullAnalysis(argv[2], argv[3]);
    std::printf("%ld\n", OwnPeakMemory());
    return 0;
  }
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 50;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (megabytes <= 0 || rounds < 1) return 2;
  // The analyzer run by hand joins its arguments; a line meant for another run must not leak in.
  unsetenv("KELBO_COMMAND_LINE");

  std::vector<Bytes> sources;
  for (const char* name : kSources) {
    Bytes demo = Slurp(fs::path(KELBO_DEMO_DIR) / name);
    if (demo.empty()) {
      std::printf("analyzer_bench: no real demo %s in %s; nothing measured\n", name,
                  KELBO_DEMO_DIR);
      return 0;
    }
    sources.push_back(std::move(demo));
  }

  char pattern[] = "/tmp/kelbo-bench-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr) return 1;
  const fs::path folder = dir;
  // The analysis is measured, not the desktop: with no opener on the path the result page is
  // not shown in a browser at every round (and no opener runs beside the measurement). The
  // runs for the peak memory inherit this.
  fs::create_directory(folder / "no-opener");
  setenv("PATH", (folder / "no-opener").c_str(), 1);
  const fs::path big = folder / "large.dem";
  const fs::path small = folder / "small.dem";
  const fs::path config = folder / "bench.cfg";
  std::ofstream(config) << "title = Benchmark\njson = yes\n";
  const auto least = static_cast<std::uintmax_t>(megabytes * 1e6);
  const int levels = WriteChained(big, sources, least);
  WriteChained(small, sources, least / 10);
  const double mb = static_cast<double>(fs::file_size(big)) / 1e6;

  unsigned long long checksum = 0;
  double plain = 1e9, full = 1e9, reader = 1e9;
  for (int i = 0; i < rounds; ++i) {
    plain = std::min(plain, PlainRead(big, checksum));
    full = std::min(full, FullAnalysis(big, config));
    reader = std::min(reader, ReaderOnly(big));
  }
  const fs::path names = folder / "names.dem";
  constexpr int kNames = 160000;
  WriteManyNames(names, kNames);
  double namesPlain = 1e9, namesRead = 1e9;
  std::size_t namesKept = 0;
  for (int i = 0; i < rounds; ++i) {
    namesPlain = std::min(namesPlain, PlainRead(names, checksum));
    const Clock::time_point start = Clock::now();
    namesKept = kelbo::ReadDemoFile(names.string()).playerNames.size();
    namesRead = std::min(namesRead, Seconds(start));
  }
  const long bigMemory = PeakMemory(big, config);
  const long smallMemory = PeakMemory(small, config);

  // The server's recording, measured the same way.
  const Bytes duel = Slurp(fs::path(KELBO_DEMO_DIR) / kServerSource);
  const fs::path bigServer = folder / "large.mvd";
  const fs::path smallServer = folder / "small.mvd";
  int copies = 0;
  double serverMb = 0, serverPlain = 1e9, serverFull = 1e9, serverReader = 1e9;
  long serverBigMemory = -1, serverSmallMemory = -1;
  if (!duel.empty()) {
    copies = WriteChainedServer(bigServer, duel, least);
    WriteChainedServer(smallServer, duel, least / 10);
    serverMb = static_cast<double>(fs::file_size(bigServer)) / 1e6;
    for (int i = 0; i < rounds; ++i) {
      serverPlain = std::min(serverPlain, PlainRead(bigServer, checksum));
      serverFull = std::min(serverFull, FullAnalysis(bigServer, config));
      serverReader = std::min(serverReader, ReaderOnly(bigServer));
    }
    serverBigMemory = PeakMemory(bigServer, config);
    serverSmallMemory = PeakMemory(smallServer, config);
  }

  std::printf("analyzer_bench: %.1f MB demo (%d Quake 1 levels chained), best of %d runs\n", mb,
              levels, rounds);
  std::printf("  plain read       %8.4f s  %7.0f MB/s\n", plain, mb / plain);
  std::printf("  demo stage only  %8.4f s  %7.0f MB/s  %5.2fx the plain read\n", reader,
              mb / reader, reader / plain);
  std::printf(
      "  full analysis    %8.4f s  %7.0f MB/s  %5.2fx the plain read "
      "(targets: <= 3x, >= 200 MB/s)\n",
      full, mb / full, full / plain);
  std::printf(
      "  peak memory      %ld KiB for %.0f MB, %ld KiB for %.0f MB: ratio %.2f "
      "(target <= 1.1)\n",
      bigMemory, mb, smallMemory, static_cast<double>(fs::file_size(small)) / 1e6,
      static_cast<double>(bigMemory) / static_cast<double>(smallMemory));
  std::printf(
      "  many names       %8.4f s  for %zu distinct names in %.1f MB, %.1fx the plain "
      "read\n",
      namesRead, namesKept, static_cast<double>(fs::file_size(names)) / 1e6,
      namesRead / namesPlain);
  if (duel.empty()) {
    std::printf("  no real server recording %s: the server's figures are not measured\n",
                kServerSource);
  } else {
    std::printf(
        "analyzer_bench: %.1f MB server recording (%d copies of the duel chained), best of %d "
        "runs\n",
        serverMb, copies, rounds);
    std::printf("                   %-22s %-22s\n", "Quake 1", "QuakeWorld server");
    std::printf(
        "  demo stage only  %7.0f MB/s  %5.2fx     %7.0f MB/s  %5.2fx   (server: >= 1000 "
        "MB/s)\n",
        mb / reader, reader / plain, serverMb / serverReader, serverReader / serverPlain);
    std::printf("  full analysis    %7.0f MB/s  %5.2fx     %7.0f MB/s  %5.2fx\n", mb / full,
                full / plain, serverMb / serverFull, serverFull / serverPlain);
    std::printf(
        "  peak memory      ratio %.2f            ratio %.2f (%ld KiB for %.0f MB, %ld KiB for "
        "%.0f MB; target <= 1.1)\n",
        static_cast<double>(bigMemory) / static_cast<double>(smallMemory),
        static_cast<double>(serverBigMemory) / static_cast<double>(serverSmallMemory),
        serverBigMemory, serverMb, serverSmallMemory,
        static_cast<double>(fs::file_size(smallServer)) / 1e6);
  }
  std::printf("  (checksum %llu)\n", checksum);
  fs::remove_all(folder);
  return 0;
}
