#pragma once

#include "DemoInfo.h"
#include "core/Text.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What a reader tells while it reads: events pushed into a sink in demo order, so nothing needs
// to keep the demo's messages and memory stays flat whatever the demo's size. Texts are the
// demo's raw bytes (alternate-font bit and all).
namespace kelbo::demo {

// A serverinfo (Quake 1) or serverdata (QuakeWorld, Quake 2): a new level, so a new section.
struct LevelStart {
  DemoFormat format = DemoFormat::Quake1;
  std::int32_t protocol = 0;
  Text map;         // "dm6", from "maps/dm6.bsp"; may arrive after the start (QuakeWorld)
  Text title;       // the level's title
  Text gameFolder;  // QuakeWorld and Quake 2
  int maxClients = 0;
  int gameType = -1;  // Quake 1: the server's game type byte (1 = deathmatch); -1 unknown
  int teamplay = -1;  // the server's teamplay setting where the demo tells it; -1 unknown
  std::optional<int> recorderSlot;  // the recording player's slot, where the demo tells it
  bool recorderIsSpectator = false;
};

// Later facts about the level that arrive after its start (QuakeWorld's serverinfo strings
// and model list, Quake 2's config strings): only the fields that are set changed.
struct LevelInfo {
  std::optional<Text> map;
  std::optional<Text> title;
  std::optional<int> maxClients;
  std::optional<int> teamplay;
  std::optional<int> deathmatch;
};

enum class SlotChange { Joined, Renamed, Recoloured, Updated, Left };

// The state of a player slot after a change; `change` says what changed. A slot that is
// vacated comes as Left with the name it had.
struct PlayerSlot {
  int slot = 0;
  SlotChange change = SlotChange::Updated;
  Text name;
  int shirt = -1;  // top colour 0-13, -1 unknown (Quake 2 has none)
  int pants = -1;  // bottom colour 0-13; the team in Quake 1 teamplay
  Text team;       // QuakeWorld's "team" user info
  Text skin;       // QuakeWorld's "skin", Quake 2's "model/skin"
  bool spectator = false;
};

// Print levels. Quake 1 has none (every line is Low unless marked as chat); QuakeWorld and
// Quake 2 send one with every print.
enum class PrintLevel : int { Low = 0, Medium = 1, High = 2, Chat = 3 };

// One whole printed line, joined across print messages, without its closing newline.
struct PrintLine {
  PrintLevel level = PrintLevel::Low;
  bool chat = false;    // level Chat, or Quake 1's leading chat byte (removed from `text`)
  bool centre = false;  // a centre print, not console text
  Text text;
};

// A slot's frag count as the scoreboard has it.
struct FragUpdate {
  int slot = 0;
  int frags = 0;
  bool fromRecorderStat = false;  // Quake 2: the recording player's own frag stat
};

// Quake 2's scoreboard layout: every listed player's score.
struct Scoreboard {
  std::vector<std::pair<int, int>> entries;  // (slot, score)
};

struct DemoEnd {
  bool cutOff = false;  // the last block was incomplete; everything before it was read
  Text cutOffReason;    // what was wrong with it
  std::int64_t blocks = 0;
  std::uint64_t size = 0;
};

// Receives a demo's events. Every handler does nothing unless overridden, so a sink takes just
// what it needs.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void OnLevelStart(const LevelStart&) {}
  virtual void OnLevelInfo(const LevelInfo&) {}
  virtual void OnTime(double /*seconds*/) {}
  virtual void OnPlayerSlot(const PlayerSlot&) {}
  virtual void OnPrint(const PrintLine&) {}
  virtual void OnFrags(const FragUpdate&) {}
  virtual void OnScoreboard(const Scoreboard&) {}
  virtual void OnIntermission() {}
  virtual void OnEnd(const DemoEnd&) {}
};

}  // namespace kelbo::demo
