#include "ByteReader.h"
#include "DemoReader.h"

#include <string>

namespace kelbo {
namespace {

constexpr std::int32_t kProtocolQuake2 = 34;
constexpr int kConfigLevelTitle = 0;
constexpr int kConfigMapModel = 33;
constexpr int kConfigPlayerSkins = 1312;
constexpr int kMaxClients = 256;

class Quake2Parser final {
 public:
  explicit Quake2Parser(DemoInfo& info) : info_(info) {}

  void Block(ByteReader& r) {
    while (!r.AtEnd()) Message(r);
  }

  bool SawServerData() const { return info_.protocol != 0; }
  std::optional<double> Duration() const {
    if (!sawFrame_) return std::nullopt;
    return (lastFrame_ - firstFrame_) * 0.1;
  }

 private:
  static void Coords(ByteReader& r, int n) { r.Skip(2 * n); }

  void Message(ByteReader& r) {
    const std::uint8_t op = r.Byte();
    switch (op) {
      case 1:  // muzzleflash
      case 2:
        r.Skip(2 + 1);
        return;
      case 3:
        return TempEntity(r);
      case 4:   // layout
      case 11:  // stufftext
      case 15:  // centerprint
        r.String();
        return;
      case 5:  // inventory
        r.Skip(256 * 2);
        return;
      case 6:  // nop
      case 7:  // disconnect
      case 8:  // reconnect
        return;
      case 9:
        return Sound(r);
      case 10:  // print, with its level
        r.Skip(1);
        r.String();
        return;
      case 12:
        return ServerData(r);
      case 13:
        return ConfigString(r);
      case 14: {  // spawnbaseline
        const std::uint32_t bits = EntityHeader(r);
        return EntityFields(r, bits);
      }
      case 16: {  // download
        const std::int16_t size = r.Short();
        r.Skip(1);
        if (size > 0) r.Skip(static_cast<std::size_t>(size));
        return;
      }
      case 17:
        return PlayerInfo(r);
      case 18:
      case 19:
        return PacketEntities(r);
      case 20:
        return Frame(r);
      default:
        r.Fail("unknown Quake 2 message " + std::to_string(op));
    }
  }

  void ServerData(ByteReader& r) {
    const std::int32_t protocol = r.Long();
    if (protocol != kProtocolQuake2) {
      throw UnsupportedProtocol("protocol " + std::to_string(protocol) +
                                " is not a protocol this analyzer reads (Quake 2 demos: 34)");
    }
    r.Skip(4 + 1);  // server count, attract flag
    const Text folder = r.String();
    r.Skip(2);  // player number
    const Text title = r.String();
    if (info_.protocol == 0) {
      info_.protocol = protocol;
      info_.gameFolder = folder;
      info_.levelTitle = title;
    }
  }

  void ConfigString(ByteReader& r) {
    const int index = r.Short();
    const Text value = r.String();
    if (index == kConfigLevelTitle && info_.levelTitle.empty()) info_.levelTitle = value;
    if (index == kConfigMapModel && info_.mapName.empty()) info_.mapName = MapNameFromModel(value);
    if (index >= kConfigPlayerSkins && index < kConfigPlayerSkins + kMaxClients) {
      // "name\model/skin"; an empty text is a player leaving.
      NotePlayerName(info_, value.substr(0, value.find('\\')));
    }
  }

  void Frame(ByteReader& r) {
    const std::int32_t frame = r.Long();
    r.Skip(4 + 1);  // delta frame, suppressed count
    r.Skip(r.Byte());
    if (!sawFrame_) firstFrame_ = frame;
    sawFrame_ = true;
    lastFrame_ = frame;
  }

  void Sound(ByteReader& r) {
    const std::uint8_t flags = r.Byte();
    r.Skip(1);
    if (flags & 1) r.Skip(1);
    if (flags & 2) r.Skip(1);
    if (flags & 16) r.Skip(1);
    if (flags & 8) r.Skip(2);
    if (flags & 4) Coords(r, 3);
  }

  static std::uint32_t EntityHeader(ByteReader& r) {
    std::uint32_t bits = r.Byte();
    if (bits & (1u << 7)) bits |= static_cast<std::uint32_t>(r.Byte()) << 8;
    if (bits & (1u << 15)) bits |= static_cast<std::uint32_t>(r.Byte()) << 16;
    if (bits & (1u << 23)) bits |= static_cast<std::uint32_t>(r.Byte()) << 24;
    return bits;
  }

  static std::uint32_t EntityNumber(ByteReader& r, std::uint32_t bits) {
    return bits & (1u << 8) ? r.UShort() : r.Byte();
  }

  // A field sent as a byte with the low bit, an int16 with the high one, an int32 with both.
  static void SizedField(ByteReader& r, std::uint32_t bits, int low, int high) {
    const bool l = bits & (1u << low);
    const bool h = bits & (1u << high);
    r.Skip(l && h ? 4 : h ? 2 : l ? 1 : 0);
  }

  static void EntityFields(ByteReader& r, std::uint32_t bits) {
    EntityNumber(r, bits);
    for (int bit : {11, 20, 21, 22}) {
      if (bits & (1u << bit)) r.Skip(1);
    }
    if (bits & (1u << 4)) r.Skip(1);
    if (bits & (1u << 17)) r.Skip(2);
    SizedField(r, bits, 16, 25);  // skin
    SizedField(r, bits, 14, 19);  // effects
    SizedField(r, bits, 12, 18);  // renderfx
    if (bits & (1u << 0)) Coords(r, 1);
    if (bits & (1u << 1)) Coords(r, 1);
    if (bits & (1u << 9)) Coords(r, 1);
    for (int bit : {10, 2, 3}) {
      if (bits & (1u << bit)) r.Skip(1);
    }
    if (bits & (1u << 24)) Coords(r, 3);
    if (bits & (1u << 26)) r.Skip(1);
    if (bits & (1u << 5)) r.Skip(1);
    if (bits & (1u << 27)) r.Skip(2);
  }

  static void PacketEntities(ByteReader& r) {
    for (;;) {
      const std::uint32_t bits = EntityHeader(r);
      ByteReader peek = r;
      if (EntityNumber(peek, bits) == 0) {
        r = peek;
        return;
      }
      if (bits & (1u << 6)) {
        r = peek;  // removal: no fields
        continue;
      }
      EntityFields(r, bits);
    }
  }

  static void PlayerInfo(ByteReader& r) {
    const std::uint16_t flags = r.UShort();
    if (flags & (1u << 0)) r.Skip(1);
    if (flags & (1u << 1)) r.Skip(6);
    if (flags & (1u << 2)) r.Skip(6);
    if (flags & (1u << 3)) r.Skip(1);
    if (flags & (1u << 4)) r.Skip(1);
    if (flags & (1u << 5)) r.Skip(2);
    if (flags & (1u << 6)) r.Skip(6);
    if (flags & (1u << 7)) r.Skip(3);
    if (flags & (1u << 8)) r.Skip(6);
    if (flags & (1u << 9)) r.Skip(3);
    if (flags & (1u << 12)) r.Skip(1);
    if (flags & (1u << 13)) r.Skip(1 + 6);
    if (flags & (1u << 10)) r.Skip(4);
    if (flags & (1u << 11)) r.Skip(1);
    if (flags & (1u << 14)) r.Skip(1);
    const std::uint32_t stats = r.ULong();
    for (int bit = 0; bit < 32; ++bit) {
      if (stats & (1u << bit)) r.Skip(2);
    }
  }

  static void TempEntity(ByteReader& r) {
    const std::uint8_t type = r.Byte();
    const auto pos = [&r] { Coords(r, 3); };
    switch (type) {
      case 0:
      case 1:
      case 2:
      case 4:
      case 9:
      case 12:
      case 13:
      case 14:
      case 26:
      case 30:
      case 42:
      case 43:
      case 44:
      case 46:
      case 55:
        pos();
        r.Skip(1);
        return;
      case 10:
      case 15:
      case 25:
      case 29:
        r.Skip(1);
        pos();
        r.Skip(2);
        return;
      case 3:
      case 11:
      case 23:
      case 27:
      case 34:
      case 41:
        pos();
        pos();
        return;
      case 5:
      case 6:
      case 7:
      case 8:
      case 17:
      case 18:
      case 20:
      case 21:
      case 22:
      case 28:
      case 35:
      case 45:
      case 47:
      case 48:
      case 49:
      case 51:
      case 52:
      case 53:
      case 54:
        pos();
        return;
      case 16:
      case 19:
      case 38:
      case 39:
        r.Skip(2);
        pos();
        pos();
        return;
      case 24:
        r.Skip(2);
        pos();
        pos();
        pos();
        return;
      case 33:
        r.Skip(4);
        pos();
        pos();
        return;
      case 36:
        pos();
        r.Skip(2);
        return;
      case 37:
        pos();
        pos();
        r.Skip(1);
        return;
      case 50:
        r.Skip(2);
        pos();
        return;
      case 40: {
        const std::int16_t id = r.Short();
        r.Skip(1);
        pos();
        r.Skip(1 + 1 + 2);
        if (id != -1) r.Skip(4);
        return;
      }
      default:
        r.Fail("unknown Quake 2 temp entity " + std::to_string(type));
    }
  }

  DemoInfo& info_;
  bool sawFrame_ = false;
  std::int32_t firstFrame_ = 0;
  std::int32_t lastFrame_ = 0;
};

}  // namespace

DemoInfo ReadQuake2Demo(const std::vector<unsigned char>& bytes) {
  DemoInfo info;
  info.format = DemoFormat::Quake2;
  info.size = bytes.size();
  ByteReader file(bytes.data(), bytes.size());
  Quake2Parser parser(info);
  bool ended = false;
  while (!file.AtEnd()) {
    if (file.Remaining() < 4) file.Fail("the demo is truncated: a block length is cut off");
    const std::int32_t length = file.Long();
    if (length == -1) {
      ended = true;
      break;
    }
    if (length < 0 || static_cast<std::size_t>(length) > file.Remaining()) {
      file.Fail("the demo is truncated or damaged: a block announces " + std::to_string(length) +
                " bytes but only " + std::to_string(file.Remaining()) + " remain");
    }
    ByteReader block = file.Sub(static_cast<std::size_t>(length));
    parser.Block(block);
    ++info.blocks;
  }
  if (!parser.SawServerData()) throw DemoError("not a Quake 2 demo: it holds no server data");
  if (ended && !file.AtEnd()) {
    file.Fail("not a Quake 2 demo: bytes follow its end marker");
  }
  info.durationSeconds = parser.Duration();
  return info;
}

}  // namespace kelbo
