#include "ByteReader.h"
#include "DemoReader.h"

#include <string>

namespace kelbo {
namespace {

constexpr std::int32_t kProtocolQuakeWorld = 28;

// The value of one key in a "\key\value\key\value" info string.
Text InfoValue(const Text& info, const Text& key) {
  std::size_t at = 0;
  while (at < info.size()) {
    if (info[at] == '\\') ++at;
    const std::size_t keyEnd = info.find('\\', at);
    if (keyEnd == Text::npos) return {};
    const std::size_t valueEnd = std::min(info.find('\\', keyEnd + 1), info.size());
    if (info.compare(at, keyEnd - at, key) == 0) {
      return info.substr(keyEnd + 1, valueEnd - keyEnd - 1);
    }
    at = valueEnd;
  }
  return {};
}

class QuakeWorldParser final {
 public:
  explicit QuakeWorldParser(DemoInfo& info) : info_(info) {}

  void Packet(ByteReader& r) {
    if (r.Remaining() >= 4) {
      ByteReader peek = r;
      if (peek.Long() == -1) return;  // connectionless: a command byte and text, nothing for us
    }
    r.Skip(8);  // sequence, acknowledge
    while (!r.AtEnd()) Message(r);
  }

  bool SawServerData() const { return info_.protocol != 0; }

 private:
  static void Coords(ByteReader& r, int n) { r.Skip(2 * n); }

  void Message(ByteReader& r) {
    const std::uint8_t op = r.Byte();
    switch (op) {
      case 1:   // nop
      case 2:   // disconnect
      case 27:  // killedmonster
      case 28:  // foundsecret
      case 33:  // sellscreen
      case 34:  // smallkick
      case 35:  // bigkick
        return;
      case 3:  // updatestat
        r.Skip(2);
        return;
      case 6:
        return Sound(r);
      case 8:  // print, with its level
        r.Skip(1);
        r.String();
        return;
      case 9:   // stufftext
      case 26:  // centerprint
      case 31:  // finale
        r.String();
        return;
      case 10:  // setangle
        r.Skip(3);
        return;
      case 11:
        return ServerData(r);
      case 12:  // lightstyle
        r.Skip(1);
        r.String();
        return;
      case 14:  // updatefrags
        r.Skip(1 + 2);
        return;
      case 16:  // stopsound
        r.Skip(2);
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
        r.Skip(1);
        return;
      case 29:  // spawnstaticsound
        Coords(r, 3);
        r.Skip(3);
        return;
      case 30:  // intermission
        Coords(r, 3);
        r.Skip(3);
        return;
      case 32:  // cdtrack
        r.Skip(1);
        return;
      case 36:  // updateping
        r.Skip(1 + 2);
        return;
      case 37:  // updateentertime
        r.Skip(1 + 4);
        return;
      case 38:  // updatestatlong
        r.Skip(1 + 4);
        return;
      case 39:  // muzzleflash
        r.Skip(2);
        return;
      case 40:
        return UserInfo(r);
      case 41:
        return Download(r);
      case 42:
        return PlayerInfo(r);
      case 43:  // nails
        r.Skip(static_cast<std::size_t>(r.Byte()) * 6);
        return;
      case 44:  // choke
        r.Skip(1);
        return;
      case 45:
      case 46:
        return List(r, op == 45);
      case 47:
        return PacketEntities(r);
      case 48:  // delta from a given frame
        r.Skip(1);
        return PacketEntities(r);
      case 49:  // maxspeed
      case 50:  // entgravity
        r.Skip(4);
        return;
      case 51: {    // setinfo
        r.Skip(1);  // slot
        const Text key = r.String();
        const Text value = r.String();
        if (key == "name") NotePlayerName(info_, value);
        return;
      }
      case 52: {  // serverinfo
        const Text key = r.String();
        const Text value = r.String();
        if (key == "map" && info_.mapName.empty()) info_.mapName = value;
        return;
      }
      case 53:  // updatepl
        r.Skip(2);
        return;
      default:
        r.Fail("unknown QuakeWorld message " + std::to_string(op));
    }
  }

  void ServerData(ByteReader& r) {
    const std::int32_t protocol = r.Long();
    if (protocol != kProtocolQuakeWorld) {
      throw UnsupportedProtocol("protocol " + std::to_string(protocol) +
                                " is not a protocol this analyzer reads (QuakeWorld demos: 28)");
    }
    r.Skip(4);  // server count
    const Text folder = r.String();
    r.Skip(1);  // our player number, +128 for a spectator
    const Text title = r.String();
    r.Skip(10 * 4);  // movement values
    if (info_.protocol == 0) {
      info_.protocol = protocol;
      info_.gameFolder = folder;
      info_.levelTitle = title;
    }
  }

  void UserInfo(ByteReader& r) {
    r.Skip(1 + 4);  // slot, user id
    NotePlayerName(info_, InfoValue(r.String(), "name"));
  }

  void List(ByteReader& r, bool models) {
    const std::uint8_t start = r.Byte();
    bool first = true;
    for (Text item = r.String(); !item.empty(); item = r.String()) {
      if (models && start == 0 && first && info_.mapName.empty()) {
        info_.mapName = MapNameFromModel(item);
      }
      first = false;
    }
    r.Skip(1);  // where the next part starts
  }

  void Sound(ByteReader& r) {
    const std::uint16_t channel = r.UShort();
    if (channel & 0x8000) r.Skip(1);
    if (channel & 0x4000) r.Skip(1);
    r.Skip(1);
    Coords(r, 3);
  }

  void Download(ByteReader& r) {
    const std::int16_t size = r.Short();
    r.Skip(1);
    if (size > 0) r.Skip(static_cast<std::size_t>(size));
  }

  void PlayerInfo(ByteReader& r) {
    r.Skip(1);  // slot
    const std::uint16_t flags = r.UShort();
    Coords(r, 3);
    r.Skip(1);  // frame
    if (flags & 1) r.Skip(1);
    if (flags & 2) {
      const std::uint8_t bits = r.Byte();
      // Angles and moves are int16 (bits 0-4 and 7), buttons and impulse a byte (5, 6).
      for (int bit : {0, 1, 2, 3, 4, 7}) {
        if (bits & (1u << bit)) r.Skip(2);
      }
      if (bits & 0x20) r.Skip(1);
      if (bits & 0x40) r.Skip(1);
      r.Skip(1);  // msec
    }
    for (int bit = 2; bit <= 4; ++bit) {
      if (flags & (1u << bit)) r.Skip(2);
    }
    for (int bit = 5; bit <= 8; ++bit) {
      if (flags & (1u << bit)) r.Skip(1);
    }
  }

  void PacketEntities(ByteReader& r) {
    for (;;) {
      const std::uint32_t header = r.UShort();
      if (header == 0) return;
      if (header & (1u << 14)) continue;  // removal: nothing follows
      // The low nine bits are the entity number; the extra flag byte takes their place.
      std::uint32_t word = header & ~0x1FFu;
      if (word & (1u << 15)) word |= r.Byte();
      for (int bit : {2, 13, 3, 4, 5}) {  // model, frame, colormap, skin, effects
        if (word & (1u << bit)) r.Skip(1);
      }
      if (word & (1u << 9)) Coords(r, 1);
      if (word & (1u << 0)) r.Skip(1);
      if (word & (1u << 10)) Coords(r, 1);
      if (word & (1u << 12)) r.Skip(1);
      if (word & (1u << 11)) Coords(r, 1);
      if (word & (1u << 1)) r.Skip(1);
    }
  }

  static void Static(ByteReader& r) { r.Skip(4 + 3 * (2 + 1)); }

  static void TempEntity(ByteReader& r) {
    switch (r.Byte()) {
      case 2:
      case 12:
        r.Skip(1);
        Coords(r, 3);
        return;
      case 5:
      case 6:
      case 9:
        r.Skip(2);
        Coords(r, 6);
        return;
      default:
        Coords(r, 3);
        return;
    }
  }

  DemoInfo& info_;
};

}  // namespace

DemoInfo ReadQuakeWorldDemo(const std::vector<unsigned char>& bytes) {
  DemoInfo info;
  info.format = DemoFormat::QuakeWorld;
  info.size = bytes.size();
  ByteReader file(bytes.data(), bytes.size());
  QuakeWorldParser parser(info);
  bool sawFrame = false;
  float first = 0;
  float last = 0;
  while (!file.AtEnd()) {
    if (file.Remaining() < 5) file.Fail("the demo is truncated: a frame header is cut off");
    const float time = file.Float();
    const std::uint8_t type = file.Byte();
    if (type == 0) {
      if (file.Remaining() < 36) file.Fail("the demo is truncated: a user command is cut off");
      file.Skip(36);
    } else if (type == 1) {
      if (file.Remaining() < 4) file.Fail("the demo is truncated: a packet length is cut off");
      const std::int32_t length = file.Long();
      if (length < 0 || static_cast<std::size_t>(length) > file.Remaining()) {
        file.Fail("the demo is truncated or damaged: a packet announces " + std::to_string(length) +
                  " bytes but only " + std::to_string(file.Remaining()) + " remain");
      }
      ByteReader packet = file.Sub(static_cast<std::size_t>(length));
      parser.Packet(packet);
    } else if (type == 2) {
      if (file.Remaining() < 8) file.Fail("the demo is truncated: a sequence frame is cut off");
      file.Skip(8);
    } else {
      file.Fail("not a QuakeWorld demo: unknown frame type " + std::to_string(type));
    }
    if (!sawFrame) first = time;
    sawFrame = true;
    last = time;
    ++info.blocks;
  }
  if (!parser.SawServerData()) {
    throw DemoError("not a QuakeWorld demo: it holds no server data");
  }
  if (sawFrame) info.durationSeconds = static_cast<double>(last - first);
  return info;
}

}  // namespace kelbo
