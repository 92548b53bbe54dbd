// How much StartAndWait adds to a bare posix_spawn + waitpid of a program that exits at once.
// The two alternate round by round so that drifts of a shared machine hit both alike; the
// result is the ratio of their medians (and of their totals), not a time.
//
//   process_bench [rounds] [program]

#include "platform/StartAndWait.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool BareSpawnAndWait(const char* program) {
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) == -1) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
  const kelbo::Text program = argc > 2 ? argv[2] : KELBO_EXIT_AT_ONCE;
  if (rounds < 1) return 2;

  std::vector<double> bare, ours;
  bare.reserve(rounds);
  ours.reserve(rounds);
  // A few unmeasured starts bring the program into the page cache for both.
  for (int i = 0; i < 20; ++i) {
    BareSpawnAndWait(program.c_str());
    (void)kelbo::StartAndWait(program, program);
  }
  for (int i = 0; i < rounds; ++i) {
    // Swap the order every round: whichever goes second would otherwise profit from the first.
    for (int turn = 0; turn < 2; ++turn) {
      const bool bareTurn = (turn == 0) == (i % 2 == 0);
      const auto start = Clock::now();
      const bool ok =
          bareTurn ? BareSpawnAndWait(program.c_str()) : kelbo::StartAndWait(program, program) == 0;
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      if (!ok) {
        std::fprintf(stderr, "%s did not run to a clean end\n", program.c_str());
        return 1;
      }
      (bareTurn ? bare : ours).push_back(us);
    }
  }

  const double medianRatio = Median(ours) / Median(bare);
  const double totalRatio = std::accumulate(ours.begin(), ours.end(), 0.0) /
                            std::accumulate(bare.begin(), bare.end(), 0.0);
  std::printf("rounds %d, program %s\n", rounds, program.c_str());
  std::printf("median us: bare %.1f, StartAndWait %.1f\n", Median(bare), Median(ours));
  std::printf("ratio StartAndWait / bare: median %.3f, total %.3f (target <= 1.05)\n", medianRatio,
              totalRatio);
  return 0;
}
