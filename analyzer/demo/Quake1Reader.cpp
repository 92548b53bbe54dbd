#include "FormatReaders.h"
#include "ReaderParts.h"
#include "RunLookAhead.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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

// The messages of a fixed length, each stated once: its bytes after the opcode are `bytes` plus
// `coords` coordinates and `angles` angles in the encoding in force. A quiet one tells nothing
// but, at most, the time, so a block's messages can be stepped over it unread.
struct FixedMessage {
  Quake1Op op;
  std::uint8_t bytes;
  std::uint8_t coords;
  std::uint8_t angles;
  bool quiet;
  bool extended;  // protocols 666 and 999 only
};

constexpr FixedMessage kFixedMessages[] = {
    {Quake1Op::Nop, 0, 0, 0, true, false},
    {Quake1Op::KilledMonster, 0, 0, 0, true, false},
    {Quake1Op::FoundSecret, 0, 0, 0, true, false},
    {Quake1Op::SellScreen, 0, 0, 0, true, false},
    {Quake1Op::UpdateStat, 1 + 4, 0, 0, true, false},
    {Quake1Op::Version, 4, 0, 0, true, false},
    {Quake1Op::StopSound, 2, 0, 0, true, false},
    {Quake1Op::Time, 4, 0, 0, true, false},
    {Quake1Op::SetAngle, 0, 0, 3, true, false},
    {Quake1Op::Particle, 3 + 2, 3, 0, true, false},
    {Quake1Op::Damage, 2, 3, 0, true, false},
    {Quake1Op::SpawnStatic, 4, 3, 3, true, false},
    {Quake1Op::SpawnBaseline, 2 + 4, 3, 3, true, false},
    {Quake1Op::SetPause, 1, 0, 0, true, false},
    {Quake1Op::SignonNum, 1, 0, 0, true, false},
    {Quake1Op::SpawnStaticSound, 3, 3, 0, true, false},
    {Quake1Op::CdTrack, 2, 0, 0, true, false},
    {Quake1Op::Bf, 0, 0, 0, true, true},
    {Quake1Op::Fog, 4 + 2, 0, 0, true, true},
    {Quake1Op::SpawnStaticSound2, 2 + 2, 3, 0, true, true},
    // These send events, read field by field.
    {Quake1Op::Disconnect, 0, 0, 0, false, false},
    {Quake1Op::Intermission, 0, 0, 0, false, false},
    {Quake1Op::SetView, 2, 0, 0, false, false},
    {Quake1Op::UpdateFrags, 1 + 2, 0, 0, false, false},
    {Quake1Op::UpdateColors, 1 + 1, 0, 0, false, false},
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

constexpr std::size_t kBlockHeader = 4 + 3 * 4;  // length, view angles

// Blocks whose first runs of entity updates are measured together.
constexpr std::size_t kAheadBlocks = 32;

class Quake1Parser final {
 public:
  explicit Quake1Parser(EventSink& sink) : sink_(sink), slots_(sink), prints_(sink), clock_(sink) {
    SetSizes();
    SetQuietSizes();
  }

  void Block(ByteReader& r, bool partial) {
    ParseMessages(r, partial, [this](ByteReader& m) {
      // Runs of entity updates, the bulk of every block, are measured straight from the bytes;
      // one that does not fit is left to EntityUpdate to refuse.
      const std::optional<std::size_t> ahead = ahead_.Take(m.FileOffset());
      const std::size_t run = ahead        ? *ahead
                              : Extended() ? EntityRun<true>(m.Here(), m.Remaining())
                                           : EntityRun<false>(m.Here(), m.Remaining());
      if (run > 0) closed_ = false;
      m.Skip(run);
      // Then the messages that tell nothing, or only the time, measured the same way; the
      // rest, and one that does not fit, go the long way.
      while (!m.AtEnd()) {
        const unsigned char* at = m.Here();
        const std::size_t n = QuietLength(at);
        if (n == 0 || n > m.Remaining()) break;
        closed_ = false;
        if (at[0] == static_cast<std::uint8_t>(Quake1Op::Time))
          clock_.Set(static_cast<double>(ByteReader::FloatAt(at + 1)));
        m.Skip(n);
        if (!m.AtEnd() && (*m.Here() & 0x80) != 0) return;
      }
      if (!m.AtEnd()) Message(m);
    });
  }

  // Measures the first run of entity updates of each of the next whole blocks in `data`
  // (`size` bytes at file offset `offset`) together, once the runs measured before are behind.
  void LookAhead(const unsigned char* data, std::size_t size, std::uint64_t offset) {
    if (!ahead_.Due(offset) || protocol_ == 0) return;
    ahead_.Begin();
    std::size_t at = 0;
    for (std::size_t blocks = 0; blocks < kAheadBlocks && size - at >= kBlockHeader; ++blocks) {
      const std::int32_t length = ByteReader::LongAt(data + at);
      if (length < 0 || static_cast<std::size_t>(length) > size - at - kBlockHeader) break;
      const unsigned char* body = data + at + kBlockHeader;
      const unsigned char* end = body + length;
      const unsigned char* run = nullptr;
      const Lead lead = LeadOf(body, end, run);
      // A new level changes the sizes: what follows it is measured when it is reached.
      if (lead == Lead::NewLevel) break;
      if (lead == Lead::Run) ahead_.Add(offset + static_cast<std::uint64_t>(run - data), run, end);
      at += kBlockHeader + static_cast<std::size_t>(length);
    }
    ahead_.LookedUpTo(offset + at);
    if (Extended()) {
      ahead_.Measure([this](const unsigned char* p) { return UpdateSize<true>(p); });
    } else {
      ahead_.Measure([this](const unsigned char* p) { return UpdateSize<false>(p); });
    }
  }

  bool SawServerInfo() const { return protocol_ != 0; }
  // Whether the last message read is the disconnect a finished recording ends with.
  bool Closed() const { return closed_; }
  void Finish() { prints_.Flush(); }

 private:
  bool Extended() const { return protocol_ == kProtocolFitz || protocol_ == kProtocolRmq; }

  enum class Lead { Run, NoRun, NewLevel };

  // What a block's body begins with, up to its first entity update (`run`), read without
  // sending anything: only messages whose length is plain from their bytes may come first.
  Lead LeadOf(const unsigned char* p, const unsigned char* end, const unsigned char*& run) const {
    while (p < end) {
      if ((*p & 0x80) != 0) {
        run = p;
        return Lead::Run;
      }
      std::size_t n = QuietLength(p);
      if (n == 0) {
        const auto text = [p, end](std::size_t from) -> std::size_t {
          if (from >= static_cast<std::size_t>(end - p)) return 0;
          const void* nul = std::memchr(p + from, 0, static_cast<std::size_t>(end - p) - from);
          return nul == nullptr ? 0 : static_cast<const unsigned char*>(nul) - p + 1;
        };
        switch (static_cast<Quake1Op>(*p)) {
          case Quake1Op::ServerInfo:
            return Lead::NewLevel;
          case Quake1Op::Print:
          case Quake1Op::CenterPrint:
          case Quake1Op::StuffText:
            n = text(1);
            break;
          case Quake1Op::UpdateName:
            n = text(2);
            break;
          default:
            n = leadSize_[*p];
            if (n == 0) return Lead::NoRun;
            break;
        }
      }
      if (n == 0 || n > static_cast<std::size_t>(end - p)) return Lead::NoRun;
      p += n;
    }
    return Lead::NoRun;
  }

  // The bytes an entity update at `at` takes; the flag bytes after the first are loaded
  // before it is known whether they are there (the input's slack makes that safe) and
  // masked off when not, so the length takes no branch.
  template <bool kExtended>
  std::size_t UpdateSize(const unsigned char* at) const {
    if constexpr (kExtended) {
      const std::uint32_t b1 = at[1] & (0u - (at[0] & 1u));
      const std::uint32_t b2 = at[2] & (0u - (b1 >> 7));
      const std::uint32_t b3 = at[3] & (0u - (b2 >> 7));
      return entitySize_.Part(0, at[0]) + entitySize_.Part(1, b1) + entitySize_.Part(2, b2) +
             entitySize_.Part(3, b3);
    } else {
      return entityPairSize_[ByteReader::UShortAt(at)];
    }
  }

  // The length of the message at `at` when it sends no event but the time, from its first
  // bytes (the input's slack covers those past the block); 0 for any other message. These
  // are most of what is not an entity update.
  std::size_t QuietLength(const unsigned char* at) const {
    const std::uint8_t code = at[0];
    const std::size_t coords = 3 * enc_.coordBytes;
    if (code == static_cast<std::uint8_t>(Quake1Op::TempEntity)) return tempEntitySize_[at[1]];
    if (code == static_cast<std::uint8_t>(Quake1Op::ClientData)) {
      std::uint32_t bits = ByteReader::UShortAt(at + 1);
      std::size_t header = 3;
      if (Extended()) {
        if (bits & (1u << 15)) bits |= static_cast<std::uint32_t>(at[header++]) << 16;
        if (bits & (1u << 23)) bits |= static_cast<std::uint32_t>(at[header++]) << 24;
      }
      return header + 4 + 2 + 6 + clientDataSize_.Of(bits);
    }
    if (code == static_cast<std::uint8_t>(Quake1Op::Sound)) {
      const std::uint8_t mask = at[1];
      const bool wide = Extended();
      return 2 + (mask & 1) + ((mask >> 1) & 1) + (wide && (mask & 8) ? 3 : 2) +
             (wide && (mask & 16) ? 2 : 1) + coords;
    }
    return fixedSize_[code];
  }

  // The lengths QuietLength looks up, for the encoding in force.
  void SetQuietSizes() {
    const std::size_t c = enc_.coordBytes;
    const std::size_t a = enc_.angleBytes;
    for (std::size_t type = 0; type < 256; ++type) {
      const bool line = type == 5 || type == 6 || type == 9 || type == 13;
      tempEntitySize_[type] = static_cast<std::uint8_t>(2 + (line         ? 2 + 6 * c
                                                             : type == 12 ? 3 * c + 2
                                                                          : 3 * c));
    }
    fixedSize_.fill(0);
    leadSize_.fill(0);
    for (const FixedMessage& m : kFixedMessages) {
      if (m.extended && !Extended()) continue;
      const auto n = static_cast<std::uint8_t>(1 + m.bytes + m.coords * c + m.angles * a);
      leadSize_[static_cast<std::uint8_t>(m.op)] = n;
      if (m.quiet) fixedSize_[static_cast<std::uint8_t>(m.op)] = n;
    }
  }
  void Coords(ByteReader& r, std::size_t n) { r.Skip(n * enc_.coordBytes); }
  void Angles(ByteReader& r, std::size_t n) { r.Skip(n * enc_.angleBytes); }

  // Entity updates are most of every demo: they stay on the short path, the rest is called.
  void Message(ByteReader& r) {
    const std::uint8_t code = r.Byte();
    if (code & 0x80) return EntityUpdate(r, code);
    OtherMessage(r, code);
  }

  [[gnu::noinline]] void OtherMessage(ByteReader& r, std::uint8_t code) {
    const auto op = static_cast<Quake1Op>(code);
    closed_ = op == Quake1Op::Disconnect;
    // A quiet message comes here only when it does not fit its block: skipping it refuses it.
    if (const std::size_t n = QuietLength(r.Here() - 1); n != 0) return r.Skip(n - 1);
    switch (op) {
      case Quake1Op::Disconnect:
        return;
      case Quake1Op::Intermission:
        sink_.OnIntermission();
        return;
      case Quake1Op::Finale:
      case Quake1Op::Cutscene:
        r.String();
        sink_.OnIntermission();
        return;
      case Quake1Op::SetView:
        return SetView(r.UShort());
      case Quake1Op::Print:
        return Print(r.View());
      case Quake1Op::CenterPrint:
        return SendCentrePrint(sink_, r.View());
      case Quake1Op::StuffText:
        r.View();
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
      case Quake1Op::UpdateColors: {
        const int slot = r.Byte();
        const int colours = r.Byte();
        SlotState next = slots_.Get(slot);
        next.shirt = colours >> 4;
        next.pants = colours & 15;
        slots_.Set(slot, next);
        return;
      }
      default:
        break;
    }
    if (Extended()) {
      switch (op) {
        case Quake1Op::Skybox:
          r.View();
          return;
        case Quake1Op::SpawnBaseline2:
          r.Skip(2);
          return Static2(r);
        case Quake1Op::SpawnStatic2:
          return Static2(r);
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

  // The entity the recording player views is its own, slot + 1.
  void SetView(int entity) {
    if (entity < 1 || entity > maxClients_ || entity - 1 == recorderSlot_) return;
    recorderSlot_ = entity - 1;
    LevelInfo info;
    info.recorderSlot = recorderSlot_;
    sink_.OnLevelInfo(info);
  }

  // The field sizes of the protocol and encoding in force, worked out once for each: a demo
  // that changes level announces the same ones again.
  void SetSizes() {
    for (const KnownSizes& known : knownSizes_) {
      if (known.protocol == protocol_ && known.enc.coordBytes == enc_.coordBytes &&
          known.enc.angleBytes == enc_.angleBytes) {
        entitySize_ = known.entity;
        clientDataSize_ = known.clientData;
        entityPairSize_ = known.entityPairs.get();
        return;
      }
    }
    std::uint32_t entityBytes = kEntityBytes;
    std::uint32_t clientDataBytes = kClientDataBytes;
    if (Extended()) {
      entityBytes |= kEntityBytesExtended | (protocol_ == kProtocolRmq ? kEntityScale : 0u);
      clientDataBytes |= kClientDataBytesExtended;
    }
    // The whole update: its opcode, the flag bytes each flag byte's top bit announces, the
    // entity number, then a byte per flagged byte field, a coord per origin axis and an angle
    // per angle, whatever their order.
    const std::uint32_t moreFlags = 1u | (Extended() ? (1u << 15) | (1u << 23) : 0u);
    entitySize_ = FieldSizes([&](int bit) -> std::size_t {
      const std::uint32_t flag = 1u << bit;
      if (flag & moreFlags) return 1;
      if (flag & entityBytes) return 1;
      if (flag & kEntityOrigin) return enc_.coordBytes;
      if (flag & kEntityAngles) return enc_.angleBytes;
      if (flag & kEntityLongNumber) return 1;  // two bytes instead of one
      return 0;
    });
    entitySize_.Add(2);
    clientDataSize_ =
        FieldSizes([&](int bit) -> std::size_t { return (1u << bit) & clientDataBytes ? 1 : 0; });
    // Without the extensions an update's length follows from its first two bytes alone.
    auto pairs = std::make_unique<std::uint8_t[]>(std::size_t{1} << 16);
    for (std::uint32_t first = 0; first < 256; ++first) {
      for (std::uint32_t second = 0; second < 256; ++second) {
        const std::uint32_t flags = first | ((first & 1) ? second << 8 : 0);
        pairs[first | (second << 8)] = static_cast<std::uint8_t>(entitySize_.Of(flags));
      }
    }
    entityPairSize_ = pairs.get();
    knownSizes_.push_back({protocol_, enc_, entitySize_, clientDataSize_, std::move(pairs)});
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
    // Runs measured with the old sizes are measured again.
    ahead_.Forget();
    SetSizes();
    SetQuietSizes();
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

  // The bytes the run of whole entity updates at p takes, up to `left`.
  template <bool kExtended>
  std::size_t EntityRun(const unsigned char* p, std::size_t left) const {
    std::size_t used = 0;
    while (used < left && (p[used] & 0x80) != 0) {
      const std::size_t n = UpdateSize<kExtended>(p + used);
      if (n > left - used) break;
      used += n;
    }
    return used;
  }

  // An update the run left: one that does not fit its block, refused where it runs out.
  void EntityUpdate(ByteReader& r, std::uint8_t op) {
    closed_ = false;
    const std::size_t start = r.FileOffset() - 1;
    std::uint32_t bits = op & 0x7F;
    if (bits & 1) bits |= static_cast<std::uint32_t>(r.Byte()) << 8;
    if (Extended()) {
      if (bits & (1u << 15)) bits |= static_cast<std::uint32_t>(r.Byte()) << 16;
      if (bits & (1u << 23)) bits |= static_cast<std::uint32_t>(r.Byte()) << 24;
    }
    r.Skip(entitySize_.Of(bits) - (r.FileOffset() - start));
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

  // Entity update flag bits: model, frame, colormap, skin, effects (a byte each); with 666
  // and 999 also alpha and the frame, model and lerp extensions; with 999 the scale.
  static constexpr std::uint32_t kEntityBytes =
      (1u << 10) | (1u << 6) | (1u << 11) | (1u << 12) | (1u << 13);
  static constexpr std::uint32_t kEntityBytesExtended =
      (1u << 16) | (1u << 17) | (1u << 18) | (1u << 19);
  static constexpr std::uint32_t kEntityScale = 1u << 20;
  static constexpr std::uint32_t kEntityOrigin = (1u << 1) | (1u << 2) | (1u << 3);
  static constexpr std::uint32_t kEntityAngles = (1u << 8) | (1u << 4) | (1u << 9);
  static constexpr std::uint32_t kEntityLongNumber = 1u << 14;
  // Client data flag bits with a byte each: view height, ideal pitch, punch and velocity per
  // axis, weapon frame, armour, weapon; with 666 and 999 the high bytes of the extensions.
  static constexpr std::uint32_t kClientDataBytes = 0xFFu | (1u << 12) | (1u << 13) | (1u << 14);
  static constexpr std::uint32_t kClientDataBytesExtended = (0x7Fu << 16) | (1u << 24) | (1u << 25);

  EventSink& sink_;
  SlotTable slots_;
  PrintJoiner prints_;
  Clock clock_;
  std::int32_t protocol_ = 0;
  Encoding enc_;
  struct KnownSizes {
    std::int32_t protocol;
    Encoding enc;
    FieldSizes entity;
    FieldSizes clientData;
    std::unique_ptr<std::uint8_t[]> entityPairs;
  };
  std::vector<KnownSizes> knownSizes_;  // one per protocol and encoding: a handful at most
  FieldSizes entitySize_;
  FieldSizes clientDataSize_;
  std::array<std::uint8_t, 256> tempEntitySize_{};  // the whole message, by its type
  std::array<std::uint8_t, 256> fixedSize_{};       // by opcode; 0: not quiet and fixed
  std::array<std::uint8_t, 256> leadSize_{};        // by opcode; 0: not of a fixed length
  const std::uint8_t* entityPairSize_ = nullptr;    // by the first two bytes, unextended only
  RunLookAhead ahead_;
  int maxClients_ = 0;
  int recorderSlot_ = -1;
  bool closed_ = false;
};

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
    const std::int32_t length = ByteReader::LongAt(bytes + at);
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
    parser.LookAhead(in.Data(), in.Available(), in.Offset());
    const std::int32_t length = ByteReader::LongAt(in.Data());
    in.Advance(kBlockHeader);
    framing.Body(length, [&parser](ByteReader& r, bool partial) { parser.Block(r, partial); });
  }
  // The game ends every recording it stops with a disconnect; a demo without one at its end
  // stopped with the client, between two blocks.
  if (!framing.CutOff() && !parser.Closed()) {
    framing.MarkCutOff("the demo ends without the disconnect that closes a finished recording");
  }
  parser.Finish();
  framing.Finish(parser.SawServerInfo(), "not a Quake 1 demo: it holds no server info");
}

}  // namespace kelbo::demo
