#pragma once

#include "analyzer/demo/DemoInfo.h"
#include "analyzer/stats/ByWeapon.h"
#include "analyzer/stats/ConsoleLines.h"
#include "analyzer/stats/Story.h"
#include "common/Text.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

// What the counting gives: plain data, read by the renderers and nothing else. Players are
// kept by their index in their section; names are the demo's raw bytes (the renderers decide
// how to show them).
namespace kelbo::stats {

enum class DeathKind { Kill, TeamKill, Suicide, WorldDeath };

// Weapon names as shown, for one game, e.g. "rocket launcher"; kUnknownWeapon for a mod's own
// kill text.
inline constexpr const char* kUnknownWeapon = "unknown weapon";

// A player's scoreboard value after a change, for the frags-over-time graph.
struct FragPoint {
  double time = 0;  // seconds since the section's first time stamp
  int frags = 0;    // frags counted so far: the scoreboard's where there is one
};

// What a server's recording alone tells of a player (see stats/OwnStats.h).
struct OwnStats {
  bool known = false;  // the demo sent the player's own stats
  struct {
    int quad = 0, pentagram = 0, ring = 0;
  } powerups;
  struct {
    int green = 0, yellow = 0, red = 0;
  } armours;
  int megaHealths = 0;
  int damageTaken = 0;  // what armour and health lost together
};

// One killer's kills of each victim met, by the victim's index in the section, in index order.
// Only the pairs that met are kept: a section of many players who never met costs nothing.
class VictimRow final {
 public:
  struct Entry {
    int victim = 0;
    int kills = 0;
    bool operator==(const Entry&) const = default;
  };
  VictimRow() = default;
  VictimRow(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) Add(e.victim, e.kills);
  }
  // The kills of `victim`, 0 for one never killed.
  int operator[](int victim) const {
    const auto at = Place(victim);
    return at != entries_.end() && at->victim == victim ? at->kills : 0;
  }
  void Add(int victim, int kills) {
    if (kills == 0) return;
    const auto at = Place(victim);
    if (at != entries_.end() && at->victim == victim) {
      at->kills += kills;
    } else {
      entries_.insert(at, Entry{victim, kills});
    }
  }
  // Each victim to `newIndex(victim)`, rising with it; those it gives -1 are left out.
  template <class NewIndex>
  void Renumber(NewIndex newIndex) {
    std::size_t kept = 0;
    for (const Entry& e : entries_) {
      const int to = newIndex(e.victim);
      if (to >= 0) entries_[kept++] = Entry{to, e.kills};
    }
    entries_.resize(kept);
  }
  const Entry* begin() const { return entries_.data(); }
  const Entry* end() const { return entries_.data() + entries_.size(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  void shrink_to_fit() { entries_.shrink_to_fit(); }
  bool operator==(const VictimRow&) const = default;

 private:
  std::vector<Entry>::iterator Place(int victim) {
    return std::lower_bound(entries_.begin(), entries_.end(), victim,
                            [](const Entry& e, int v) { return e.victim < v; });
  }
  std::vector<Entry>::const_iterator Place(int victim) const {
    return std::lower_bound(entries_.begin(), entries_.end(), victim,
                            [](const Entry& e, int v) { return e.victim < v; });
  }
  std::vector<Entry> entries_;
};

struct Player {
  Text name;                   // the demo's raw bytes, alternate font and all
  Text team;                   // empty when the section has no teams
  int shirt = -1, pants = -1;  // colours 0-13 (Quake 1 and QuakeWorld), -1 unknown
  bool spectator = false;
  std::optional<int> slot;        // scoreboard slot, none for a name that never held one
  std::optional<int> frags;       // the scoreboard's last value; none without a scoreboard
  std::optional<int> firstFrags;  // the scoreboard's first (baseline) value
  int kills = 0;                  // of other players; team kills not included
  int deaths = 0;                 // every death, suicides and world deaths included
  int suicides = 0;               // self-inflicted and world deaths
  int worldDeaths = 0;            // those of the suicides the world caused
  int teamKills = 0;
  int obituaryFrags = 0;  // what the death messages give (kills less what they cost), and
                          // the points capture the flag gives
  int captures = 0, flagPickups = 0, flagReturns = 0, carrierKills = 0;  // capture the flag
  OwnStats own;
  ByWeapon<int> killsByWeapon;   // kills of others, by weapon
  ByWeapon<int> deathsByWeapon;  // deaths by another's hand, by weapon
  VictimRow victims;             // kills of each player of the section met, by index
  ByWeapon<VictimRow> victimsByWeapon;
  double secondsInGame = 0;
  // Seconds since the section's first time stamp when the player first took a slot or, without
  // one, was first named; where their frags-over-time line starts.
  double joinTime = 0;
  std::vector<FragPoint> timeline;
  // Frags from obituaries minus the scoreboard's change; none when they agree or there is no
  // scoreboard.
  std::optional<int> fragDifference;
  PlayerStory story;  // streaks, multi-kills, rivals, time on the lead

  // Frags as shown: the scoreboard's, else those the obituaries give.
  int ShownFrags() const { return frags.value_or(obituaryFrags); }
  double Efficiency() const {
    return kills + deaths == 0 ? 0.0 : static_cast<double>(kills) / (kills + deaths);
  }
  bool IsNullPlayer() const { return ShownFrags() == 0 && kills == 0 && deaths == 0; }
};

struct Team {
  Text name;
  int colour = -1;           // Quake 1 pants colour, -1 where teams are named
  std::vector<int> members;  // indexes into the section's players
  int frags = 0, kills = 0, deaths = 0, teamKills = 0;
  int captures = 0, flagPickups = 0, flagReturns = 0, carrierKills = 0;
};

struct Section {
  Text map;    // "dm6"
  Text title;  // the level's title
  Text gameFolder;
  int maxClients = 0;
  bool deathmatch = false;
  bool teamplay = false;
  double startTime = 0;    // the demo's clock at the section's first time stamp
  double duration = 0;     // seconds from first to last time stamp of the section
  int holes = 0;           // stretches of more than a second with nothing recorded
  int unnamedVictims = 0;  // kills whose line names no victim (one who had just left)
  double holeSeconds = 0;  // their length together
  std::vector<Player> players;
  std::vector<Team> teams;
  std::vector<Text> weapons;   // every weapon that killed in the section, in a fixed order
  std::vector<Text> warnings;  // frags that disagree, names that could not be told apart, ...
  SectionStory story;          // first blood and the lead
};

struct Demo {
  Text file;  // the path as given
  DemoFormat format = DemoFormat::Quake1;
  Recording recording = Recording::Client;
  int protocol = 0;
  bool cutOff = false;  // the last block was incomplete: counted up to its last whole message
  Text cutOffReason;
  std::uint64_t size = 0;   // bytes
  std::int64_t blocks = 0;  // blocks (Quake 1, Quake 2) or frames (QuakeWorld) read
  std::vector<Section> sections;
  ConsoleLines console;
  std::vector<Text> warnings;  // each reads after "the demo FILE ": "is cut off (...)"
};

struct Match {
  std::vector<Demo> demos;     // the named demo first, then the rest of its series in order
  Section combined;            // every section of every demo, players joined by name
  std::vector<Text> warnings;  // demos of the series that could not be read, ...
  std::vector<Text> notes;     // demos beside the named one left out of its series
};

}  // namespace kelbo::stats
