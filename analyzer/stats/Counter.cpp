#include "Counter.h"

#include "Clock.h"
#include "Flags.h"
#include "Names.h"
#include "Obituary.h"
#include "Storyline.h"
#include "Teams.h"
#include "Timeline.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

namespace kelbo::stats {
namespace {

constexpr int kWarningsPerSection = 40;
// Servers send a frame every tenth of a second or so; a second without one is a hole.
constexpr double kHoleSeconds = 1.0;
// A section whose clock starts this close to the level's start was recorded from the start.
constexpr double kLevelStartSeconds = 2.0;

const char* const kQuake1Colours[] = {"white", "brown",       "light blue", "green",  "red",
                                      "olive", "orange",      "peach",      "purple", "magenta",
                                      "tan",   "light green", "yellow",     "blue"};

Text Plain(const Text& raw) { return ReadableName(raw); }

Text HoleNote(const Section& s) {
  if (s.holes == 0) return {};
  char buffer[160];
  std::snprintf(buffer, sizeof buffer,
                " (the recording has %d holes of more than a second, %.0f s in all, in which "
                "frags can be scored unseen)",
                s.holes, s.holeSeconds);
  return buffer;
}

// Quake 2's team is the skin half of "model/skin".
Text SkinOf(const Text& modelSkin) {
  const std::size_t slash = modelSkin.find('/');
  return slash == Text::npos ? modelSkin : modelSkin.substr(slash + 1);
}

// Every weapon of the game's texts in their order, so the tables read the same in every report.
std::vector<Text> WeaponOrder(DemoFormat game) {
  static const char* const kQuake1[] = {
      "axe",           "shotgun",          "super shotgun",   "nailgun",
      "super nailgun", "grenade launcher", "rocket launcher", "quad rocket",
      "lightning gun", "telefrag",         "squish"};
  static const char* const kQuake2[] = {
      "blaster",          "shotgun",         "super shotgun", "machinegun", "chaingun",
      "grenade launcher", "rocket launcher", "hyperblaster",  "railgun",    "BFG",
      "hand grenade",     "telefrag",        "grapple"};
  std::vector<Text> order;
  if (game == DemoFormat::Quake2) {
    order.assign(std::begin(kQuake2), std::end(kQuake2));
  } else {
    order.assign(std::begin(kQuake1), std::end(kQuake1));
  }
  order.emplace_back(kUnknownWeapon);
  return order;
}

// The weapons that killed in the section: those of the game's texts in their order, then the
// mods' own in the order of their names.
std::vector<Text> WeaponsInOrder(const std::vector<Player>& players, DemoFormat game) {
  std::set<Text> used;
  for (const Player& p : players) {
    for (const auto& [weapon, n] : p.killsByWeapon) used.insert(weapon);
  }
  std::vector<Text> weapons;
  for (const Text& w : WeaponOrder(game)) {
    if (used.erase(w)) weapons.push_back(w);
  }
  for (const Text& w : used) weapons.push_back(w);
  return weapons;
}

// A closed section stays until the reports are written, and a long demo has many: none keeps
// the room its lists grew into.
void Shrink(Section& s) {
  s.players.shrink_to_fit();
  for (Player& p : s.players) {
    p.timeline.shrink_to_fit();
    p.killsByWeapon.shrink_to_fit();
    p.deathsByWeapon.shrink_to_fit();
    p.victims.shrink_to_fit();
    p.victimsByWeapon.shrink_to_fit();
    for (auto [weapon, row] : p.victimsByWeapon) row.shrink_to_fit();
  }
  s.weapons.shrink_to_fit();
  s.warnings.shrink_to_fit();
}

// Capture the flag's points, as the mod's own scoreboard gives them.
constexpr int kCapturePoints = 15;      // to the capturer
constexpr int kTeamCapturePoints = 10;  // to each teammate in the game
constexpr int kReturnPoints = 1;
constexpr int kCarrierKillPoints = 1;  // beyond the kill's own

// `"teamplay" changed to "1"`: a Quake 1 server says so when the setting changes.
std::optional<int> PrintedTeamplay(const Text& text) {
  static constexpr std::string_view kHead = "\"teamplay\" changed to \"";
  const std::string_view t = text;
  if (!t.starts_with(kHead) || !t.ends_with('"')) return std::nullopt;
  const std::string_view value = t.substr(kHead.size(), t.size() - kHead.size() - 1);
  if (value.empty() || value.size() > 6) return std::nullopt;
  int n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// A scoreboard value and what the death messages had given the player when it came.
struct DemoCounter::Point {
  int value = 0;
  int obituaryFrags = 0;
  int obituaryEvents = 0;     // the player's counted death messages so far
  int sectionObituaries = 0;  // the section's
  std::uint64_t instant = 0;
  int nameFrags = 0;  // what the death messages had given the name, whoever holds it
};

// From a player taking a slot to leaving it: the scoreboard restarts with each.
struct DemoCounter::Stint {
  double since = 0;
  int obituaryFragsAtJoin = 0;
  int obituaryEventsAtJoin = 0;
  int sectionObituariesAtJoin = 0;
  int nameFragsAtJoin = 0;
  // Joined after the section's first time stamp, when the server sends everyone's frags: such
  // a player starts at 0, whatever their first value says.
  bool joinedLater = false;
  std::optional<Point> first, last, beforeReset;
  std::size_t timelineAtReset = 0;  // the player's timeline before the drop to 0
  bool open = true;
};

// What a player's scored stints give together, taken in their order.
struct DemoCounter::Scored {
  bool any = false;
  int firstFrags = 0;  // the first stint's first value
  int frags = 0;       // the last stint's last value
  int boardChange = 0, deathsChange = 0;
  std::optional<Point> earliest, latest;  // the earliest first and the latest last value

  void Add(const Point& first, const Point& last) {
    if (!any) firstFrags = first.value;
    any = true;
    frags = last.value;
    boardChange += last.value - first.value;
    deathsChange += last.obituaryFrags - first.obituaryFrags;
    if (!earliest || first.instant < earliest->instant) earliest = first;
    if (!latest || last.instant > latest->instant) latest = last;
  }
  void Add(const Scored& later) {
    if (!later.any) return;
    if (!any) firstFrags = later.firstFrags;
    any = true;
    frags = later.frags;
    boardChange += later.boardChange;
    deathsChange += later.deathsChange;
    if (!earliest || later.earliest->instant < earliest->instant) earliest = later.earliest;
    if (!latest || later.latest->instant > latest->instant) latest = later.latest;
  }
};

struct DemoCounter::Live {
  std::optional<int> slot;
  // The stints before these, taken together: a player who comes and goes all match long keeps
  // no list of every stint.
  Scored folded;
  std::vector<Stint> stints;
  int obituaryEvents = 0;
  // Points of the timeline the death messages gave while the slot had no scoreboard value yet:
  // the scoreboard's own values replace them once it gives one.
  std::size_t unscoredPoints = 0;
  std::map<int, int> victims;  // by player
  std::map<Text, std::map<int, int>> victimsByWeapon;
  OwnStatsReader own;
  // The times of the first and the last line that named the player while they held no slot.
  std::optional<double> firstLine;
  double lastLine = 0;
  bool announced = false;  // among `announced_`
};

// The scoreboard at 0 when the player took the slot.
DemoCounter::Point DemoCounter::ZeroAtJoin(const Stint& st) {
  return Point{0, st.obituaryFragsAtJoin, st.obituaryEventsAtJoin, st.sectionObituariesAtJoin,
               0, st.nameFragsAtJoin};
}

DemoCounter::DemoCounter(Text file, Options options)
    : file_(std::move(file)), options_(std::move(options)) {
  demo_.file = file_;
  demo_.console = ConsoleLines(options_.spools);
}

DemoCounter::~DemoCounter() = default;

void DemoCounter::Warn(Text message) {
  if (demo_.sections.empty()) StartSection();
  ++warnings_;
  std::vector<Text>& list = demo_.sections.back().warnings;
  if (warnings_ <= kWarningsPerSection) {
    list.push_back(std::move(message));
  } else if (warnings_ == kWarningsPerSection + 1) {
    list.emplace_back("further warnings of this section are left out");
  }
}

void DemoCounter::StartSection() {
  if (open_) CloseSection();
  demo_.sections.emplace_back();
  open_ = true;
  live_.clear();
  byName_.clear();
  slots_.clear();
  pending_.clear();
  announced_.clear();
  known_.Clear();
  spectators_.clear();
  ambiguousWarned_.clear();
  teamplay_ = -1;
  teamKillSeen_ = false;
  flagSeen_ = false;
  lastKill_.reset();
  sectionStart_.reset();
  sectionEnd_ = 0;
  obituaries_ = 0;
  warnings_ = 0;
  nameFrags_.clear();
  story_ = StoryCounter();
  leveled_ = false;
  lastTime_.reset();
}

void DemoCounter::OnLevelStart(const demo::LevelStart& start) {
  // What came before the first level start (a server's greeting) belongs to that level.
  if (!open_ || leveled_) StartSection();
  leveled_ = true;
  levelChanged_ = true;
  format_ = start.format;
  demo_.format = start.format;
  demo_.recording = start.recording;
  demo_.protocol = start.protocol;
  Section& s = demo_.sections.back();
  s.map = start.map;
  s.title = start.title;
  s.gameFolder = start.gameFolder;
  s.maxClients = start.maxClients;
  s.deathmatch = start.format == DemoFormat::Quake1 ? start.gameType == 1 : true;
  teamplay_ = start.teamplay;
}

// Teams as the demo tells them; Quake 1 also shows them by its team kill lines.
bool DemoCounter::TeamGame() const {
  return teamplay_ > 0 ||
         (format_ == DemoFormat::Quake2 && demo_.sections.back().gameFolder == "ctf");
}

void DemoCounter::OnLevelInfo(const demo::LevelInfo& info) {
  if (!open_) StartSection();
  Section& s = demo_.sections.back();
  if (info.map) s.map = *info.map;
  if (info.title) s.title = *info.title;
  if (info.maxClients) s.maxClients = *info.maxClients;
  if (info.teamplay) teamplay_ = *info.teamplay;
  if (info.deathmatch) s.deathmatch = *info.deathmatch != 0;
}

void DemoCounter::OnTime(double seconds) {
  if (!(seconds == seconds)) return;  // a NaN says nothing about the clock
  if (!open_) StartSection();
  if (seconds != now_) ++instant_;
  now_ = seconds;
  // A client that stalls records nothing for a while; what was scored then has no line.
  if (lastTime_ && seconds - *lastTime_ > kHoleSeconds) {
    Section& s = demo_.sections.back();
    ++s.holes;
    s.holeSeconds += seconds - *lastTime_;
  }
  lastTime_ = seconds;
  if (seconds > 0) {
    if (!demoStart_) {
      demoStart_ = seconds;
    } else if (levelChanged_ && seconds < lastStamp_) {
      // The new level's clock starts again: the console's runs on from where the last one was.
      consoleBase_ += lastStamp_ - *demoStart_;
      demoStart_ = seconds;
    }
    levelChanged_ = false;
    lastStamp_ = seconds;
    if (!sectionStart_) {
      sectionStart_ = seconds;
      sectionStartInstant_ = instant_;
    }
    sectionEnd_ = std::max(sectionEnd_, seconds);
  }
}

std::optional<int> DemoCounter::HolderOf(const Text& name) {
  std::optional<int> found;
  int holders = 0;
  for (const auto& [slot, player] : slots_) {
    if (demo_.sections.back().players[player].name == name) {
      if (!found) found = player;
      ++holders;
    }
  }
  if (holders > 1 && !ambiguousWarned_[name]) {
    ambiguousWarned_[name] = true;
    Warn(std::to_string(holders) + " slots share the name " + Plain(name) +
         "; its death messages are counted for the lowest of them");
  }
  return found;
}

int DemoCounter::PlayerFor(const Text& name) {
  if (const std::optional<int> holder = HolderOf(name)) return *holder;
  const int player = [&] {
    if (const auto named = byName_.find(name); named != byName_.end()) {
      for (int i : named->second) {
        if (live_[i].announced) return i;
      }
      // Someone who held a slot and left: the same player again.
      for (auto i = named->second.rbegin(); i != named->second.rend(); ++i) {
        if (!live_[*i].slot) return *i;
      }
    }
    return AddPlayer(name);
  }();
  // Without a slot, the lines that name a player are all that shows them in the game.
  Live& l = live_[player];
  if (!l.firstLine) l.firstLine = now_;
  l.lastLine = now_;
  return player;
}

int DemoCounter::AddPlayer(const Text& name) {
  Section& s = demo_.sections.back();
  Player p;
  p.name = name;
  p.joinTime = SectionClock();
  s.players.push_back(std::move(p));
  live_.emplace_back();
  const int player = static_cast<int>(s.players.size()) - 1;
  byName_[name].push_back(player);
  return player;
}

void DemoCounter::Rename(int player, const Text& name) {
  Text& now = demo_.sections.back().players[player].name;
  if (now == name) return;
  std::vector<int>& was = byName_[now];
  was.erase(std::find(was.begin(), was.end(), player));
  if (was.empty()) byName_.erase(now);
  std::vector<int>& is = byName_[name];
  is.insert(std::lower_bound(is.begin(), is.end(), player), player);
  // A name a line may hold changes with it.
  const Live& l = live_[player];
  if (l.slot || l.announced) {
    known_.Remove(now);
    known_.Add(name);
  }
  now = name;
}

void DemoCounter::OnPlayerSlot(const demo::PlayerSlot& change) {
  if (!open_) StartSection();
  Section& s = demo_.sections.back();
  const auto held = slots_.find(change.slot);
  const auto leave = [&](int player) {
    Live& l = live_[player];
    if (!l.stints.empty() && l.stints.back().open) {
      Stint& st = l.stints.back();
      st.open = false;
      const double from = std::max(st.since, sectionStart_.value_or(now_));
      s.players[player].secondsInGame += std::max(0.0, now_ - from);
    }
    l.slot.reset();
    known_.Remove(s.players[player].name);
    slots_.erase(change.slot);
  };
  // A spectator watches: no player of the section, and one who turns spectator leaves the game.
  if (change.change == demo::SlotChange::Left || change.name.empty() || change.spectator) {
    if (held != slots_.end()) leave(held->second);
    if (change.spectator && change.change != demo::SlotChange::Left) {
      spectators_[change.slot] = change.name;
    } else {
      spectators_.erase(change.slot);
    }
    return;
  }
  spectators_.erase(change.slot);
  int player;
  if (held != slots_.end() &&
      (change.change != demo::SlotChange::Joined || s.players[held->second].name == change.name)) {
    player = held->second;
    Rename(player, change.name);
  } else {
    if (held != slots_.end()) leave(held->second);
    // A player announced before the slot was named, or back after leaving, is the same one.
    player = -1;
    if (const auto named = byName_.find(change.name); named != byName_.end()) {
      for (auto i = named->second.begin(); i != named->second.end() && player < 0; ++i) {
        if (!live_[*i].slot) player = *i;
      }
    }
    if (player < 0) player = AddPlayer(change.name);
    Live& l = live_[player];
    if (l.announced) {
      announced_.erase(std::remove(announced_.begin(), announced_.end(), player), announced_.end());
      known_.Remove(s.players[player].name);
      l.announced = false;
    }
    l.slot = change.slot;
    slots_[change.slot] = player;
    known_.Add(s.players[player].name);
    Stint st;
    st.since = now_;
    st.obituaryFragsAtJoin = s.players[player].obituaryFrags;
    st.obituaryEventsAtJoin = l.obituaryEvents;
    st.sectionObituariesAtJoin = obituaries_;
    st.nameFragsAtJoin = nameFrags_[change.name];
    st.joinedLater = sectionStart_ && instant_ != sectionStartInstant_;
    FoldStints(l);
    l.stints.push_back(st);
    s.players[player].slot = change.slot;
    const auto early = pending_.find(change.slot);
    // Frags for the slot with no death since are the newcomer's; older ones its last holder's.
    if (early != pending_.end() && early->second.second == obituaries_) {
      // Frags sent before the name (QuakeWorld) are the baseline.
      const Point p{early->second.first,
                    s.players[player].obituaryFrags,
                    l.obituaryEvents,
                    obituaries_,
                    instant_,
                    nameFrags_[change.name]};
      Stint& joined = l.stints.back();
      joined.first = joined.last = p;
      if (joined.joinedLater) joined.first = ZeroAtJoin(joined);
    }
    pending_.erase(change.slot);
  }
  Player& p = s.players[player];
  p.shirt = change.shirt;
  p.pants = change.pants;
  p.spectator = change.spectator;
  if (format_ == DemoFormat::Quake2) {
    p.team = SkinOf(change.skin);
  } else if (format_ == DemoFormat::QuakeWorld) {
    p.team = change.team;
  }
}

void DemoCounter::NoteFragChange(int player, int change) {
  Player& p = demo_.sections.back().players[player];
  p.obituaryFrags += change;
  nameFrags_[p.name] += change;
  ++live_[player].obituaryEvents;
  // Without a slot, or before its scoreboard gives a value, the death messages are the only
  // frag count there is.
  Live& l = live_[player];
  const bool scored =
      l.folded.any || std::any_of(l.stints.begin(), l.stints.end(),
                                  [](const Stint& st) { return st.first.has_value(); });
  if (!l.slot || !scored) {
    p.timeline.push_back({SectionClock(), p.obituaryFrags});
    if (l.slot) ++l.unscoredPoints;
    BoundLine(player);
  }
}

void DemoCounter::BoundLine(int player) {
  Player& p = demo_.sections.back().players[player];
  if (p.timeline.size() <= kTimelinePointLimit) return;
  Live& l = live_[player];
  // The death messages' own points and the drop to 0 at a match's end may still be taken back.
  std::size_t unscoredFrom = p.timeline.size() - std::min(p.timeline.size(), l.unscoredPoints);
  std::vector<std::size_t*> cuts{&unscoredFrom};
  for (Stint& st : l.stints) {
    if (st.beforeReset) cuts.push_back(&st.timelineAtReset);
  }
  BoundTimeline(p.timeline, cuts);
  l.unscoredPoints = p.timeline.size() - unscoredFrom;
}

void DemoCounter::Apply(const Obituary& o) {
  Section& s = demo_.sections.back();
  const int victim = o.victim.empty() ? -1 : PlayerFor(o.victim);
  const int killer = !o.killer.empty()                              ? PlayerFor(o.killer)
                     : o.kind == DeathKind::TeamKill && victim >= 0 ? OnlyTeammateOf(victim)
                                                                    : -1;
  DeathKind kind = o.kind;
  if (kind == DeathKind::Kill && killer >= 0 && victim < 0) {
    // The victim had just left and the line prints the emptied name: the kill stands.
    ++obituaries_;
    ++s.unnamedVictims;
    Player& k = s.players[killer];
    ++k.kills;
    ++k.killsByWeapon[o.weapon];
    NoteFragChange(killer, o.cost);
    story_.Kill(killer, -1, SectionClock());
    return;
  }
  const bool bothNamed = killer >= 0 && victim >= 0;
  if ((kind == DeathKind::Kill && !bothNamed) ||
      (kind == DeathKind::TeamKill && victim < 0 && killer < 0) ||
      ((kind == DeathKind::Suicide || kind == DeathKind::WorldDeath) && victim < 0)) {
    return;
  }
  ++obituaries_;
  std::optional<LastKill> lastKill;
  if (kind == DeathKind::Kill && format_ == DemoFormat::Quake2 && TeamGame()) {
    // Quake 2 prints a team kill as any kill: only the teams tell it apart.
    const Text& a = s.players[killer].team;
    if (!a.empty() && a == s.players[victim].team) kind = DeathKind::TeamKill;
  }
  switch (kind) {
    case DeathKind::Kill: {
      lastKill = LastKill{killer, victim, instant_, obituaries_};
      Player& k = s.players[killer];
      ++k.kills;
      ++k.killsByWeapon[o.weapon];
      Player& v = s.players[victim];
      ++v.deaths;
      ++v.deathsByWeapon[o.weapon];
      ++live_[killer].victims[victim];
      ++live_[killer].victimsByWeapon[o.weapon][victim];
      NoteFragChange(killer, o.cost);
      ++live_[victim].obituaryEvents;
      story_.Kill(killer, victim, SectionClock());
      break;
    }
    case DeathKind::TeamKill:
      teamKillSeen_ = true;
      // A text that names only the victim, with no one teammate, leaves the killer unknown: the
      // death still counts.
      if (killer >= 0) {
        ++s.players[killer].teamKills;
        NoteFragChange(killer, -o.cost);
      }
      if (victim >= 0) {
        ++s.players[victim].deaths;
        ++live_[victim].obituaryEvents;
        story_.Death(victim);
      }
      break;
    case DeathKind::Suicide:
    case DeathKind::WorldDeath: {
      Player& v = s.players[victim];
      ++v.deaths;
      ++v.suicides;
      if (kind == DeathKind::WorldDeath) ++v.worldDeaths;
      NoteFragChange(victim, -o.cost);
      story_.Death(victim);
      break;
    }
  }
  lastKill_ = lastKill;
}

double DemoCounter::ConsoleTime() const {
  if (!demoStart_) return 0;
  // A new level whose clock has not yet started: the lines come as the last one ended.
  if (levelChanged_) return consoleBase_ + lastStamp_ - *demoStart_;
  return consoleBase_ + now_ - *demoStart_;
}

bool DemoCounter::SameTeam(int a, int b) const {
  const Player& pa = demo_.sections.back().players[a];
  const Player& pb = demo_.sections.back().players[b];
  if (format_ == DemoFormat::Quake1) return pa.pants >= 0 && pa.pants == pb.pants;
  return !pa.team.empty() && pa.team == pb.team;
}

// A team kill text that names only its victim was the one teammate's, where there is one.
int DemoCounter::OnlyTeammateOf(int victim) const {
  int mate = -1;
  for (const auto& [slot, player] : slots_) {
    if (player == victim || !SameTeam(player, victim)) continue;
    if (mate >= 0) return -1;
    mate = player;
  }
  return mate;
}

void DemoCounter::ApplyFlag(const FlagLine& f) {
  flagSeen_ = true;
  const int player = PlayerFor(f.player);
  Player& p = demo_.sections.back().players[player];
  switch (f.event) {
    case FlagLine::Event::PickUp:
      ++p.flagPickups;
      break;
    case FlagLine::Event::Loss:
      // The carrier's loss comes right after the line of the death that caused it.
      if (lastKill_ && lastKill_->victim == player && lastKill_->instant == instant_ &&
          lastKill_->obituaries == obituaries_) {
        ++demo_.sections.back().players[lastKill_->killer].carrierKills;
        NoteFragChange(lastKill_->killer, kCarrierKillPoints);
      }
      break;
    case FlagLine::Event::Capture:
      ++p.captures;
      NoteFragChange(player, kCapturePoints);
      for (const auto& [slot, mate] : slots_) {
        if (mate != player && SameTeam(mate, player)) NoteFragChange(mate, kTeamCapturePoints);
      }
      break;
    case FlagLine::Event::Return:
      ++p.flagReturns;
      NoteFragChange(player, kReturnPoints);
      break;
  }
  lastKill_.reset();
}

// "Spectator X entered the game": the server's words for a spectator's slot.
bool DemoCounter::AnnouncesASpectator(const Text& entered) const {
  static constexpr std::string_view kWord = "Spectator ";
  if (!std::string_view(entered).starts_with(kWord)) return false;
  const std::string_view name = std::string_view(entered).substr(kWord.size());
  return std::any_of(spectators_.begin(), spectators_.end(),
                     [name](const auto& held) { return held.second == name; });
}

// Counts a line that is neither chat nor a centre print; says whether it was a death message.
ConsoleLine::Kind DemoCounter::CountLine(const Text& text) {
  const Text entered = AnnouncedName(format_, text);
  if (!entered.empty() && !HolderOf(entered) && !AnnouncesASpectator(entered)) {
    // Bots of some mods never hold a slot; this line is all that announces them.
    const int player = PlayerFor(entered);
    if (!live_[player].slot && !live_[player].announced) {
      announced_.push_back(player);
      live_[player].announced = true;
      known_.Add(demo_.sections.back().players[player].name);
    }
  }
  const ObituaryReading r = ReadObituary(format_, text, known_, options_.killTexts);
  if (r.outcome == ObituaryReading::Outcome::Read) {
    Apply(r.obituary);
    return ConsoleLine::Kind::Obituary;
  }
  if (const std::optional<FlagLine> flag = ReadFlagLine(text, known_)) {
    ApplyFlag(*flag);
    return ConsoleLine::Kind::Plain;
  }
  if (const std::optional<int> teamplay = PrintedTeamplay(text)) teamplay_ = *teamplay;
  if (r.outcome == ObituaryReading::Outcome::UnknownNames) {
    Warn("at " + Clock(now_ - sectionStart_.value_or(now_)) +
         " a death message names no player the demo knows, so it is not counted: " + Plain(text));
  }
  return ConsoleLine::Kind::Plain;
}

// A name that ends in a line break breaks the lines that name it: the line ends where the
// name's break falls.
bool DemoCounter::EndsInsideAName(const Text& text) const {
  if (!known_.AnyEndsInABreak()) return false;
  const std::vector<Player>& players = demo_.sections.back().players;
  const auto breaks = [&text](const Text& name) {
    return name.size() > 1 && name.back() == '\n' &&
           std::string_view(text).ends_with(std::string_view(name).substr(0, name.size() - 1));
  };
  return std::any_of(slots_.begin(), slots_.end(),
                     [&](const auto& held) { return breaks(players[held.second].name); }) ||
         std::any_of(announced_.begin(), announced_.end(),
                     [&](int a) { return breaks(players[a].name); });
}

void DemoCounter::KeepConsoleLine(double time, ConsoleLine::Kind kind, const Text& text) {
  if (options_.keepConsole) demo_.console.push_back({time, kind, text});
}

void DemoCounter::CountHeldLine() {
  if (!held_) return;
  const HeldLine h = std::move(*held_);
  held_.reset();
  KeepConsoleLine(h.time, CountLine(h.text), h.text);
}

void DemoCounter::OnPrint(const demo::PrintLine& line) {
  if (!open_) StartSection();
  const bool chat = line.chat || line.level == demo::PrintLevel::Chat;
  // Chat never counts, whatever a player types; centre prints flash on the screen and never
  // reach the console.
  if (line.centre) return;
  if (chat) {
    CountHeldLine();
    KeepConsoleLine(ConsoleTime(), ConsoleLine::Kind::Chat, line.text);
    return;
  }
  if (held_) {
    // Joined as the name holds them, where that reads as the name's line.
    const Text joined = held_->text + '\n' + line.text;
    if (!AnnouncedName(format_, joined).empty() || ReadFlagLine(joined, known_) ||
        ReadObituary(format_, joined, known_, options_.killTexts).outcome ==
            ObituaryReading::Outcome::Read) {
      const HeldLine h = std::move(*held_);
      held_.reset();
      const ConsoleLine::Kind kind = CountLine(joined);
      KeepConsoleLine(h.time, kind, h.text);
      KeepConsoleLine(ConsoleTime(), kind, line.text);
      return;
    }
    CountHeldLine();
  }
  if (EndsInsideAName(line.text)) {
    held_ = HeldLine{line.text, ConsoleTime()};
    return;
  }
  KeepConsoleLine(ConsoleTime(), CountLine(line.text), line.text);
}

void DemoCounter::Score(int player, int value) {
  Live& l = live_[player];
  Player& p = demo_.sections.back().players[player];
  if (l.stints.empty()) return;
  Stint& st = l.stints.back();
  const Point point{value,       p.obituaryFrags, l.obituaryEvents,
                    obituaries_, instant_,        nameFrags_[p.name]};
  const bool changed = !st.last || st.last->value != value;
  if (l.unscoredPoints > 0) {
    p.timeline.resize(p.timeline.size() - std::min(p.timeline.size(), l.unscoredPoints));
    l.unscoredPoints = 0;
  }
  if (!st.first) {
    // Quake 2 sends no frags at sign-on: a level recorded from its start began at 0 for all.
    const bool fromTheStart = format_ == DemoFormat::Quake2 && sectionStart_ &&
                              *sectionStart_ <= kLevelStartSeconds &&
                              st.sectionObituariesAtJoin == 0;
    // Quake 1 and QuakeWorld send every present player's frags at sign-on, so deaths before a
    // first value mean a join during the recording, at 0; in Quake 2 only a join during play.
    const bool deathsFirst = l.obituaryEvents != st.obituaryEventsAtJoin &&
                             (format_ != DemoFormat::Quake2 || st.sectionObituariesAtJoin > 0);
    if (deathsFirst || fromTheStart || st.joinedLater) {
      st.first = ZeroAtJoin(st);
      st.last = point;
    } else {
      st.first = st.last = point;
    }
  } else if (st.first->instant == instant_ && st.first->obituaryEvents == l.obituaryEvents) {
    // A second value at the same instant with nothing between: the first one was stale.
    st.first = st.last = point;
  } else {
    if (value == 0 && st.last->value != 0) {
      st.beforeReset = st.last;
      st.timelineAtReset = p.timeline.size();
    } else if (value != 0) {
      st.beforeReset.reset();
    }
    st.last = point;
  }
  if (changed) {
    p.timeline.push_back({SectionClock(), value});
    BoundLine(player);
  }
}

void DemoCounter::OnFrags(const demo::FragUpdate& update) {
  if (!open_) StartSection();
  if (update.slot < 0) return;  // a recorder without a slot: the layouts give its score
  const auto held = slots_.find(update.slot);
  if (held == slots_.end()) {
    pending_[update.slot] = {update.frags, obituaries_};
    return;
  }
  Score(held->second, update.frags);
}

void DemoCounter::OnScoreboard(const demo::Scoreboard& board) {
  for (const auto& [slot, score] : board.entries) {
    demo::FragUpdate u;
    u.slot = slot;
    u.frags = score;
    OnFrags(u);
  }
}

void DemoCounter::OnIntermission() {}

void DemoCounter::OnOwnUpdate(const demo::OwnUpdate& update) {
  if (!open_) return;
  const auto held = slots_.find(update.slot);
  if (held == slots_.end()) return;
  live_[held->second].own.Take(update, instant_, demo_.sections.back().players[held->second].own);
}

void DemoCounter::OnEnd(const demo::DemoEnd& end) {
  demo_.cutOff = end.cutOff;
  demo_.cutOffReason = end.cutOffReason;
  demo_.size = end.size;
  demo_.blocks = end.blocks;
  if (end.cutOff) {
    demo_.warnings.push_back("is cut off (" + end.cutOffReason +
                             "); it was read up to its last whole message, and the match may "
                             "have gone on after it");
  }
}

void DemoCounter::CloseSection() {
  if (!open_) return;
  CountHeldLine();
  open_ = false;
  Section& s = demo_.sections.back();
  s.startTime = sectionStart_.value_or(0);
  s.duration = sectionStart_ ? std::max(0.0, sectionEnd_ - *sectionStart_) : 0.0;
  // Quake 1 shows team play only by its team kill lines and capture-the-flag announcements.
  s.teamplay = TeamGame() || (format_ == DemoFormat::Quake1 && (teamKillSeen_ || flagSeen_));
  CloseStints(std::max(now_, sectionEnd_));
  for (std::size_t i = 0; i < s.players.size(); ++i) live_[i].own.Settle(s.players[i].own);
  CheckFrags();
  FillVictimTables();
  s.weapons = WeaponsInOrder(s.players, format_);
  AssignTeams();
  WriteStory(s, story_);
  Shrink(s);
}

void DemoCounter::CloseStints(double end) {
  Section& s = demo_.sections.back();
  for (std::size_t i = 0; i < s.players.size(); ++i) {
    for (Stint& st : live_[i].stints) {
      if (!st.open) continue;
      const double from = std::max(st.since, sectionStart_.value_or(end));
      s.players[i].secondsInGame += std::max(0.0, end - from);
      st.open = false;
    }
    // One who never held a slot was in the game from the first line naming them to the last.
    if (const Live& l = live_[i]; l.stints.empty() && l.firstLine) {
      s.players[i].secondsInGame = std::max(0.0, l.lastLine - *l.firstLine);
    }
  }
}

bool DemoCounter::EndsInAReset(const Stint& st) const {
  return format_ == DemoFormat::Quake2 && st.beforeReset && st.last && st.last->value == 0 &&
         st.last->sectionObituaries == obituaries_;
}

void DemoCounter::FoldStints(Live& l) {
  // Closed stints in their order, up to one that may still end in Quake 2's drop to 0 (no
  // death message has come since): that one is only told at the section's end.
  std::size_t folded = 0;
  for (; folded < l.stints.size(); ++folded) {
    const Stint& st = l.stints[folded];
    if (st.open || EndsInAReset(st)) break;
    if (st.first) {
      Scored one;
      one.Add(*st.first, *st.last);
      l.folded.Add(one);
    }
  }
  l.stints.erase(l.stints.begin(), l.stints.begin() + static_cast<std::ptrdiff_t>(folded));
}

void DemoCounter::CheckFrags() {
  Section& s = demo_.sections.back();
  // Slots sharing a name are told apart by their scoreboard only: their death messages are
  // checked against the changes of all of them together.
  struct Shared {
    int boardChange = 0;
    std::optional<Point> earliest, latest;
    int first = -1;
  };
  std::map<Text, Shared> shared;
  for (std::size_t i = 0; i < s.players.size(); ++i) {
    Player& p = s.players[i];
    Shared* group = nullptr;
    const auto ambiguous = ambiguousWarned_.find(p.name);
    if (ambiguous != ambiguousWarned_.end() && ambiguous->second) {
      group = &shared[p.name];
      if (group->first < 0) group->first = static_cast<int>(i);
    }
    Scored all = live_[i].folded;
    for (const Stint& st : live_[i].stints) {
      if (!st.first) continue;
      Point last = *st.last;
      // Quake 2's own frag stat drops to 0 once the match is over: not a change of score.
      if (EndsInAReset(st)) {
        last = *st.beforeReset;
        // Nor is it a point of the frags-over-time graph.
        p.timeline.resize(std::min(p.timeline.size(), st.timelineAtReset));
      }
      all.Add(*st.first, last);
    }
    const bool scored = all.any;
    const int boardChange = all.boardChange, deathsChange = all.deathsChange;
    if (scored) {
      p.firstFrags = all.firstFrags;
      p.frags = all.frags;
    }
    if (group && scored) {
      group->boardChange += all.boardChange;
      if (!group->earliest || all.earliest->instant < group->earliest->instant) {
        group->earliest = all.earliest;
      }
      if (!group->latest || all.latest->instant > group->latest->instant) {
        group->latest = all.latest;
      }
    }
    if (scored && !group && boardChange != deathsChange) {
      p.fragDifference = deathsChange - boardChange;
      Warn(Plain(p.name) + ": the death messages give " + std::to_string(deathsChange) +
           " frags, the scoreboard changed by " + std::to_string(boardChange) + " (from " +
           std::to_string(*p.firstFrags) + " to " + std::to_string(*p.frags) +
           "), a difference of " + std::to_string(deathsChange - boardChange) +
           "; the scoreboard's number is shown" + HoleNote(s));
    }
  }
  for (const auto& [name, group] : shared) {
    if (!group.earliest) continue;
    const int deathsChange = group.latest->nameFrags - group.earliest->nameFrags;
    if (deathsChange == group.boardChange) continue;
    s.players[group.first].fragDifference = deathsChange - group.boardChange;
    Warn("the slots named " + Plain(name) + " together: the death messages give " +
         std::to_string(deathsChange) + " frags, their scoreboard values changed by " +
         std::to_string(group.boardChange) + ", a difference of " +
         std::to_string(deathsChange - group.boardChange) + HoleNote(s));
  }
}

void DemoCounter::FillVictimTables() {
  Section& s = demo_.sections.back();
  for (std::size_t i = 0; i < s.players.size(); ++i) {
    Player& p = s.players[i];
    const Live& l = live_[i];
    for (const auto& [v, n] : l.victims) p.victims.Add(v, n);
    for (const auto& [weapon, byVictim] : l.victimsByWeapon) {
      VictimRow& row = p.victimsByWeapon[weapon];
      for (const auto& [v, n] : byVictim) row.Add(v, n);
    }
  }
}

void DemoCounter::AssignTeams() {
  Section& s = demo_.sections.back();
  for (Player& p : s.players) {
    if (s.teamplay && format_ == DemoFormat::Quake1 && p.pants >= 0 && p.pants < 14) {
      p.team = kQuake1Colours[p.pants];
    }
    if (!s.teamplay) p.team.clear();
  }
  if (s.teamplay) s.teams = TeamTotals(s.players, format_ == DemoFormat::Quake1);
}

Demo DemoCounter::Finish() {
  CloseSection();
  demo_.sections.shrink_to_fit();
  demo_.console.shrink_to_fit();
  return std::move(demo_);
}

}  // namespace kelbo::stats
