#include "FormatReaders.h"
#include "ReaderParts.h"

#include <algorithm>
#include <string>

namespace kelbo::demo {
namespace {

constexpr std::int32_t kProtocolStandard = 15;
constexpr std::int32_t kProtocolFitz = 666;
constexpr std::int32_t kProtocolRmq = 999;

// The server messages of protocols 15, 666 and 999. An opcode with bit 7 set is an entity
// update instead.
enum class Quake1Op : std::uint8_t {
  Nop = 1,
  Disconnect = 2,
  UpdateStat = 3,
  Version = 4,
  SetView = 5,
  Sound = 6,
  Time = 7,
  Print = 8,
  StuffText = 9,
  SetAngle = 10,
  ServerInfo = 11,
  LightStyle = 12,
  UpdateName = 13,
  UpdateFrags = 14,
  ClientData = 15,
  StopSound = 16,
  UpdateColors = 17,
  Particle = 18,
  Damage = 19,
  SpawnStatic = 20,
  SpawnBaseline = 22,
  TempEntity = 23,
  SetPause = 24,
  SignonNum = 25,
  CenterPrint = 26,
  KilledMonster = 27,
  FoundSecret = 28,
  SpawnStaticSound = 29,
  Intermission = 30,
  Finale = 31,
  CdTrack = 32,
  SellScreen = 33,
  Cutscene = 34,
  // Protocols 666 and 999 only.
  Skybox = 37,
  Bf = 40,
  Fog = 41,
  SpawnBaseline2 = 42,
  SpawnStatic2 = 43,
  SpawnStaticSound2 = 44,
};

// Quake 1 prints mark a message's text with a leading byte.
constexpr char kChatMark = 1;
constexpr char kHighlightMark = 2;

// How coordinates and angles are sent; protocol 999 announces it in flag bits.
struct Encoding {
  std::size_t coordBytes = 2;
  std::size_t angleBytes = 1;
};

Encoding EncodingForFlags(std::uint32_t flags) {
  Encoding e;
  if (flags & (1u << 4)) {
    e.coordBytes = 4;  // float
  } else if (flags & (1u << 7)) {
    e.coordBytes = 4;  // int32 / 16
  } else if (flags & (1u << 3)) {
    e.coordBytes = 3;  // int16 + fraction byte
  }
  if (flags & (1u << 2)) {
    e.angleBytes = 4;
  } else if (flags & (1u << 1)) {
    e.angleBytes = 2;
  }
  return e;
}

class Quake1Parser final {
 public:
  explicit Quake1Parser(EventSink& sink) : sink_(sink), slots_(sink), prints_(sink), clock_(sink) {}

  void Block(ByteReader& r, bool partial) {
    ParseMessages(r, partial, [this](ByteReader& m) { Message(m); });
  }

  bool SawServerInfo() const { return protocol_ != 0; }
  void Finish() { prints_.Flush(); }

 private:
  bool Extended() const { return protocol_ == kProtocolFitz || protocol_ == kProtocolRmq; }
  void Coords(ByteReader& r, std::size_t n) { r.Skip(n * enc_.coordBytes); }
  void Angles(ByteReader& r, std::size_t n) { r.Skip(n * enc_.angleBytes); }

  void Message(ByteReader& r) {
    const std::uint8_t code = r.Byte();
    if (code & 0x80) return EntityUpdate(r, code);
    const auto op = static_cast<Quake1Op>(code);
    switch (op) {
      case Quake1Op::Nop:
      case Quake1Op::Disconnect:
      case Quake1Op::KilledMonster:
      case Quake1Op::FoundSecret:
      case Quake1Op::SellScreen:
        return;
      case Quake1Op::Intermission:
        sink_.OnIntermission();
        return;
      case Quake1Op::Finale:
      case Quake1Op::Cutscene:
        r.String();
        sink_.OnIntermission();
        return;
      case Quake1Op::UpdateStat:
        r.Skip(1 + 4);
        return;
      case Quake1Op::Version:
        r.Skip(4);
        return;
      case Quake1Op::SetView:
        return SetView(r.UShort());
      case Quake1Op::StopSound:
        r.Skip(2);
        return;
      case Quake1Op::Sound:
        return Sound(r);
      case Quake1Op::Time:
        clock_.Set(static_cast<double>(r.Float()));
        return;
      case Quake1Op::Print:
        return Print(r.View());
      case Quake1Op::CenterPrint:
        return CentrePrint(r.View());
      case Quake1Op::StuffText:
        r.View();
        return;
      case Quake1Op::SetAngle:
        Angles(r, 3);
        return;
      case Quake1Op::ServerInfo:
        return ServerInfo(r);
      case Quake1Op::LightStyle:
        r.Skip(1);
        r.View();
        return;
      case Quake1Op::UpdateName: {
        const int slot = r.Byte();
        SlotState next = slots_.Get(slot);
        next.name = r.String();
        slots_.Set(slot, next);
        return;
      }
      case Quake1Op::UpdateFrags: {
        FragUpdate frags;
        frags.slot = r.Byte();
        frags.frags = r.Short();
        sink_.OnFrags(frags);
        return;
      }
      case Quake1Op::ClientData:
        return ClientData(r);
      case Quake1Op::UpdateColors: {
        const int slot = r.Byte();
        const int colours = r.Byte();
        SlotState next = slots_.Get(slot);
        next.shirt = colours >> 4;
        next.pants = colours & 15;
        slots_.Set(slot, next);
        return;
      }
      case Quake1Op::Particle:
        Coords(r, 3);
        r.Skip(3 + 2);
        return;
      case Quake1Op::Damage:
        r.Skip(2);
        Coords(r, 3);
        return;
      case Quake1Op::SpawnStatic:
        return Static(r);
      case Quake1Op::SpawnBaseline:
        r.Skip(2);
        return Static(r);
      case Quake1Op::TempEntity:
        return TempEntity(r);
      case Quake1Op::SetPause:
      case Quake1Op::SignonNum:
        r.Skip(1);
        return;
      case Quake1Op::SpawnStaticSound:
        Coords(r, 3);
        r.Skip(3);
        return;
      case Quake1Op::CdTrack:
        r.Skip(2);
        return;
      default:
        break;
    }
    if (Extended()) {
      switch (op) {
        case Quake1Op::Skybox:
          r.View();
          return;
        case Quake1Op::Bf:
          return;
        case Quake1Op::Fog:
          r.Skip(4 + 2);
          return;
        case Quake1Op::SpawnBaseline2:
          r.Skip(2);
          return Static2(r);
        case Quake1Op::SpawnStatic2:
          return Static2(r);
        case Quake1Op::SpawnStaticSound2:
          Coords(r, 3);
          r.Skip(2 + 2);
          return;
        default:
          break;
      }
    }
    r.Fail("unknown Quake 1 message " + std::to_string(code));
  }

  void Print(std::string_view text) {
    bool chat = false;
    bool highlighted = false;
    if (!text.empty() && (text[0] == kChatMark || text[0] == kHighlightMark)) {
      chat = text[0] == kChatMark;
      highlighted = text[0] == kHighlightMark;
      text.remove_prefix(1);
    }
    prints_.Add(text, PrintLevel::Low, chat, highlighted);
  }

  void CentrePrint(std::string_view text) {
    PrintLine line;
    line.centre = true;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    line.text.assign(text.data(), text.size());
    sink_.OnPrint(line);
  }

  // The entity the recording player views is its own, slot + 1.
  void SetView(int entity) {
    if (entity < 1 || entity > maxClients_ || entity - 1 == recorderSlot_) return;
    recorderSlot_ = entity - 1;
    LevelInfo info;
    info.recorderSlot = recorderSlot_;
    sink_.OnLevelInfo(info);
  }

  void ServerInfo(ByteReader& r) {
    const std::int32_t protocol = r.Long();
    if (protocol != kProtocolStandard && protocol != kProtocolFitz && protocol != kProtocolRmq) {
      throw UnsupportedProtocol("protocol " + std::to_string(protocol) +
                                " is not a protocol this analyzer reads (Quake 1 demos: 15, "
                                "666 or 999)");
    }
    protocol_ = protocol;
    enc_ = protocol == kProtocolRmq ? EncodingForFlags(r.ULong()) : Encoding{};
    LevelStart level;
    level.format = DemoFormat::Quake1;
    level.protocol = protocol;
    level.maxClients = r.Byte();
    level.gameType = r.Byte();
    level.title = r.String();
    bool first = true;
    for (std::string_view model = r.View(); !model.empty(); model = r.View()) {
      if (first) level.map = MapNameFromModel(Text(model));
      first = false;
    }
    while (!r.View().empty()) {
    }
    maxClients_ = level.maxClients;
    recorderSlot_ = -1;
    prints_.Flush();
    slots_.Clear();
    clock_.Restart();
    sink_.OnLevelStart(level);
  }

  void Sound(ByteReader& r) {
    const std::uint8_t mask = r.Byte();
    if (mask & 1) r.Skip(1);
    if (mask & 2) r.Skip(1);
    const bool wide = Extended();
    r.Skip(wide && (mask & 8) ? 3 : 2);
    r.Skip(wide && (mask & 16) ? 2 : 1);
    Coords(r, 3);
  }

  void ClientData(ByteReader& r) {
    std::uint32_t bits = r.UShort();
    if (Extended()) {
      if (bits & (1u << 15)) bits |= static_cast<std::uint32_t>(r.Byte()) << 16;
      if (bits & (1u << 23)) bits |= static_cast<std::uint32_t>(r.Byte()) << 24;
    }
    std::size_t n = 4 + 2 + 6;  // items, health, ammo and the active weapon
    for (int bit : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14}) {
      if (bits & (1u << bit)) ++n;
    }
    if (Extended()) {
      for (int bit : {16, 17, 18, 19, 20, 21, 22, 24, 25}) {
        if (bits & (1u << bit)) ++n;
      }
    }
    r.Skip(n);
  }

  void EntityUpdate(ByteReader& r, std::uint8_t op) {
    std::uint32_t bits = op & 0x7F;
    if (bits & 1) bits |= static_cast<std::uint32_t>(r.Byte()) << 8;
    if (Extended()) {
      if (bits & (1u << 15)) bits |= static_cast<std::uint32_t>(r.Byte()) << 16;
      if (bits & (1u << 23)) bits |= static_cast<std::uint32_t>(r.Byte()) << 24;
    }
    std::size_t n = bits & (1u << 14) ? 2 : 1;
    for (int bit : {10, 6, 11, 12, 13}) {  // model, frame, colormap, skin, effects
      if (bits & (1u << bit)) ++n;
    }
    for (int bit : {1, 2, 3}) {  // origin
      if (bits & (1u << bit)) n += enc_.coordBytes;
    }
    for (int bit : {8, 4, 9}) {  // angles
      if (bits & (1u << bit)) n += enc_.angleBytes;
    }
    if (Extended()) {
      if (bits & (1u << 16)) ++n;                                 // alpha
      if (protocol_ == kProtocolRmq && (bits & (1u << 20))) ++n;  // scale
      for (int bit : {17, 18, 19}) {
        if (bits & (1u << bit)) ++n;
      }
    }
    r.Skip(n);
  }

  void Static(ByteReader& r) {
    r.Skip(4);  // model, frame, colormap, skin
    Coords(r, 3);
    Angles(r, 3);
  }

  void Static2(ByteReader& r) {
    const std::uint8_t flags = r.Byte();
    r.Skip(flags & 1 ? 2 : 1);
    r.Skip(flags & 2 ? 2 : 1);
    r.Skip(2);  // colormap, skin
    Coords(r, 3);
    Angles(r, 3);
    if (flags & 4) r.Skip(1);
  }

  void TempEntity(ByteReader& r) {
    const std::uint8_t type = r.Byte();
    switch (type) {
      case 5:
      case 6:
      case 9:
      case 13:
        r.Skip(2);
        Coords(r, 6);
        return;
      case 12:
        Coords(r, 3);
        r.Skip(2);
        return;
      default:
        Coords(r, 3);
        return;
    }
  }

  EventSink& sink_;
  SlotTable slots_;
  PrintJoiner prints_;
  Clock clock_;
  std::int32_t protocol_ = 0;
  Encoding enc_;
  int maxClients_ = 0;
  int recorderSlot_ = -1;
};

std::int32_t LongAt(const unsigned char* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

constexpr std::size_t kBlockHeader = 4 + 3 * 4;  // length, view angles
constexpr std::size_t kLongestCdLine = 11;

// The CD track line: an optional sign and digits, ended by a line feed. Its length with the
// line feed, or 0 when the bytes do not begin with one.
std::size_t CdLineLength(const unsigned char* bytes, std::size_t size) {
  std::size_t length = 0;
  while (length < size && bytes[length] != '\n') {
    const unsigned char c = bytes[length];
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !(c == '-' && length == 0)) return 0;
    if (++length > kLongestCdLine) return 0;
  }
  if (length == size || length == 0 || (length == 1 && bytes[0] == '-')) return 0;
  return length + 1;
}

}  // namespace

bool FitsQuake1(const unsigned char* bytes, std::size_t size) {
  std::size_t at = CdLineLength(bytes, size);
  if (at == 0) return false;
  for (int i = 0; i < kSniffBlocks; ++i) {
    if (at == size) return true;
    // A header the bytes end inside: more follows, or the demo is cut off there.
    if (size - at < kBlockHeader) return true;
    const std::int32_t length = LongAt(bytes + at);
    if (length < 0 || static_cast<std::size_t>(length) > kLargestBlock) return false;
    at += kBlockHeader + static_cast<std::size_t>(length);
    if (at > size) return true;
  }
  return true;
}

void ReadQuake1(DemoInput& in, EventSink& sink) {
  in.Ensure(kLongestCdLine + 1);
  const std::size_t cdLine = CdLineLength(in.Data(), in.Available());
  if (cdLine == 0) {
    // Only digits (and a leading sign) for longer than any track number: a line too long.
    std::size_t digits = 0;
    while (digits < in.Available() && digits <= kLongestCdLine &&
           ((in.Data()[digits] >= '0' && in.Data()[digits] <= '9') ||
            (digits == 0 && in.Data()[0] == '-'))) {
      ++digits;
    }
    const bool tooLong = digits > kLongestCdLine;
    throw DemoError(tooLong ? "not a Quake 1 demo: its CD track line is too long"
                            : "not a Quake 1 demo: it does not begin with a CD track number line");
  }
  in.Advance(cdLine);

  Framing framing(in, sink);
  Quake1Parser parser(sink);
  while (!framing.CutOff() && framing.Header(kBlockHeader)) {
    const std::int32_t length = LongAt(in.Data());
    in.Advance(kBlockHeader);
    framing.Body(length, [&parser](ByteReader& r, bool partial) { parser.Block(r, partial); });
  }
  parser.Finish();
  framing.Finish(parser.SawServerInfo(), "not a Quake 1 demo: it holds no server info");
}

}  // namespace kelbo::demo
