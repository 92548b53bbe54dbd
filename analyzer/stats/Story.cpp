/*
 * Sums up each player's kills and deaths as they come, so that no list of events has to be kept.
 * StoryCounter turns an event into a one-event KillRun and appends it to the player's summary with
 * KillRun::Then, which joins longer stretches the same way. Events must come in time order, since
 * Then looks only at the two ends that meet.
 */
#include "Story.h"

#include <algorithm>

namespace kelbo::stats {

namespace {

// The row is ascending by victim with one entry each, which RaiseLastKill keeps up. The result may
// be the end or a higher victim, so callers compare before using it.
std::vector<PlayerStory::LastKill>::const_iterator LastKillAt(
    const std::vector<PlayerStory::LastKill>& row, int victim) {
  return std::lower_bound(row.begin(), row.end(), victim,
                          [](const PlayerStory::LastKill& k, int v) { return k.victim < v; });
}

}  // namespace

std::uint32_t PlayerStory::LastKillOf(int victim) const {
  const auto at = LastKillAt(lastKillOf, victim);
  return at != lastKillOf.end() && at->victim == victim ? at->order : 0;
}

void PlayerStory::RaiseLastKill(int victim, std::uint32_t order) {
  const auto at = lastKillOf.begin() + (LastKillAt(lastKillOf, victim) - lastKillOf.begin());
  if (at != lastKillOf.end() && at->victim == victim) {
    at->order = std::max(at->order, order);
  } else {
    lastKillOf.insert(at, LastKill{victim, order});
  }
}

KillRun KillRun::Kill(double time) {
  KillRun k;
  k.head = k.tail = k.longestStreak = 1;
  k.kills = k.headRun = k.tailRun = 1;
  k.oneRun = true;
  k.firstKill = k.lastKill = time;
  return k;
}

KillRun KillRun::Death() {
  KillRun d;
  d.died = true;
  return d;
}

void KillRun::Then(const KillRun& later, double offset) {
  // Kept because `died` is overwritten before the runs need its old value.
  const bool diedHere = died;
  // Streaks: the last one here goes on with the first one there.
  longestStreak = std::max({longestStreak, later.longestStreak, tail + later.head});
  // Two kills, a death and a kill give head 2, tail 1 and longestStreak 2.
  if (!died) head += later.head;
  tail = later.died ? later.tail : tail + later.tail;
  died = died || later.died;

  // Runs: the last one here goes on with the first one there when nothing parts them.
  if (later.kills == 0) {
    deathAfterLastKill = deathAfterLastKill || later.died;
    return;
  }
  const double first = later.firstKill + offset;
  if (kills == 0) {
    kills = later.kills;
    runs = later.runs;
    bestRun = later.bestRun;
    headRun = later.headRun;
    tailRun = later.tailRun;
    oneRun = later.oneRun;
    firstKill = first;
    deathBeforeFirstKill = diedHere || later.deathBeforeFirstKill;
  } else if (!deathAfterLastKill && !later.deathBeforeFirstKill &&
             first - lastKill <= kMultiKillSeconds + kMultiKillSlack) {
    const int merged = tailRun + later.headRun;
    // The join makes one run, and a side that already was a run of two or more is taken off.
    // Single kills at 10 and 13 give 0 + 0 + 1 = 1; two runs of 2 give 1 + 1 + 1 - 1 - 1 = 1.
    runs += later.runs + 1 - (tailRun >= 2 ? 1 : 0) - (later.headRun >= 2 ? 1 : 0);
    bestRun = std::max({bestRun, later.bestRun, merged});
    if (oneRun) headRun = merged;
    tailRun = later.oneRun ? merged : later.tailRun;
    oneRun = oneRun && later.oneRun;
    kills += later.kills;
  } else {
    runs += later.runs;
    bestRun = std::max(bestRun, later.bestRun);
    tailRun = later.tailRun;
    oneRun = false;
    kills += later.kills;
  }
  lastKill = later.lastKill + offset;
  deathAfterLastKill = later.deathAfterLastKill;
}

KillRun& StoryCounter::RunOf(int player) {
  if (static_cast<std::size_t>(player) >= runs_.size()) {
    runs_.resize(static_cast<std::size_t>(player) + 1);
  }
  return runs_[static_cast<std::size_t>(player)];
}

void StoryCounter::Kill(int killer, int victim, double time) {
  if (killer < 0) return;
  // Counting up first makes the order numbers start at 1, which leaves 0 to mean none.
  ++counted_;
  if (!first_) first_ = First{killer, victim, time};
  RunOf(killer).Then(KillRun::Kill(time));
  if (victim >= 0) {
    RunOf(victim).Then(KillRun::Death());
    lastKills_[(static_cast<std::uint64_t>(killer) << 32) | static_cast<std::uint32_t>(victim)] =
        counted_;
  }
}

void StoryCounter::Death(int victim) {
  if (victim >= 0) RunOf(victim).Then(KillRun::Death());
}

}  // namespace kelbo::stats
