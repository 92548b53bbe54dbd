#include "ByteReader.h"
#include "DemoReader.h"

#include <string>

namespace kelbo {
namespace {

constexpr std::int32_t kProtocolStandard = 15;
constexpr std::int32_t kProtocolFitz = 666;
constexpr std::int32_t kProtocolRmq = 999;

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
  explicit Quake1Parser(DemoInfo& info) : info_(info) {}

  void Block(ByteReader& r) {
    while (!r.AtEnd()) Message(r);
  }

  bool SawServerInfo() const { return protocol_ != 0; }

 private:
  bool Extended() const { return protocol_ == kProtocolFitz || protocol_ == kProtocolRmq; }
  void Coords(ByteReader& r, int n) { r.Skip(n * enc_.coordBytes); }
  void Angles(ByteReader& r, int n) { r.Skip(n * enc_.angleBytes); }

  void Message(ByteReader& r) {
    const std::uint8_t op = r.Byte();
    if (op & 0x80) return EntityUpdate(r, op);
    switch (op) {
      case 1:   // nop
      case 2:   // disconnect
      case 27:  // killedmonster
      case 28:  // foundsecret
      case 30:  // intermission
      case 33:  // sellscreen
        return;
      case 3:  // updatestat
        r.Skip(1 + 4);
        return;
      case 4:  // version
        r.Skip(4);
        return;
      case 5:   // setview
      case 16:  // stopsound
        r.Skip(2);
        return;
      case 6:
        return Sound(r);
      case 7:
        Time(r.Float());
        return;
      case 8:   // print
      case 9:   // stufftext
      case 26:  // centerprint
      case 31:  // finale
      case 34:  // cutscene
        r.String();
        return;
      case 10:  // setangle
        Angles(r, 3);
        return;
      case 11:
        return ServerInfo(r);
      case 12:  // lightstyle
        r.Skip(1);
        r.String();
        return;
      case 13: {  // updatename
        r.Skip(1);
        NotePlayerName(info_, r.String());
        return;
      }
      case 14:  // updatefrags
        r.Skip(1 + 2);
        return;
      case 15:
        return ClientData(r);
      case 17:  // updatecolors
        r.Skip(2);
        return;
      case 18:  // particle
        Coords(r, 3);
        r.Skip(3 + 2);
        return;
      case 19:  // damage
        r.Skip(2);
        Coords(r, 3);
        return;
      case 20:  // spawnstatic
        return Static(r);
      case 22:  // spawnbaseline
        r.Skip(2);
        return Static(r);
      case 23:
        return TempEntity(r);
      case 24:  // setpause
      case 25:  // signonnum
        r.Skip(1);
        return;
      case 29:  // spawnstaticsound
        Coords(r, 3);
        r.Skip(3);
        return;
      case 32:  // cdtrack
        r.Skip(2);
        return;
      default:
        break;
    }
    if (Extended()) {
      switch (op) {
        case 37:  // skybox
          r.String();
          return;
        case 40:  // bf
          return;
        case 41:  // fog
          r.Skip(4 + 2);
          return;
        case 42:  // spawnbaseline2
          r.Skip(2);
          return Static2(r);
        case 43:  // spawnstatic2
          return Static2(r);
        case 44:  // spawnstaticsound2
          Coords(r, 3);
          r.Skip(2 + 2);
          return;
        default:
          break;
      }
    }
    r.Fail("unknown Quake 1 message " + std::to_string(op));
  }

  void Time(float t) {
    if (t != 0.0f && !sawTime_) {
      firstTime_ = t;
      sawTime_ = true;
    }
    if (sawTime_) info_.durationSeconds = static_cast<double>(t - firstTime_);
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
    r.Skip(1);  // maxclients
    const std::uint8_t gametype = r.Byte();
    const Text title = r.String();
    Text firstModel;
    for (Text model = r.String(); !model.empty(); model = r.String()) {
      if (firstModel.empty()) firstModel = model;
    }
    while (!r.String().empty()) {
    }
    // A demo that changes level announces again; the first level is the one reported.
    if (info_.protocol == 0) {
      info_.protocol = protocol;
      info_.levelTitle = title;
      info_.mapName = MapNameFromModel(firstModel);
      info_.deathmatch = gametype == 1;
    }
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
    if (bits & 1) r.Skip(1);
    if (bits & 2) r.Skip(1);
    for (int i = 0; i < 3; ++i) {
      if (bits & (1u << (2 + i))) r.Skip(1);
      if (bits & (1u << (5 + i))) r.Skip(1);
    }
    r.Skip(4);  // items
    if (bits & (1u << 12)) r.Skip(1);
    if (bits & (1u << 13)) r.Skip(1);
    if (bits & (1u << 14)) r.Skip(1);
    r.Skip(2 + 6);  // health, ammo and the active weapon
    if (Extended()) {
      for (int bit : {16, 17, 18, 19, 20, 21, 22, 24, 25}) {
        if (bits & (1u << bit)) r.Skip(1);
      }
    }
  }

  void EntityUpdate(ByteReader& r, std::uint8_t op) {
    std::uint32_t bits = op & 0x7F;
    if (bits & 1) bits |= static_cast<std::uint32_t>(r.Byte()) << 8;
    if (Extended()) {
      if (bits & (1u << 15)) bits |= static_cast<std::uint32_t>(r.Byte()) << 16;
      if (bits & (1u << 23)) bits |= static_cast<std::uint32_t>(r.Byte()) << 24;
    }
    r.Skip(bits & (1u << 14) ? 2 : 1);
    for (int bit : {10, 6, 11, 12, 13}) {
      if (bits & (1u << bit)) r.Skip(1);
    }
    if (bits & (1u << 1)) Coords(r, 1);
    if (bits & (1u << 8)) Angles(r, 1);
    if (bits & (1u << 2)) Coords(r, 1);
    if (bits & (1u << 4)) Angles(r, 1);
    if (bits & (1u << 3)) Coords(r, 1);
    if (bits & (1u << 9)) Angles(r, 1);
    if (Extended()) {
      if (bits & (1u << 16)) r.Skip(1);                                 // alpha
      if (protocol_ == kProtocolRmq && (bits & (1u << 20))) r.Skip(1);  // scale
      for (int bit : {17, 18, 19}) {
        if (bits & (1u << bit)) r.Skip(1);
      }
    }
  }

  void Static(ByteReader& r) {
    r.Skip(4);  // model, frame, colormap, skin
    for (int i = 0; i < 3; ++i) {
      Coords(r, 1);
      Angles(r, 1);
    }
  }

  void Static2(ByteReader& r) {
    const std::uint8_t flags = r.Byte();
    r.Skip(flags & 1 ? 2 : 1);
    r.Skip(flags & 2 ? 2 : 1);
    r.Skip(2);  // colormap, skin
    for (int i = 0; i < 3; ++i) {
      Coords(r, 1);
      Angles(r, 1);
    }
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

  DemoInfo& info_;
  std::int32_t protocol_ = 0;
  Encoding enc_;
  bool sawTime_ = false;
  float firstTime_ = 0;
};

}  // namespace

DemoInfo ReadQuake1Demo(const std::vector<unsigned char>& bytes) {
  DemoInfo info;
  info.format = DemoFormat::Quake1;
  info.size = bytes.size();
  ByteReader file(bytes.data(), bytes.size());

  // The CD track line: an optional sign and digits, ended by a line feed.
  std::size_t length = 0;
  while (length < bytes.size() && bytes[length] != '\n') {
    const unsigned char c = bytes[length];
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !(c == '-' && length == 0)) {
      throw DemoError("not a Quake 1 demo: it does not begin with a CD track number line");
    }
    if (++length > 11) throw DemoError("not a Quake 1 demo: its CD track line is too long");
  }
  if (length == bytes.size() || length == 0 || (length == 1 && bytes[0] == '-')) {
    throw DemoError("not a Quake 1 demo: it does not begin with a CD track number line");
  }
  file.Skip(length + 1);

  Quake1Parser parser(info);
  while (!file.AtEnd()) {
    if (file.Remaining() < 16) {
      file.Fail("the demo is truncated: a block header is cut off");
    }
    const std::int32_t blockLength = file.Long();
    file.Skip(12);  // view angles
    if (blockLength < 0 || static_cast<std::size_t>(blockLength) > file.Remaining()) {
      file.Fail("the demo is truncated or damaged: a block announces " +
                std::to_string(blockLength) + " bytes but only " +
                std::to_string(file.Remaining()) + " remain");
    }
    ByteReader block = file.Sub(static_cast<std::size_t>(blockLength));
    parser.Block(block);
    ++info.blocks;
  }
  if (!parser.SawServerInfo()) throw DemoError("not a Quake 1 demo: it holds no server info");
  return info;
}

}  // namespace kelbo
