/*
 * Keeps the state that outlives a single block or message while a demo is read, and turns it into
 * sink events. Framing consumes the input and records a cut-off instead of throwing, so that
 * Finish, called last, can choose between an error and OnEnd. SlotTable finds changes against the
 * stored slot, and PrintJoiner holds a line open across calls until a newline, the length limit or
 * a Flush.
 */
#include "ReaderParts.h"

#include "DemoReader.h"

#include <charconv>

namespace kelbo::demo {

// Header calls this once Ensure(n) has failed. With 0 bytes left nothing is marked; with 3 of 8
// left they are consumed too, so the size Finish reports includes them.
bool Framing::HeaderCutOff(std::size_t n) {
  const std::size_t there = in_.Available();
  if (there > 0) {
    MarkCutOff("the last block's header is cut off after " + std::to_string(there) + " of " +
               std::to_string(n) + " bytes");
    in_.Advance(there);
  }
  return false;
}

void Framing::Skip(std::size_t n) {
  if (in_.Ensure(n)) {
    in_.Advance(n);
    // Only a whole block counts; Finish relies on this to recognise a demo cut off in its first
    // one.
    ++blocks_;
    return;
  }
  const std::size_t there = in_.Available();
  MarkCutOff("the last frame holds " + std::to_string(there) + " of its " + std::to_string(n) +
             " bytes");
  in_.Advance(there);
}

void Framing::MarkCutOff(const Text& reason) {
  cutOff_ = true;
  reason_ = reason;
}

void Framing::Damaged(const Text& what) const {
  throw DemoError(what + " (at byte " + std::to_string(in_.Offset()) + ")");
}

void Framing::Finish(bool sawLevel, const char* noLevel) {
  // Tested before sawLevel, so a demo cut off this early is reported as truncated, not as lacking
  // a level.
  if (cutOff_ && blocks_ == 0) {
    throw DemoError("the demo is truncated: it holds no whole block (" + reason_ + ")");
  }
  if (!sawLevel) throw DemoError(noLevel);
  DemoEnd end;
  end.cutOff = cutOff_;
  end.cutOffReason = reason_;
  end.blocks = blocks_;
  end.size = in_.Offset();
  sink_.OnEnd(end);
}

void SlotTable::Send(int slot, SlotChange change, const SlotState& state) {
  PlayerSlot event;
  event.slot = slot;
  event.change = change;
  event.name = state.name;
  event.shirt = state.shirt;
  event.pants = state.pants;
  event.team = state.team;
  event.skin = state.skin;
  event.spectator = state.spectator;
  sink_.OnPlayerSlot(event);
}

void SlotTable::Set(int slot, const SlotState& next) {
  const auto i = static_cast<std::size_t>(slot);
  SlotState& current = slots_[i];
  if (!present_[i]) {
    // A nameless state is stored without an event, so Get returns it and the slot stays absent.
    current = next;
    if (!next.name.empty()) {
      present_[i] = true;
      Send(slot, SlotChange::Joined, current);
    }
    return;
  }
  if (next.name.empty()) {
    present_[i] = false;
    // Sent before the overwrite, so the event still carries the leaving player's name.
    Send(slot, SlotChange::Left, current);
    current = next;
    return;
  }
  const bool renamed = next.name != current.name;
  const bool recoloured = next.shirt != current.shirt || next.pants != current.pants;
  const bool updated =
      next.team != current.team || next.skin != current.skin || next.spectator != current.spectator;
  // The comparisons must come first. A new name and shirt together send Renamed, then Recoloured,
  // both with the complete new state.
  current = next;
  if (renamed) Send(slot, SlotChange::Renamed, current);
  if (recoloured) Send(slot, SlotChange::Recoloured, current);
  if (updated) Send(slot, SlotChange::Updated, current);
}

void SlotTable::Clear() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    slots_[i] = SlotState();
    present_[i] = false;
  }
}

namespace {
// A line this long without a newline goes out anyway, so an endless one cannot fill memory.
constexpr std::size_t kLongestLine = 64 * 1024;
}  // namespace

void PrintJoiner::Add(std::string_view text, PrintLevel level, bool chat, bool highlighted) {
  while (!text.empty()) {
    if (!hasOpen_) {
      open_.level = level;
      open_.chat = false;
      open_.highlighted = false;
      open_.text.clear();
      hasOpen_ = true;
    }
    open_.chat = open_.chat || chat;
    open_.highlighted = open_.highlighted || highlighted;
    const std::size_t newline = text.find('\n');
    // Without a newline, npos takes the whole rest: "a\nb" sends "a" and leaves "b" open for the
    // next call.
    const std::string_view piece = text.substr(0, newline);
    open_.text.append(piece.data(), piece.size());
    if (newline == std::string_view::npos) {
      if (open_.text.size() >= kLongestLine) Flush();
      return;
    }
    Flush();
    text.remove_prefix(newline + 1);
  }
}

void PrintJoiner::Flush() {
  if (!hasOpen_) return;
  hasOpen_ = false;
  sink_.OnPrint(open_);
}

std::optional<int> NumberIn(std::string_view text) {
  int value = 0;
  // from_chars accepts a minus but no plus. Trailing characters ("12a") and values beyond int give
  // nullopt.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

void SendCentrePrint(EventSink& sink, std::string_view text) {
  PrintLine line;
  line.centre = true;
  // Drops one newline at most; inner ones stay in the text.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  line.text.assign(text.data(), text.size());
  sink.OnPrint(line);
}

}  // namespace kelbo::demo
