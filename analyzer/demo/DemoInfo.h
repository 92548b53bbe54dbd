#pragma once

#include "common/Text.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kelbo {

enum class DemoFormat { Quake1, QuakeWorld, Quake2 };

// Who recorded: a player's client, or the server (every player's view at once).
enum class Recording { Client, Server };

// What this version reads from a demo. Texts are the demo's raw bytes (high-bit alternate-font
// characters included); whoever shows them decides how.
struct DemoInfo {
  DemoFormat format = DemoFormat::Quake1;
  Recording recording = Recording::Client;
  std::int32_t protocol = 0;
  Text mapName;     // "e1m3", from "maps/e1m3.bsp"
  Text levelTitle;  // the server's level title
  Text gameFolder;  // QuakeWorld and Quake 2 only
  std::uint64_t size = 0;
  std::optional<double> durationSeconds;  // the sum of every level's own span
  std::vector<Text> playerNames;          // everyone who held a player slot, first appearance first
  std::int64_t blocks = 0;                // blocks (Quake 1, Quake 2) or frames (QuakeWorld) read
  bool deathmatch = false;                // Quake 1: the server's game type
  bool cutOff = false;  // the recording stops short (see DemoEnd); read up to the cut
  Text cutOffReason;
};

// Raised for anything that keeps a demo from being read; the message says what and where.
class DemoError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A demo whose framing is sound but whose protocol this analyzer does not read.
class UnsupportedProtocol final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const char* FormatName(DemoFormat format);
// The format's key in the JSON results: "quake1", "quakeworld", "quake2".
const char* FormatJsonKey(DemoFormat format);
// Its key in the JSON results: "client" or "server".
const char* RecordingJsonKey(Recording recording);

}  // namespace kelbo

namespace kelbo {

// "maps/e1m3.bsp" gives "e1m3"; anything else is kept as it is.
Text MapNameFromModel(const Text& model);

}  // namespace kelbo
