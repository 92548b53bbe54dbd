#pragma once

// What the three readers share: the block framing with its cut-off rule, the player slot
// table, the joining of printed lines and the clock. Internal to the demo stage.

#include "ByteReader.h"
#include "DemoEvents.h"
#include "DemoInput.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kelbo::demo {

// No engine we read sends a block this long; a longer one is damage, and the cap keeps the
// input window small.
inline constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

// Blocks of a known length after a header. Whole blocks are parsed and counted. The last
// block, if the data ends inside it or it fails inside, is read up to its last good message
// and the demo ends there, cut off; a block that fails anywhere else is damage.
class Framing final {
 public:
  Framing(DemoInput& in, EventSink& sink) : in_(in), sink_(sink) {}

  // True when the next `n` header bytes are there; false at the end of the data, which is a
  // cut-off when some of the header is there.
  bool Header(std::size_t n) { return in_.Ensure(n) || HeaderCutOff(n); }

  // The next `length` bytes as one block, given to parse(ByteReader&, bool partial). A partial
  // block's parse keeps what it read before its first failing message.
  template <class Parse>
  void Body(std::int64_t length, Parse&& parse) {
    if (length < 0 || static_cast<std::uint64_t>(length) > kLargestBlock) {
      Damaged("the demo is damaged: a block announces " + std::to_string(length) + " bytes");
    }
    const auto n = static_cast<std::size_t>(length);
    if (in_.Ensure(n)) {
      ByteReader block(in_.Data(), n, static_cast<std::size_t>(in_.Offset()));
      try {
        parse(block, false);
      } catch (const DemoError& e) {
        // Whole by its length but garbled inside: as the file's last block it is the end of a
        // recording written badly, and what came before stands. Anywhere else it is damage.
        if (in_.Ensure(n + 1)) throw;
        MarkCutOff(Text("the last block is damaged: ") + e.what());
        in_.Advance(n);
        return;
      }
      in_.Advance(n);
      ++blocks_;
      return;
    }
    const std::size_t there = in_.Available();
    MarkCutOff("the last block announces " + std::to_string(n) + " bytes but only " +
               std::to_string(there) + " remain");
    ByteReader block(in_.Data(), there, static_cast<std::size_t>(in_.Offset()));
    parse(block, true);
    in_.Advance(there);
  }

  // A whole block with nothing to parse (QuakeWorld's user commands and sequences).
  void Skip(std::size_t n);

  void MarkCutOff(const Text& reason);
  bool CutOff() const { return cutOff_; }

  [[noreturn]] void Damaged(const Text& what) const;

  // Ends the demo: refuses one with no whole block or without a level (`noLevel` says so in
  // the format's words), else sends OnEnd.
  void Finish(bool sawLevel, const char* noLevel);

 private:
  bool HeaderCutOff(std::size_t n);

  DemoInput& in_;
  EventSink& sink_;
  std::int64_t blocks_ = 0;
  bool cutOff_ = false;
  Text reason_;
};

// The bytes a message's flagged fields take, looked up a flag byte at a time: entity updates
// are most of every demo, and this keeps them free of branches.
class FieldSizes final {
 public:
  FieldSizes() = default;
  // `size(bit)`: the bytes the field of that flag bit takes.
  template <class Size>
  explicit FieldSizes(Size&& size) {
    for (int part = 0; part < 4; ++part) {
      for (int value = 0; value < 256; ++value) {
        std::uint16_t total = 0;
        for (int bit = 0; bit < 8; ++bit) {
          if (value & (1 << bit)) total += static_cast<std::uint16_t>(size(part * 8 + bit));
        }
        table_[part][value] = total;
      }
    }
  }
  // Bytes every message takes, whatever its flags.
  void Add(std::uint16_t always) {
    for (std::uint16_t& entry : table_[0]) entry = static_cast<std::uint16_t>(entry + always);
  }
  std::size_t Of(std::uint32_t bits) const {
    return Part(0, bits & 0xFF) + Part(1, (bits >> 8) & 0xFF) + Part(2, (bits >> 16) & 0xFF) +
           Part(3, bits >> 24);
  }
  std::size_t Part(int part, std::uint32_t flagByte) const { return table_[part][flagByte]; }

 private:
  std::uint16_t table_[4][256] = {};
};

// Runs a parser's message loop over a block; in a partial block the message the data ends
// inside (and anything after it) is dropped.
template <class Message>
void ParseMessages(ByteReader& r, bool partial, Message&& message) {
  if (!partial) {
    while (!r.AtEnd()) message(r);
    return;
  }
  try {
    while (!r.AtEnd()) message(r);
  } catch (const DemoError&) {
  }
}

// The state of one slot, as the readers keep it.
struct SlotState {
  Text name;
  int shirt = -1;
  int pants = -1;
  Text team;
  Text skin;
  bool spectator = false;
};

// Player slots 0-255: a new state is compared with the old one, and what changed goes out as
// PlayerSlot events.
class SlotTable final {
 public:
  static constexpr int kSlots = 256;

  explicit SlotTable(EventSink& sink) : sink_(sink), slots_(kSlots), present_(kSlots, false) {}

  const SlotState& Get(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
  void Set(int slot, const SlotState& next);
  // Forgets every slot without a word (a new level).
  void Clear();

 private:
  void Send(int slot, SlotChange change, const SlotState& state);

  EventSink& sink_;
  std::vector<SlotState> slots_;
  std::vector<bool> present_;
};

// A centre print goes out whole, as one line without its closing '\n'.
void SendCentrePrint(EventSink& sink, std::string_view text);

// Joins print messages into lines at '\n'.
class PrintJoiner final {
 public:
  explicit PrintJoiner(EventSink& sink) : sink_(sink) {}

  // One print message's text. A line takes the level of the message that starts it; it is
  // chat (or highlighted) when any message that adds to it is.
  void Add(std::string_view text, PrintLevel level, bool chat, bool highlighted);
  // Sends the open line, if any, as it is.
  void Flush();

 private:
  EventSink& sink_;
  PrintLine open_;
  bool hasOpen_ = false;
};

// Sends the clock when it moves; times that are not finite are not times and are dropped.
class Clock final {
 public:
  explicit Clock(EventSink& sink) : sink_(sink) {}
  void Set(double seconds) {
    if (!std::isfinite(seconds) || (known_ && seconds == last_)) return;
    known_ = true;
    last_ = seconds;
    sink_.OnTime(seconds);
  }
  // Sends the current time again (QuakeWorld, after a level start).
  void Repeat() {
    if (known_) sink_.OnTime(last_);
  }
  // A new level's clock: the next time goes out even when it equals the last one.
  void Restart() { known_ = false; }

 private:
  EventSink& sink_;
  bool known_ = false;
  double last_ = 0;
};

// A whole decimal number, sign allowed; none for anything else.
std::optional<int> NumberIn(std::string_view text);

// Calls f(key, value) for each pair of an info string, \key\value\key\value.
template <class F>
void ForEachInfo(std::string_view info, F&& f) {
  if (!info.empty() && info.front() == '\\') info.remove_prefix(1);
  while (!info.empty()) {
    const std::size_t keyEnd = info.find('\\');
    if (keyEnd == std::string_view::npos) return;
    const std::string_view key = info.substr(0, keyEnd);
    info.remove_prefix(keyEnd + 1);
    const std::size_t valueEnd = info.find('\\');
    f(key, info.substr(0, valueEnd));
    if (valueEnd == std::string_view::npos) return;
    info.remove_prefix(valueEnd + 1);
  }
}

}  // namespace kelbo::demo
