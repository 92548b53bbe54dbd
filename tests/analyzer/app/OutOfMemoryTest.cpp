// A run that cannot get memory, at one allocation after another: it ends with its own status
// and message and leaves no file behind. A program of its own, as it replaces operator new.
#include "DemoBuilder.h"
#include "analyzer/app/Analyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include <unistd.h>

namespace {

// Counted down by every allocation; the one that takes it to 0 fails. 0: none fails.
std::atomic<long> g_countdown{0};
std::atomic<long> g_allocations{0};

}  // namespace

// The address sanitizer has an operator new of its own, which this one cannot stand beside.
#if defined(__SANITIZE_ADDRESS__)
#define KELBO_OWN_OPERATOR_NEW 0
#else
#define KELBO_OWN_OPERATOR_NEW 1
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_countdown.load(std::memory_order_relaxed) > 0 && g_countdown.fetch_sub(1) == 1) {
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace kelbo {
namespace {

namespace fs = std::filesystem;

TEST(OutOfMemory, EveryFailedAllocationEndsInItsStatusAndLeavesNoFile) {
  if (!KELBO_OWN_OPERATOR_NEW) GTEST_SKIP() << "no failing allocation under the address sanitizer";
  const fs::path folder = fs::temp_directory_path() / ("kelbo-oom-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path demo = folder / "x.dem";
  {
    const std::vector<unsigned char> bytes = testing::Quake1Demo();
    std::ofstream(demo, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  const Text line = "kelbo1.exe " + demo.string() + " /h /c: /li /gkt+";
  const auto run = [&line](long failAt, std::string& err) {
    std::ostringstream out, errors;
    g_countdown = failAt;
    const int status = app::RunAnalyzer(line, out, errors);
    g_countdown = 0;
    err = errors.str();
    return status;
  };
  const auto others = [&] {
    std::vector<Text> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      if (e.path() != demo) names.push_back(e.path().filename().string());
    }
    return names;
  };
  std::string err;
  const long before = g_allocations;
  ASSERT_EQ(run(0, err), app::kExitSuccess) << err;
  const long allocations = g_allocations - before;
  ASSERT_GT(allocations, 100);
  const std::size_t written = others().size();
  ASSERT_EQ(written, 4u);
  int failed = 0;
  for (long at = 1; at <= allocations; ++at) {
    for (const fs::path& f : fs::directory_iterator(folder)) {
      if (f != demo) fs::remove(f);
    }
    const int status = run(at, err);
    if (status == app::kExitSuccess) {
      EXPECT_EQ(others().size(), written) << "allocation " << at;
      continue;
    }
    ++failed;
    EXPECT_EQ(status, app::kExitOutOfMemory) << "allocation " << at << ": " << err;
    // Every file or none, and the message says which.
    if (err == app::kOutOfMemoryAfterWriting) {
      EXPECT_EQ(others().size(), written) << "allocation " << at;
    } else {
      EXPECT_EQ(err, app::kOutOfMemoryMessage) << "allocation " << at;
      EXPECT_EQ(others(), std::vector<Text>{}) << "allocation " << at;
    }
  }
  // Allocations a run can do without (a spool store, a thread, a reading of the line tried and
  // dropped) may fail unseen.
  EXPECT_GT(failed, 150);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kelbo
