#pragma once

#include "DemoEvents.h"
#include "DemoInfo.h"
#include "DemoInput.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kelbo::demo {

// Reads a demo of any of the three formats from `source` in one pass, pushing its events into
// `sink`, and returns the format read. The format is told from the first blocks' framing,
// the file name's extension deciding between formats that both fit; when none fits, the
// extension's reader reads and says why it cannot. Throws DemoError when the framing or a
// message does not hold (a cut-off last block is not an error: see DemoEnd),
// UnsupportedProtocol when the demo announces a protocol that is not read here.
DemoFormat ReadDemoEvents(ByteSource& source, const Text& fileName, EventSink& sink);

// The same for a known format, with no guessing.
void ReadDemoEvents(ByteSource& source, DemoFormat format, EventSink& sink);

// The format whose framing the first bytes of a demo fit, the extension's first; none when
// no format's does.
std::optional<DemoFormat> SniffFormat(const unsigned char* bytes, std::size_t size,
                                      const Text& fileName);

// Quake 2's scoreboard layout as (slot, score) pairs, in its order.
std::vector<std::pair<int, int>> LayoutScores(std::string_view layout);

// The summary a report shows, gathered from the events.
class SummarySink final : public EventSink {
 public:
  void OnLevelStart(const LevelStart& level) override;
  void OnLevelInfo(const LevelInfo& info) override;
  void OnTime(double seconds) override;
  void OnPlayerSlot(const PlayerSlot& slot) override;
  void OnEnd(const DemoEnd& end) override;

  const DemoInfo& Info() const { return info_; }

 private:
  void CloseSection();

  DemoInfo info_;
  int levels_ = 0;
  std::unordered_set<Text> names_;
  // The current level's clock: its first non-zero time and its last.
  bool sectionStarted_ = false;
  double sectionFirst_ = 0;
  double sectionLast_ = 0;
  double closedSeconds_ = 0;
  bool anySection_ = false;
};

// Hands every event to each of several sinks in turn.
class FanOutSink final : public EventSink {
 public:
  explicit FanOutSink(std::vector<EventSink*> sinks) : sinks_(std::move(sinks)) {}
  void OnLevelStart(const LevelStart& e) override;
  void OnLevelInfo(const LevelInfo& e) override;
  void OnTime(double seconds) override;
  void OnPlayerSlot(const PlayerSlot& e) override;
  void OnPrint(const PrintLine& e) override;
  void OnFrags(const FragUpdate& e) override;
  void OnScoreboard(const Scoreboard& e) override;
  void OnIntermission() override;
  void OnMatchMark(const MatchMark& e) override;
  void OnOwnUpdate(const OwnUpdate& e) override;
  void OnEnd(const DemoEnd& e) override;

 private:
  std::vector<EventSink*> sinks_;
};

}  // namespace kelbo::demo

namespace kelbo {

// The summary of a demo in memory (tests, the fuzzer), read as ReadDemoEvents reads.
DemoInfo ReadDemo(const std::vector<unsigned char>& bytes, const Text& fileName);

// Reads the file block by block; DemoError also for a missing, unreadable or empty file.
// `also`, when given, receives every event of the same single pass.
DemoInfo ReadDemoFile(const Text& path, demo::EventSink* also = nullptr);

}  // namespace kelbo
