/*
 * Walks a QuakeWorld demo frame by frame: a quick sniff over the first frames of a byte buffer,
 * and a full read that feeds an event sink. Both step by the same sizes, a five-byte header and
 * then a body whose length is fixed or, for server packets, announced. In the full read the
 * framing moves through the input and decides on cut-offs, while the parser gets frame times and
 * packet bodies.
 */
#include "FormatReaders.h"
#include "QuakeWorldParser.h"
#include "ReaderParts.h"

#include <string>

namespace kelbo::demo {
namespace {

// What follows each frame's time.
enum class QuakeWorldFrame : std::uint8_t { UserCommand = 0, ServerPacket = 1, SetSequences = 2 };

constexpr std::size_t kUserCommandBytes = 36;
constexpr std::size_t kSequenceBytes = 8;
constexpr std::size_t kFrameHeader = 4 + 1;  // time, type
constexpr std::size_t kPacketHeader = kFrameHeader + 4;

}  // namespace

bool FitsQuakeWorld(const unsigned char* bytes, std::size_t size) {
  std::size_t at = 0;
  for (int i = 0; i < kSniffBlocks; ++i) {
    // Ending exactly on a frame boundary fits, but empty input does not.
    if (at == size) return i > 0;
    if (size - at < kFrameHeader) return true;
    std::size_t length = 0;
    switch (static_cast<QuakeWorldFrame>(bytes[at + 4])) {
      case QuakeWorldFrame::UserCommand:
        length = kUserCommandBytes;
        break;
      case QuakeWorldFrame::SetSequences:
        length = kSequenceBytes;
        break;
      case QuakeWorldFrame::ServerPacket: {
        if (size - at < kPacketHeader) return true;
        const std::int32_t n = ByteReader::LongAt(bytes + at + kFrameHeader);
        if (n < 0 || static_cast<std::size_t>(n) > kLargestBlock) return false;
        // The length field counts as well: a packet of 10 bytes moves on by 5 + 4 + 10 = 19.
        length = 4 + static_cast<std::size_t>(n);
        break;
      }
      default:
        return false;
    }
    at += kFrameHeader + length;
    // A frame running past the end still fits, as a cut-off demo would. Returning here also keeps
    // `size - at` from wrapping around.
    if (at > size) return true;
  }
  return true;
}

void ReadQuakeWorld(DemoInput& in, EventSink& sink) {
  Framing framing(in, sink);
  QuakeWorldParser parser(sink);
  while (!framing.CutOff() && framing.Header(kFrameHeader)) {
    const float time = ByteReader::FloatAt(in.Data());
    const std::uint8_t type = in.Data()[4];
    switch (static_cast<QuakeWorldFrame>(type)) {
      case QuakeWorldFrame::UserCommand:
        in.Advance(kFrameHeader);
        parser.FrameTime(time);
        framing.Skip(kUserCommandBytes);
        break;
      case QuakeWorldFrame::SetSequences:
        in.Advance(kFrameHeader);
        parser.FrameTime(time);
        framing.Skip(kSequenceBytes);
        break;
      case QuakeWorldFrame::ServerPacket: {
        // This leaves only the switch; the five bytes already there make it a cut-off, which ends
        // the loop. The clock has not moved yet.
        if (!framing.Header(kPacketHeader)) break;
        const std::int32_t length = ByteReader::LongAt(in.Data() + kFrameHeader);
        in.Advance(kPacketHeader);
        parser.FrameTime(time);
        framing.Body(length, [&parser](ByteReader& r, bool partial) { parser.Packet(r, partial); });
        break;
      }
      default:
        framing.Damaged("not a QuakeWorld demo: unknown frame type " + std::to_string(type));
    }
  }
  if (!framing.CutOff() && !parser.Closed()) {
    framing.MarkCutOff("the demo ends without the disconnect that closes a finished recording");
  }
  // The parser finishes first, because the framing's finish sends OnEnd.
  parser.Finish();
  framing.Finish(parser.SawServerData(), "not a QuakeWorld demo: it holds no server data");
}

}  // namespace kelbo::demo
