#include "FormatReaders.h"
#include "QuakeWorldParser.h"
#include "ReaderParts.h"

#include <string>

namespace kelbo::demo {
namespace {

// A server's recording: every frame is a byte of milliseconds since the last and a command
// byte, its low three bits the frame's type and its high five a player slot.
enum class MvdFrame : std::uint8_t {
  All = 1,       // to everyone
  Set = 2,       // two int32, no messages
  Several = 3,   // to the players of an int32 slot mask
  One = 4,       // to the command's player
  OwnStats = 5,  // that player's own stats
  Everyone = 6,  // to everyone as well
};

constexpr std::size_t kFrameHeader = 1 + 1;  // milliseconds, command
constexpr std::size_t kSetBytes = 2 * 4;
constexpr std::size_t kMaskBytes = 4;
constexpr std::size_t kLengthBytes = 4;

bool CarriesMessages(std::uint8_t type) {
  return type == static_cast<std::uint8_t>(MvdFrame::All) ||
         type == static_cast<std::uint8_t>(MvdFrame::Several) ||
         type == static_cast<std::uint8_t>(MvdFrame::One) ||
         type == static_cast<std::uint8_t>(MvdFrame::OwnStats) ||
         type == static_cast<std::uint8_t>(MvdFrame::Everyone);
}

// The bytes between a frame's command and its length: a slot mask, for one type only.
std::size_t MaskBytes(std::uint8_t type) {
  return type == static_cast<std::uint8_t>(MvdFrame::Several) ? kMaskBytes : 0;
}

// How the server's lines that mark the match begin, compared in the plain font.
struct MarkText {
  MatchMarkKind kind;
  std::string_view start;
};
constexpr MarkText kMarks[] = {
    {MatchMarkKind::Begun, "The match has begun"},
    {MatchMarkKind::Over, "The match is over"},
    {MatchMarkKind::Countdown, "Countdown:"},
    {MatchMarkKind::Overtime, "Overtime"},
};

// Passes the printed lines on, and after each that marks the match, the mark. Only the server
// marks: its high-level lines and centre prints, never a player's chat.
class MatchMarker final : public EventSink {
 public:
  explicit MatchMarker(EventSink& sink) : sink_(sink) {}
  void OnPrint(const PrintLine& line) override {
    sink_.OnPrint(line);
    if (line.chat || (!line.centre && line.level != PrintLevel::High)) return;
    plain_.assign(line.text);
    for (char& c : plain_) c = static_cast<char>(c & 0x7F);
    for (const MarkText& mark : kMarks) {
      if (!plain_.starts_with(mark.start)) continue;
      MatchMark event;
      event.kind = mark.kind;
      event.text = line.text;
      sink_.OnMatchMark(event);
      return;
    }
  }

 private:
  EventSink& sink_;
  std::string plain_;
};

}  // namespace

bool FitsMvd(const unsigned char* bytes, std::size_t size) {
  // The first frame goes to everyone and starts with the server data: the framing alone is
  // too weak a sign (two bytes of any other file read as a frame's header).
  if (size < kFrameHeader + kLengthBytes + 1 ||
      (bytes[1] & 7) != static_cast<std::uint8_t>(MvdFrame::All) ||
      bytes[kFrameHeader + kLengthBytes] != static_cast<unsigned char>(QuakeWorldOp::ServerData)) {
    return false;
  }
  std::size_t at = 0;
  for (int i = 0; i < kSniffBlocks; ++i) {
    if (at == size) return true;
    if (size - at < kFrameHeader) return true;
    const std::uint8_t type = bytes[at + 1] & 7;
    std::size_t length = 0;
    if (type == static_cast<std::uint8_t>(MvdFrame::Set)) {
      length = kSetBytes;
    } else if (CarriesMessages(type)) {
      const std::size_t before = MaskBytes(type);
      if (size - at < kFrameHeader + before + kLengthBytes) return true;
      const std::int32_t n = ByteReader::LongAt(bytes + at + kFrameHeader + before);
      if (n < 0 || static_cast<std::size_t>(n) > kLargestBlock) return false;
      length = before + kLengthBytes + static_cast<std::size_t>(n);
    } else {
      return false;
    }
    at += kFrameHeader + length;
    if (at > size) return true;
  }
  return true;
}

void ReadMvd(DemoInput& in, EventSink& sink) {
  Framing framing(in, sink);
  MatchMarker marker(sink);
  QuakeWorldParser parser(sink, marker, true);
  std::uint64_t milliseconds = 0;
  double seconds = 0;
  while (!framing.CutOff() && framing.Header(kFrameHeader)) {
    // Most frames share their moment with the one before: the clock is worked out when it moves.
    if (in.Data()[0] != 0) {
      milliseconds += in.Data()[0];
      seconds = static_cast<double>(milliseconds) / 1000;
    }
    const std::uint8_t command = in.Data()[1];
    const std::uint8_t type = command & 7;
    const int slot = command >> 3;
    if (type == static_cast<std::uint8_t>(MvdFrame::Set)) {
      in.Advance(kFrameHeader);
      parser.FrameTime(seconds);
      framing.Skip(kSetBytes);
      continue;
    }
    if (!CarriesMessages(type)) {
      framing.Damaged("not a QuakeWorld server recording: unknown frame type " +
                      std::to_string(type));
    }
    const std::size_t before = MaskBytes(type);
    if (!framing.Header(kFrameHeader + before + kLengthBytes)) break;
    // A mask of no players is believed to carry something other than server messages.
    const bool toNobody = before > 0 && ByteReader::ULongAt(in.Data() + kFrameHeader) == 0;
    const std::int32_t length = ByteReader::LongAt(in.Data() + kFrameHeader + before);
    in.Advance(kFrameHeader + before + kLengthBytes);
    parser.FrameTime(seconds);
    const bool own = type == static_cast<std::uint8_t>(MvdFrame::One) ||
                     type == static_cast<std::uint8_t>(MvdFrame::OwnStats);
    parser.FrameFor(own ? slot : -1);
    framing.Body(length, [&parser, toNobody](ByteReader& r, bool partial) {
      if (toNobody) return r.Skip(r.Remaining());
      parser.Messages(r, partial);
    });
  }
  if (!framing.CutOff() && !parser.Closed()) {
    framing.MarkCutOff("the demo ends without the disconnect that closes a finished recording");
  }
  parser.Finish();
  framing.Finish(parser.SawServerData(), "not a QuakeWorld demo: it holds no server data");
}

}  // namespace kelbo::demo
