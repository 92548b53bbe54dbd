/*
 * Picks the reader whose framing fits a demo's first bytes, lets it push events into a sink, and
 * folds those events into a summary. Sniffing looks at the input window without advancing it, so
 * the chosen reader still starts at the first byte. When a second sink is given, events pass
 * through a pipe and a fan-out to both sinks, and the summary is read only after the pipe is
 * drained.
 */
#include "DemoReader.h"

#include "FormatReaders.h"
#include "PipedSink.h"

#include <cctype>

namespace kelbo {

// The model must be longer than prefix and suffix together (9 characters), so "maps/.bsp" comes
// back unchanged rather than as an empty name. "maps/dm6.bsp" has 12 characters: 12 - 5 - 4 leaves
// the 3 of "dm6".
Text MapNameFromModel(const Text& model) {
  const Text prefix = "maps/";
  const Text suffix = ".bsp";
  if (model.size() > prefix.size() + suffix.size() && model.starts_with(prefix) &&
      model.ends_with(suffix)) {
    return model.substr(prefix.size(), model.size() - prefix.size() - suffix.size());
  }
  return model;
}

}  // namespace kelbo

namespace kelbo::demo {
namespace {

// The formats in the order to try them: the extension's first, then the table's order.
std::vector<const FormatRow*> FormatsFor(const Text& fileName) {
  // A name shorter than four characters gives an empty extension, which matches no row. Every row
  // still lands in the result exactly once, so the caller may take its front.
  Text ext = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : Text();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<const FormatRow*> order;
  for (const FormatRow& row : FormatRows()) {
    if (ext == row.extension) order.push_back(&row);
  }
  for (const FormatRow& row : FormatRows()) {
    if (ext != row.extension) order.push_back(&row);
  }
  return order;
}

const FormatRow* SniffRow(const unsigned char* bytes, std::size_t size, const Text& fileName) {
  for (const FormatRow* row : FormatsFor(fileName)) {
    // A block that runs past the bytes counts as fitting, so a very short demo can fit several
    // formats; the order then decides.
    if (row->fits(bytes, size)) return row;
  }
  return nullptr;
}

// Enough for the first few blocks of any of the formats.
constexpr std::size_t kSniffBytes = 64 * 1024;

}  // namespace

std::optional<DemoFormat> SniffFormat(const unsigned char* bytes, std::size_t size,
                                      const Text& fileName) {
  const FormatRow* row = SniffRow(bytes, size, fileName);
  if (row == nullptr) return std::nullopt;
  return row->format;
}

DemoFormat ReadDemoEvents(ByteSource& source, const Text& fileName, EventSink& sink) {
  DemoInput in(source);
  in.Ensure(kSniffBytes);
  if (in.Available() == 0) throw DemoError("the demo file is empty");
  // The window keeps the sniffed bytes, so the file is still read only once.
  const FormatRow* row = SniffRow(in.Data(), in.Available(), fileName);
  if (row == nullptr) row = FormatsFor(fileName).front();
  row->read(in, sink);
  return row->format;
}

void ReadDemoEvents(ByteSource& source, DemoFormat format, EventSink& sink) {
  DemoInput in(source);
  if (in.AtEnd()) throw DemoError("the demo file is empty");
  const FormatRow* row = FormatRowOf(format);
  if (row == nullptr) throw DemoError("no reader for the demo's format");
  row->read(in, sink);
}

void SummarySink::OnLevelStart(const LevelStart& level) {
  // Has to come before the new level's times, or two clocks would merge into one span.
  CloseSection();
  if (levels_++ == 0) {
    info_.format = level.format;
    info_.recording = level.recording;
    info_.protocol = level.protocol;
    info_.mapName = level.map;
    info_.levelTitle = level.title;
    info_.gameFolder = level.gameFolder;
    info_.deathmatch = level.gameType == 1;
  }
}

void SummarySink::OnLevelInfo(const LevelInfo& info) {
  // The first level is the one reported; a fact it already has is kept.
  if (levels_ != 1) return;
  if (info.map && info_.mapName.empty()) info_.mapName = *info.map;
  if (info.title && info_.levelTitle.empty()) info_.levelTitle = *info.title;
}

// Zeros ahead of a level's first non-zero time are skipped, so they do not stretch its span: 0,
// 12.5, 20 counts 7.5 seconds. Once the section has started, a zero is taken like any other time.
void SummarySink::OnTime(double seconds) {
  if (!sectionStarted_) {
    if (seconds == 0) return;
    sectionStarted_ = true;
    sectionFirst_ = seconds;
  }
  sectionLast_ = seconds;
  anySection_ = true;
}

// Clearing the flag makes a second call add nothing. Levels running from 10 to 70 and from 5 to 35
// sum to 90 seconds, although the clock restarted between them.
void SummarySink::CloseSection() {
  if (sectionStarted_) closedSeconds_ += sectionLast_ - sectionFirst_;
  sectionStarted_ = false;
}

void SummarySink::OnPlayerSlot(const PlayerSlot& slot) {
  // Spectators watch: they are no players.
  if (slot.name.empty() || slot.change == SlotChange::Left || slot.spectator) return;
  // The set turns away a name seen before; the vector keeps the order. Names compare as raw bytes,
  // so the same letters in the alternate font count as another name.
  if (names_.insert(slot.name).second) info_.playerNames.push_back(slot.name);
}

void SummarySink::OnEnd(const DemoEnd& end) {
  CloseSection();
  // Without a non-zero time the duration stays unset, which keeps "unknown" apart from 0 seconds.
  if (anySection_) info_.durationSeconds = closedSeconds_;
  info_.blocks = end.blocks;
  info_.size = end.size;
  info_.cutOff = end.cutOff;
  info_.cutOffReason = end.cutOffReason;
}

// Sinks are called one after another in list order; one that throws keeps the later ones from
// getting that event.
void FanOutSink::OnLevelStart(const LevelStart& e) {
  for (EventSink* s : sinks_) s->OnLevelStart(e);
}
void FanOutSink::OnLevelInfo(const LevelInfo& e) {
  for (EventSink* s : sinks_) s->OnLevelInfo(e);
}
void FanOutSink::OnTime(double seconds) {
  for (EventSink* s : sinks_) s->OnTime(seconds);
}
void FanOutSink::OnPlayerSlot(const PlayerSlot& e) {
  for (EventSink* s : sinks_) s->OnPlayerSlot(e);
}
void FanOutSink::OnPrint(const PrintLine& e) {
  for (EventSink* s : sinks_) s->OnPrint(e);
}
void FanOutSink::OnFrags(const FragUpdate& e) {
  for (EventSink* s : sinks_) s->OnFrags(e);
}
void FanOutSink::OnScoreboard(const Scoreboard& e) {
  for (EventSink* s : sinks_) s->OnScoreboard(e);
}
void FanOutSink::OnIntermission() {
  for (EventSink* s : sinks_) s->OnIntermission();
}
void FanOutSink::OnMatchMark(const MatchMark& e) {
  for (EventSink* s : sinks_) s->OnMatchMark(e);
}
void FanOutSink::OnOwnUpdate(const OwnUpdate& e) {
  for (EventSink* s : sinks_) s->OnOwnUpdate(e);
}
void FanOutSink::OnEnd(const DemoEnd& e) {
  for (EventSink* s : sinks_) s->OnEnd(e);
}

}  // namespace kelbo::demo

namespace kelbo {

DemoInfo ReadDemo(const std::vector<unsigned char>& bytes, const Text& fileName) {
  demo::MemorySource source(bytes);
  demo::SummarySink summary;
  demo::ReadDemoEvents(source, fileName, summary);
  return summary.Info();
}

DemoInfo ReadDemoFile(const Text& path, demo::EventSink* also) {
  demo::FileSource source(path);
  demo::SummarySink summary;
  if (also == nullptr) {
    demo::ReadDemoEvents(source, path, summary);
  } else {
    // The counting sink is the slow one: it takes the events on a thread of its own.
    demo::FanOutSink both({&summary, also});
    // Declared after the sinks it feeds, so it is destroyed before them, also when the reader
    // throws.
    demo::PipedSink piped(both);
    demo::ReadDemoEvents(source, path, piped);
    piped.Drain();
  }
  return summary.Info();
}

}  // namespace kelbo
