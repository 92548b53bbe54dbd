#pragma once

#include "common/Text.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// The match's story: who drew first blood, streaks and multi-kills, rivals, the lead. Counted
// from the death messages as they come, in constant room per player; the rivals and the lead
// come from what the section keeps anyway (its kill chart and its frags-over-time lines).
namespace kelbo::stats {

// Kills two apart by at most this many seconds are one multi-kill run; the slack takes in the
// rounding of the demo's clock (float seconds).
inline constexpr double kMultiKillSeconds = 3.0;
inline constexpr double kMultiKillSlack = 1e-3;

// A player's kills and deaths in order, summed up so that two stretches of play join into one
// (a level, then the next): streaks and runs go on across the join unless a death parts them.
struct KillRun {
  // Kills of others in a row without dying.
  bool died = false;
  int head = 0;  // kills before the first death (every kill without one)
  int tail = 0;  // kills since the last death
  int longestStreak = 0;
  // Runs of kills each within kMultiKillSeconds of the one before, with no death between.
  int kills = 0;
  int runs = 0;         // runs of 2 kills or more
  int bestRun = 0;      // the longest of them, 0 without one
  int headRun = 0;      // kills in the first run
  int tailRun = 0;      // kills in the last run
  bool oneRun = false;  // every kill is in one run
  double firstKill = 0, lastKill = 0;
  bool deathBeforeFirstKill = false, deathAfterLastKill = false;

  static KillRun Kill(double time);
  static KillRun Death();
  // This stretch followed by `later`, whose times are `offset` seconds behind this one's clock.
  void Then(const KillRun& later, double offset = 0);
};

struct PlayerStory {
  KillRun run;
  double secondsLeading = 0;            // on the lead alone
  std::optional<Text> nemesis;          // who killed them most
  std::optional<Text> favouriteVictim;  // whom they killed most
  // Beside the kill chart's counts: for each victim met, the order number of the last kill of
  // them, by victim index (only the pairs that met, like the kill chart). Two rivals level on
  // kills are told apart by who got there first, which is who made their last kill first; the
  // order numbers of a series run on across its sections.
  struct LastKill {
    int victim = 0;
    std::uint32_t order = 0;
  };
  std::vector<LastKill> lastKillOf;

  // The order number of the last kill of `victim`, 0 for none.
  std::uint32_t LastKillOf(int victim) const;
  // Makes the last kill of `victim` at least `order`.
  void RaiseLastKill(int victim, std::uint32_t order);
};

struct FirstBlood {
  Text killer;
  std::optional<Text> victim;  // none where the line named no one (a player who had just left)
  double time = 0;             // seconds since the section's start
};

// A stretch of time with one player alone on the lead.
struct LeadSpan {
  double from = 0, to = 0;
  Text leader;
};

struct SectionStory {
  std::optional<FirstBlood> firstBlood;
  std::uint32_t killsCounted = 0;  // the order number of the section's last kill
  int leadChanges = 0;
  std::vector<LeadSpan> lead;  // in time order
};

// Follows a section's kills and deaths as the counter reads them; players are the section's
// indexes. Memory: a summary per player and an order number per pair of players that met.
class StoryCounter final {
 public:
  void Kill(int killer, int victim, double time);  // victim -1: a line that names none
  void Death(int victim);                          // by anyone's hand, own or the world's

  const std::vector<KillRun>& Runs() const { return runs_; }
  // The order number of the last kill of `victim` by `killer`, 0 for none.
  std::uint32_t Counted() const { return counted_; }
  struct First {
    int killer = -1, victim = -1;
    double time = 0;
  };
  const std::optional<First>& FirstKill() const { return first_; }
  // Every pair that met: killer << 32 | victim, and the order number of its last kill.
  const std::unordered_map<std::uint64_t, std::uint32_t>& LastKills() const { return lastKills_; }

 private:
  KillRun& RunOf(int player);

  std::vector<KillRun> runs_;
  std::unordered_map<std::uint64_t, std::uint32_t> lastKills_;  // by killer and victim
  std::optional<First> first_;
  std::uint32_t counted_ = 0;
};

}  // namespace kelbo::stats
