#pragma once

#include "DemoInfo.h"
#include "common/Text.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What a reader tells while it reads: events pushed into a sink in demo order, so nothing needs
// to keep the demo's messages and memory stays flat whatever the demo's size. Texts are the
// demo's raw bytes (alternate-font bit and all).
//
// Order: a LevelStart opens every level (a demo that changes map has several), and the
// reader forgets its player slots there: the new level's players come as Joined again.
// OnTime carries the demo's clock in seconds (Quake 1 and Quake 2 the server's, which restarts
// with each level; QuakeWorld the client's frame time); it comes whenever the clock moves,
// before that moment's messages (QuakeWorld also right after each LevelStart). Times that are not
// finite numbers never come. OnEnd comes last, once, also for a cut-off demo; nothing comes
// after it. A reader that throws (DemoError, UnsupportedProtocol) sends no OnEnd. Prints can
// come before the first LevelStart (a Quake 1 server greets ahead of its level's facts).
namespace kelbo::demo {

// A serverinfo (Quake 1) or serverdata (QuakeWorld, Quake 2): a new level, so a new section.
struct LevelStart {
  DemoFormat format = DemoFormat::Quake1;
  std::int32_t protocol = 0;
  Text map;            // "dm6", from "maps/dm6.bsp"; QuakeWorld and Quake 2 send it in a LevelInfo
  Text title;          // the level's title
  Text gameFolder;     // QuakeWorld and Quake 2
  int maxClients = 0;  // Quake 1; QuakeWorld and Quake 2 send it in a LevelInfo
  int gameType = -1;   // Quake 1: the server's game type byte (1 = deathmatch); -1 unknown
  int teamplay = -1;   // the server's teamplay setting where the demo tells it; -1 unknown
  std::optional<int> recorderSlot;  // the recording player's slot, where the demo tells it
  bool recorderIsSpectator = false;
  Recording recording = Recording::Client;  // a server's recording has no recording player
};

// Later facts about the level that arrive after its start (QuakeWorld's serverinfo strings
// and model list, Quake 2's config strings): only the fields that are set changed.
struct LevelInfo {
  std::optional<Text> map;
  std::optional<Text> title;
  std::optional<int> maxClients;
  std::optional<int> teamplay;
  std::optional<int> deathmatch;
  std::optional<int> recorderSlot;  // Quake 1: the slot whose entity the recording player views
};

enum class SlotChange { Joined, Renamed, Recoloured, Updated, Left };

// The state of a player slot after a change; `change` says what changed. A slot that is
// vacated comes as Left with the name it had. A slot comes only once it has a name: colours or
// a team sent before come with its Joined. One update that changes several things comes as one
// event per kind, in the order Renamed, Recoloured, Updated (team, skin, spectator), each with
// the whole new state. Slots are 0-255 as the demo numbers them.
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

// One whole printed line, joined across print messages, without its closing newline. A line
// takes the level and the marks of the message that starts it. A line still open when a level
// starts or the demo ends comes as it is; so does one that grows past 64 KiB without a newline.
// A centre print comes whole as one event, inner newlines kept.
struct PrintLine {
  PrintLevel level = PrintLevel::Low;
  bool chat = false;    // level Chat, or Quake 1's leading chat byte (removed from `text`)
  bool centre = false;  // a centre print, not console text
  Text text;
  bool highlighted = false;  // Quake 1's leading byte 2 (removed from `text`)
};

// A slot's frag count as the scoreboard has it. Quake 1 and QuakeWorld send it for any slot,
// also one that holds no player yet. Quake 2 has it only for the recording player (its stat
// 14), sent at the level's first player state and whenever it changes; slot -1 when the demo
// does not say which slot records.
struct FragUpdate {
  int slot = 0;
  int frags = 0;
  bool fromRecorderStat = false;  // Quake 2: the recording player's own frag stat
};

// Quake 2's scoreboard layout: every listed player's score, in the layout's order, from its
// `client x y slot score ping minutes` and capture-the-flag `ctf x y slot score ping` entries.
// A layout without such entries sends nothing.
struct Scoreboard {
  std::vector<std::pair<int, int>> entries;  // (slot, score)
};

// A server's own mark on the match, from its prints (server recordings only): the countdown
// before it, its start and end, and overtime. `text` is the line that marked it.
enum class MatchMarkKind { Countdown, Begun, Over, Overtime };
struct MatchMark {
  MatchMarkKind kind = MatchMarkKind::Begun;
  Text text;
};

// What only a server recording holds: one player's own state, sent to that player alone.
// A Stat sets the player's stat `stat` to `value` (the kStat numbers below); a Damage is the
// damage that player took, `armour` taken by the armour and `blood` by the health.
enum class OwnKind { Stat, Damage };
struct OwnUpdate {
  int slot = 0;
  OwnKind kind = OwnKind::Stat;
  int stat = 0;
  std::int32_t value = 0;
  int armour = 0;
  int blood = 0;
};

// The stats a player's own updates carry.
inline constexpr int kStatHealth = 0;
inline constexpr int kStatWeaponModel = 2;
inline constexpr int kStatAmmo = 3;
inline constexpr int kStatArmour = 4;
inline constexpr int kStatShells = 6;
inline constexpr int kStatNails = 7;
inline constexpr int kStatRockets = 8;
inline constexpr int kStatCells = 9;
inline constexpr int kStatActiveWeapon = 10;  // an item bit
inline constexpr int kStatItems = 15;         // the item bits: weapons, armours, powerups, keys
inline constexpr int kStatViewHeight = 16;

// The demo's end. Cut off: the last block (QuakeWorld: frame) is incomplete or garbled inside
// (the file ends with it; a garbled block anywhere else refuses the demo), or the demo
// stops without the message the game closes every recording with (Quake 1 and QuakeWorld a
// disconnect, Quake 2 its end marker); every whole message before that was read.
struct DemoEnd {
  bool cutOff = false;      // the recording stops short; everything before that was read
  Text cutOffReason;        // what was wrong with it
  std::int64_t blocks = 0;  // whole blocks (QuakeWorld: frames) read
  std::uint64_t size = 0;   // bytes in the file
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
  // Quake 1 and QuakeWorld: the intermission (Quake 1 also its finale and cutscene);
  // Quake 2: the recording player's movement frozen (pm_type 4), once each time it begins
  // (a recorder frozen from the level's first state on is a camera, not an intermission).
  virtual void OnIntermission() {}
  virtual void OnMatchMark(const MatchMark&) {}
  virtual void OnOwnUpdate(const OwnUpdate&) {}
  virtual void OnEnd(const DemoEnd&) {}
};

}  // namespace kelbo::demo
