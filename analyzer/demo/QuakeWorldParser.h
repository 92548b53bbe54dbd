#pragma once

// The server messages of protocol 28, as both QuakeWorld readers meet them: a client's
// recording (.qwd) and a server's (.mvd). Internal to the demo stage.

#include "ReaderParts.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelbo::demo {

inline constexpr std::int32_t kProtocolQuakeWorld = 28;

// The server messages of protocol 28.
enum class QuakeWorldOp : std::uint8_t {
  Nop = 1,
  Disconnect = 2,
  UpdateStat = 3,
  Sound = 6,
  Print = 8,
  StuffText = 9,
  SetAngle = 10,
  ServerData = 11,
  LightStyle = 12,
  UpdateFrags = 14,
  StopSound = 16,
  Damage = 19,
  SpawnStatic = 20,
  SpawnBaseline = 22,
  TempEntity = 23,
  SetPause = 24,
  CenterPrint = 26,
  KilledMonster = 27,
  FoundSecret = 28,
  SpawnStaticSound = 29,
  Intermission = 30,
  Finale = 31,
  CdTrack = 32,
  SellScreen = 33,
  SmallKick = 34,
  BigKick = 35,
  UpdatePing = 36,
  UpdateEnterTime = 37,
  UpdateStatLong = 38,
  MuzzleFlash = 39,
  UpdateUserInfo = 40,
  Download = 41,
  PlayerInfo = 42,
  Nails = 43,
  Choke = 44,
  ModelList = 45,
  SoundList = 46,
  PacketEntities = 47,
  DeltaPacketEntities = 48,
  MaxSpeed = 49,
  EntGravity = 50,
  SetInfo = 51,
  ServerInfo = 52,
  UpdatePl = 53,
};

// The server sends its whole info string to a connecting client as this command.
inline constexpr std::string_view kFullServerInfo = "fullserverinfo \"";

// A user info key that belongs to the slot's state; false for any other key.
inline bool ApplyUserInfo(SlotState& state, std::string_view key, std::string_view value) {
  if (key == "name") {
    state.name.assign(value.data(), value.size());
  } else if (key == "team") {
    state.team.assign(value.data(), value.size());
  } else if (key == "skin") {
    state.skin.assign(value.data(), value.size());
  } else if (key == "topcolor") {
    state.shirt = NumberIn(value).value_or(-1);
  } else if (key == "bottomcolor") {
    state.pants = NumberIn(value).value_or(-1);
  } else if (key == "*spectator") {
    state.spectator = !value.empty() && value != "0";
  } else {
    return false;
  }
  return true;
}

// A server info key that tells something about the level; false for any other key.
inline bool ApplyServerInfo(LevelInfo& info, std::string_view key, std::string_view value) {
  if (key == "map") {
    info.map = Text(value);
  } else if (key == "maxclients") {
    info.maxClients = NumberIn(value);
  } else if (key == "teamplay") {
    info.teamplay = NumberIn(value);
  } else if (key == "deathmatch") {
    info.deathmatch = NumberIn(value);
  } else {
    return false;
  }
  return true;
}

class QuakeWorldParser final {
 public:
  // `prints` takes the printed lines, `sink` everything else (the two differ where a reader
  // looks at the lines on their way). A multi-view parser reads a server's recording.
  QuakeWorldParser(EventSink& sink, EventSink& prints, bool multiView)
      : sink_(sink),
        printSink_(prints),
        slots_(sink),
        prints_(prints),
        clock_(sink),
        multiView_(multiView) {}
  explicit QuakeWorldParser(EventSink& sink) : QuakeWorldParser(sink, sink, false) {}

  void Packet(ByteReader& r, bool partial) {
    if (r.Remaining() >= 4) {
      ByteReader peek = r;
      // Connectionless: a command byte and text. The game closes every recording it stops with
      // one holding a disconnect.
      if (peek.Long() == -1) {
        closed_ =
            !peek.AtEnd() && peek.Byte() == static_cast<std::uint8_t>(QuakeWorldOp::Disconnect);
        return;
      }
    }
    if (partial && r.Remaining() < 8) return;
    r.Skip(8);  // sequence, acknowledge
    ParseMessages(r, partial, [this](ByteReader& m) { Message(m); });
  }

  // Server messages back to back, with no packet header (a server's recording).
  void Messages(ByteReader& r, bool partial) {
    ParseMessages(r, partial, [this](ByteReader& m) { Message(m); });
  }

  // Every frame starts with its time.
  void FrameTime(double seconds) {
    closed_ = false;
    clock_.Set(seconds);
    frameTime_ = seconds;
  }
  // The slot whose own view the frame's messages are (a server's recording); -1 for none.
  void FrameFor(int slot) { ownSlot_ = slot; }
  // Whether the last frame is the disconnect a finished recording ends with.
  bool Closed() const { return closed_; }
  bool SawServerData() const { return sawServerData_; }
  void Finish() { prints_.Flush(); }

 private:
  static void Coords(ByteReader& r, std::size_t n) { r.Skip(2 * n); }

  void Message(ByteReader& r) {
    const std::uint8_t code = r.Byte();
    switch (static_cast<QuakeWorldOp>(code)) {
      case QuakeWorldOp::Disconnect:
        // A server closes its recording with a disconnect that carries a text.
        if (multiView_) {
          r.View();
          closed_ = true;
        }
        return;
      case QuakeWorldOp::Nop:
      case QuakeWorldOp::KilledMonster:
      case QuakeWorldOp::FoundSecret:
      case QuakeWorldOp::SellScreen:
      case QuakeWorldOp::SmallKick:
      case QuakeWorldOp::BigKick:
        return;
      case QuakeWorldOp::UpdateStat: {
        const int stat = r.Byte();
        const int value = r.Byte();
        OwnStat(stat, value);
        return;
      }
      case QuakeWorldOp::Sound:
        return Sound(r);
      case QuakeWorldOp::Print: {
        const auto level = static_cast<PrintLevel>(r.Byte());
        const std::string_view text = r.View();
        if (CopyForAnother(level, text)) return;
        prints_.Add(text, level, level == PrintLevel::Chat, false);
        return;
      }
      case QuakeWorldOp::CenterPrint: {
        const std::string_view text = r.View();
        if (CopyForAnother(PrintLevel::High, text)) return;
        return SendCentrePrint(printSink_, text);
      }
      case QuakeWorldOp::StuffText:
        return StuffText(r.View());
      case QuakeWorldOp::Finale:
        r.View();
        sink_.OnIntermission();
        return;
      case QuakeWorldOp::SetAngle:
        r.Skip(multiView_ ? 1 + 3 : 3);  // a server's recording names the player first
        return;
      case QuakeWorldOp::ServerData:
        return ServerData(r);
      case QuakeWorldOp::LightStyle:
        r.Skip(1);
        r.View();
        return;
      case QuakeWorldOp::UpdateFrags: {
        FragUpdate frags;
        frags.slot = r.Byte();
        frags.frags = r.Short();
        sink_.OnFrags(frags);
        return;
      }
      case QuakeWorldOp::StopSound:
        r.Skip(2);
        return;
      case QuakeWorldOp::Damage: {
        OwnUpdate damage;
        damage.kind = OwnKind::Damage;
        damage.armour = r.Byte();
        damage.blood = r.Byte();
        Coords(r, 3);
        if (multiView_ && ownSlot_ >= 0) {
          damage.slot = ownSlot_;
          sink_.OnOwnUpdate(damage);
        }
        return;
      }
      case QuakeWorldOp::SpawnStatic:
        return Static(r);
      case QuakeWorldOp::SpawnBaseline:
        r.Skip(2);
        return Static(r);
      case QuakeWorldOp::TempEntity:
        return TempEntity(r);
      case QuakeWorldOp::SetPause:
        r.Skip(1);
        return;
      case QuakeWorldOp::SpawnStaticSound:
        Coords(r, 3);
        r.Skip(3);
        return;
      case QuakeWorldOp::Intermission:
        Coords(r, 3);
        r.Skip(3);
        sink_.OnIntermission();
        return;
      case QuakeWorldOp::CdTrack:
        r.Skip(1);
        return;
      case QuakeWorldOp::UpdatePing:
        r.Skip(1 + 2);
        return;
      case QuakeWorldOp::UpdateEnterTime:
        r.Skip(1 + 4);
        return;
      case QuakeWorldOp::UpdateStatLong: {
        const int stat = r.Byte();
        const std::int32_t value = r.Long();
        OwnStat(stat, value);
        return;
      }
      case QuakeWorldOp::MuzzleFlash:
        r.Skip(2);
        return;
      case QuakeWorldOp::UpdateUserInfo:
        return UserInfo(r);
      case QuakeWorldOp::Download:
        return Download(r);
      case QuakeWorldOp::PlayerInfo:
        return multiView_ ? MultiViewPlayerInfo(r) : PlayerInfo(r);
      case QuakeWorldOp::Nails:
        r.Skip(static_cast<std::size_t>(r.Byte()) * 6);
        return;
      case QuakeWorldOp::Choke:
        r.Skip(1);
        return;
      case QuakeWorldOp::ModelList:
        return List(r, true);
      case QuakeWorldOp::SoundList:
        return List(r, false);
      case QuakeWorldOp::PacketEntities:
        return PacketEntities(r);
      case QuakeWorldOp::DeltaPacketEntities:
        r.Skip(1);  // the frame it is a delta from
        return PacketEntities(r);
      case QuakeWorldOp::MaxSpeed:
      case QuakeWorldOp::EntGravity:
        r.Skip(4);
        return;
      case QuakeWorldOp::SetInfo: {
        const int slot = r.Byte();
        const std::string_view key = r.View();
        const std::string_view value = r.View();
        SlotState next = slots_.Get(slot);
        if (ApplyUserInfo(next, key, value)) slots_.Set(slot, next);
        return;
      }
      case QuakeWorldOp::ServerInfo: {
        const std::string_view key = r.View();
        const std::string_view value = r.View();
        LevelInfo info;
        if (ApplyServerInfo(info, key, value)) sink_.OnLevelInfo(info);
        return;
      }
      case QuakeWorldOp::UpdatePl:
        r.Skip(2);
        return;
    }
    r.Fail("unknown QuakeWorld message " + std::to_string(code));
  }

  void ServerData(ByteReader& r) {
    const std::int32_t protocol = r.Long();
    if (protocol != kProtocolQuakeWorld) {
      throw UnsupportedProtocol("protocol " + std::to_string(protocol) +
                                " is not a protocol this analyzer reads (QuakeWorld demos: 28)");
    }
    r.Skip(4);  // server count
    LevelStart level;
    level.format = DemoFormat::QuakeWorld;
    level.protocol = protocol;
    level.gameFolder = r.String();
    if (multiView_) {
      // The server's level clock where a client's recording has its player.
      r.Skip(4);
      level.recording = Recording::Server;
    } else {
      const std::uint8_t player = r.Byte();  // +128 for a spectator
      level.recorderSlot = player & 0x7F;
      level.recorderIsSpectator = (player & 0x80) != 0;
    }
    level.title = r.String();
    r.Skip(10 * 4);  // movement values
    sawServerData_ = true;
    prints_.Flush();
    slots_.Clear();
    sink_.OnLevelStart(level);
    clock_.Repeat();
  }

  void StuffText(std::string_view text) {
    const std::size_t at = text.find(kFullServerInfo);
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + kFullServerInfo.size());
    text = text.substr(0, text.find('"'));
    LevelInfo info;
    bool any = false;
    ForEachInfo(text, [&](std::string_view key, std::string_view value) {
      any = ApplyServerInfo(info, key, value) || any;
    });
    if (any) sink_.OnLevelInfo(info);
  }

  void UserInfo(ByteReader& r) {
    const int slot = r.Byte();
    r.Skip(4);  // user id
    const std::string_view info = r.View();
    // The whole user info: keys it lacks are unset.
    SlotState next;
    ForEachInfo(info, [&next](std::string_view key, std::string_view value) {
      ApplyUserInfo(next, key, value);
    });
    slots_.Set(slot, next);
  }

  void List(ByteReader& r, bool models) {
    const std::uint8_t start = r.Byte();
    bool first = true;
    for (std::string_view item = r.View(); !item.empty(); item = r.View()) {
      if (models && start == 0 && first) {
        LevelInfo info;
        info.map = MapNameFromModel(Text(item));
        sink_.OnLevelInfo(info);
      }
      first = false;
    }
    r.Skip(1);  // where the next part starts
  }

  static void Sound(ByteReader& r) {
    const std::uint16_t channel = r.UShort();
    std::size_t n = 1 + 3 * 2;  // sound number, origin
    if (channel & 0x8000) ++n;
    if (channel & 0x4000) ++n;
    r.Skip(n);
  }

  static void Download(ByteReader& r) {
    const std::int16_t size = r.Short();
    r.Skip(1);
    if (size > 0) r.Skip(static_cast<std::size_t>(size));
  }

  static void PlayerInfo(ByteReader& r) {
    r.Skip(1);  // slot
    const std::uint16_t flags = r.UShort();
    std::size_t n = 3 * 2 + 1;  // origin, frame
    if (flags & 1) ++n;
    if (flags & 2) {
      r.Skip(n);
      n = 0;
      const std::uint8_t bits = r.Byte();
      // Angles and moves are int16 (bits 0-4 and 7), buttons and impulse a byte (5, 6).
      for (int bit : {0, 1, 2, 3, 4, 7}) {
        if (bits & (1u << bit)) n += 2;
      }
      if (bits & 0x20) ++n;
      if (bits & 0x40) ++n;
      ++n;  // msec
    }
    for (int bit = 2; bit <= 4; ++bit) {
      if (flags & (1u << bit)) n += 2;
    }
    for (int bit = 5; bit <= 8; ++bit) {
      if (flags & (1u << bit)) ++n;
    }
    r.Skip(n);
  }

  // A server's recording sends each player's update as changes from the last: the flags name
  // the fields that follow.
  // A server's player update: origin and angles an int16 each (bits 0-5); effects, skin,
  // weapon frame and model a byte each (bits 6, 7, 10, 11).
  static const FieldSizes& PlayerFieldSizes() {
    static const FieldSizes sizes([](int bit) -> std::size_t {
      if (bit <= 5) return 2;
      return bit == 6 || bit == 7 || bit == 10 || bit == 11 ? 1 : 0;
    });
    return sizes;
  }

  // An entity update: model ... effects and the angles a byte each (bits 0-5, 12, 13), the
  // origin a coord each (bits 9-11).
  static const FieldSizes& EntityFieldSizes() {
    static const FieldSizes sizes([](int bit) -> std::size_t {
      if (bit <= 5 || bit == 12 || bit == 13) return 1;
      return bit >= 9 && bit <= 11 ? 2 : 0;
    });
    return sizes;
  }

  static void MultiViewPlayerInfo(ByteReader& r) {
    r.Skip(1);  // slot
    const std::uint16_t flags = r.UShort();
    // The animation frame, then the flagged fields.
    r.Skip(1 + PlayerFieldSizes().Of(flags));
  }

  // A server sends a line meant for several players to each in a frame of their own, at one
  // moment: the first player's copy stands for all, and one player's own repeats are kept.
  bool CopyForAnother(PrintLevel level, std::string_view text) {
    if (!multiView_ || ownSlot_ < 0) return false;
    if (frameTime_ != copiesTime_) {
      copies_.clear();
      copiesTime_ = frameTime_;
    }
    for (const SentCopy& copy : copies_) {
      if (copy.slot != ownSlot_ && copy.level == level && copy.text == text) return true;
    }
    copies_.push_back({ownSlot_, level, Text(text)});
    return false;
  }

  // A stat in a player's own frame; only a server's recording has them for every player.
  void OwnStat(int stat, std::int32_t value) {
    if (!multiView_ || ownSlot_ < 0) return;
    OwnUpdate update;
    update.slot = ownSlot_;
    update.stat = stat;
    update.value = value;
    sink_.OnOwnUpdate(update);
  }

  static void PacketEntities(ByteReader& r) {
    for (;;) {
      const std::uint32_t header = r.UShort();
      if (header == 0) return;
      if (header & (1u << 14)) continue;  // removal: nothing follows
      // The low nine bits are the entity number; the extra flag byte takes their place.
      std::uint32_t word = header & ~0x1FFu;
      if (word & (1u << 15)) word |= r.Byte();
      r.Skip(EntityFieldSizes().Of(word));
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

  EventSink& sink_;
  EventSink& printSink_;
  SlotTable slots_;
  PrintJoiner prints_;
  Clock clock_;
  bool multiView_;
  int ownSlot_ = -1;
  double frameTime_ = 0;
  struct SentCopy {
    int slot;
    PrintLevel level;
    Text text;
  };
  std::vector<SentCopy> copies_;  // the lines sent to single players at copiesTime_
  double copiesTime_ = -1;
  bool sawServerData_ = false;
  bool closed_ = false;
};

}  // namespace kelbo::demo
