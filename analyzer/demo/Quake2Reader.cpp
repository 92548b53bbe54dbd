/*
 * Reads a Quake 2 demo as a chain of length-prefixed blocks and turns the server messages in them
 * into events on an EventSink. ReadQuake2 takes off each block's length and hands the body to one
 * parser, which lives for the whole demo so that slots, frags and clock carry over between blocks.
 * A message does not tell its own length, so a handler must consume exactly its bytes, even for
 * content that is not used, or the next message code is read from the wrong place. Frame chooses
 * the base values that the following PlayerInfo builds on. FitsQuake2 judges raw bytes without a
 * parser.
 */
#include "DemoReader.h"
#include "FormatReaders.h"
#include "ReaderParts.h"

#include <string>

namespace kelbo::demo {
namespace {

constexpr std::int32_t kProtocolQuake2 = 34;

// The server messages of protocol 34.
enum class Quake2Op : std::uint8_t {
  MuzzleFlash = 1,
  MuzzleFlash2 = 2,
  TempEntity = 3,
  Layout = 4,
  Inventory = 5,
  Nop = 6,
  Disconnect = 7,
  Reconnect = 8,
  Sound = 9,
  Print = 10,
  StuffText = 11,
  ServerData = 12,
  ConfigString = 13,
  SpawnBaseline = 14,
  CenterPrint = 15,
  Download = 16,
  PlayerInfo = 17,
  PacketEntities = 18,
  DeltaPacketEntities = 19,
  Frame = 20,
};

// Config string indexes.
enum class Quake2Config : int {
  LevelTitle = 0,
  MaxClients = 30,
  MapModel = 33,  // the first model: the map
  // One text per player slot: index 1315 is slot 3, and the range up to General holds 1568 - 1312
  // = 256 slots.
  PlayerSkins = 1312,
  General = 1568,  // one past the last player's
};

// Index of the stat, and also its bit in the mask of a player info.
constexpr int kStatFrags = 14;
constexpr int kMovementFrozen = 4;  // pm_type while the intermission shows
// Stands where a block's length would, so it has to be tested before the value is used as a size.
constexpr std::int32_t kEndMarker = -1;
// The length in front of a block does not count these four bytes.
constexpr std::size_t kBlockHeader = 4;

class Quake2Parser final {
 public:
  explicit Quake2Parser(EventSink& sink) : sink_(sink), slots_(sink), prints_(sink), clock_(sink) {}

  void Block(ByteReader& r, bool partial) {
    ParseMessages(r, partial, [this](ByteReader& m) { Message(m); });
  }

  bool SawServerData() const { return sawServerData_; }
  void Finish() { prints_.Flush(); }

 private:
  static void Coords(ByteReader& r, std::size_t n) { r.Skip(2 * n); }

  // Each listed code returns from inside the switch, so only an unlisted one reaches the end. Its
  // length cannot be known, which is why parsing fails there instead of going on.
  void Message(ByteReader& r) {
    const std::uint8_t code = r.Byte();
    switch (static_cast<Quake2Op>(code)) {
      case Quake2Op::MuzzleFlash:
      case Quake2Op::MuzzleFlash2:
        r.Skip(2 + 1);
        return;
      case Quake2Op::TempEntity:
        return TempEntity(r);
      case Quake2Op::Layout:
        return Layout(r.View());
      case Quake2Op::StuffText:
        r.View();
        return;
      case Quake2Op::CenterPrint:
        return SendCentrePrint(sink_, r.View());
      case Quake2Op::Inventory:
        // Always 512 bytes; no count comes first.
        r.Skip(256 * 2);
        return;
      case Quake2Op::Nop:
      case Quake2Op::Disconnect:
      case Quake2Op::Reconnect:
        return;
      case Quake2Op::Sound:
        return Sound(r);
      case Quake2Op::Print: {
        const auto level = static_cast<PrintLevel>(r.Byte());
        prints_.Add(r.View(), level, level == PrintLevel::Chat, false);
        return;
      }
      case Quake2Op::ServerData:
        return ServerData(r);
      case Quake2Op::ConfigString:
        return ConfigString(r);
      case Quake2Op::SpawnBaseline: {
        // A baseline is coded like an entity update, so the same two steps get past it.
        const std::uint32_t bits = EntityHeader(r);
        return EntityFields(r, bits);
      }
      case Quake2Op::Download: {
        const std::int16_t size = r.Short();
        r.Skip(1);
        // The size is signed: zero or a negative value has no data behind it, and a negative one
        // cast to size_t would become a huge skip.
        if (size > 0) r.Skip(static_cast<std::size_t>(size));
        return;
      }
      case Quake2Op::PlayerInfo:
        return PlayerInfo(r);
      case Quake2Op::PacketEntities:
      case Quake2Op::DeltaPacketEntities:
        return PacketEntities(r);
      case Quake2Op::Frame:
        return Frame(r);
    }
    r.Fail("unknown Quake 2 message " + std::to_string(code));
  }

  void ServerData(ByteReader& r) {
    const std::int32_t protocol = r.Long();
    // Checked before the rest is read, because the fields below are laid out as in protocol 34.
    if (protocol != kProtocolQuake2) {
      throw UnsupportedProtocol("protocol " + std::to_string(protocol) +
                                " is not a protocol this analyzer reads (Quake 2 demos: 34)");
    }
    r.Skip(4 + 1);  // server count, attract flag
    LevelStart level;
    level.format = DemoFormat::Quake2;
    level.protocol = protocol;
    level.gameFolder = r.String();
    const std::int16_t player = r.Short();  // -1: a recorder without a slot
    if (player >= 0) level.recorderSlot = player;
    level.title = r.String();
    sawServerData_ = true;
    // Any negative number becomes -1, and PlayerInfo puts this slot into its frag updates.
    recorderSlot_ = player >= 0 ? player : -1;
    // With the old level's state forgotten, the first player info reports its frags even when they
    // are 0, and cannot count as an intermission.
    fragsKnown_ = false;
    frags_ = 0;
    movementKnown_ = false;
    movement_ = 0;
    // Flushed before the slots are cleared and the new level is announced, so that waiting text
    // still belongs to the old level.
    prints_.Flush();
    slots_.Clear();
    clock_.Restart();
    sink_.OnLevelStart(level);
  }

  void ConfigString(ByteReader& r) {
    const int index = r.Short();
    const std::string_view value = r.View();
    const int skins = static_cast<int>(Quake2Config::PlayerSkins);
    if (index >= skins && index < static_cast<int>(Quake2Config::General)) {
      // "name\model/skin"; an empty text is a player leaving.
      const std::size_t split = value.find('\\');
      // Starts empty instead of from the slot's current state, so an empty text clears the name
      // and the skin. "player\male/grunt" gives the name "player" and the skin "male/grunt";
      // without a backslash the whole text is the name.
      SlotState next;
      next.name = Text(value.substr(0, split));
      if (split != std::string_view::npos) next.skin = Text(value.substr(split + 1));
      slots_.Set(index - skins, next);
      return;
    }
    LevelInfo info;
    switch (static_cast<Quake2Config>(index)) {
      case Quake2Config::LevelTitle:
        info.title = Text(value);
        break;
      case Quake2Config::MaxClients:
        info.maxClients = NumberIn(value);
        // A text that gives no number sends nothing, rather than an info with no field set.
        if (!info.maxClients) return;
        break;
      case Quake2Config::MapModel:
        info.map = MapNameFromModel(Text(value));
        break;
      default:
        return;
    }
    sink_.OnLevelInfo(info);
  }

  void Layout(std::string_view layout) {
    Scoreboard board;
    board.entries = LayoutScores(layout);
    // A layout without usable score rows is not passed on as an empty scoreboard.
    if (!board.entries.empty()) sink_.OnScoreboard(board);
  }

  void Frame(ByteReader& r) {
    const std::int32_t frame = r.Long();
    const std::int32_t delta = r.Long();
    r.Skip(1);  // suppressed count
    // The inner read gives the number of bytes that follow it.
    r.Skip(r.Byte());
    // A frame that is no delta starts the player state from nothing.
    if (delta < 0) {
      // With no base, a frags stat missing from the next player info means 0, not the last known
      // value.
      pendingFrags_ = 0;
      pendingMovement_ = 0;
    } else {
      pendingFrags_ = frags_;
      pendingMovement_ = movement_;
    }
    // Frames are a tenth of a second apart: frame 125 is at 12.5 seconds.
    clock_.Set(static_cast<double>(frame) * 0.1);
  }

  // The flags decide the length. Flags 13 (1, 4 and 8) give 1 + 1 + 2 + 6 = 10 bytes.
  void Sound(ByteReader& r) {
    const std::uint8_t flags = r.Byte();
    std::size_t n = 1;  // sound number
    if (flags & 1) ++n;
    if (flags & 2) ++n;
    if (flags & 16) ++n;
    if (flags & 8) n += 2;
    if (flags & 4) n += 6;
    r.Skip(n);
  }

  // Reads one to four flag bytes; the top bit of each of the first three announces another. 0x81
  // then 0x02 gives 0x0281, and reading stops there because bit 15 is clear. A byte that was not
  // read leaves its bits 0, so the later tests fail too.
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
  static std::size_t SizedField(std::uint32_t bits, int low, int high) {
    const bool l = bits & (1u << low);
    const bool h = bits & (1u << high);
    // For the skin (bits 16 and 25): both set is 4 bytes, 25 alone 2, 16 alone 1, neither 0.
    return l && h ? 4 : h ? 2 : l ? 1 : 0;
  }

  // The reader must stand right behind the flag bytes, with the entity number still unread.
  // Lengths are only added up, so the order of the tests does not matter: bits 0, 1 and 14 give 2
  // + 2 + 1 = 5 bytes after the number.
  static void EntityFields(ByteReader& r, std::uint32_t bits) {
    EntityNumber(r, bits);
    std::size_t n = 0;
    for (int bit : {11, 20, 21, 22, 4, 10, 2, 3, 26, 5}) {  // models, frame, angles, sound, event
      if (bits & (1u << bit)) ++n;
    }
    if (bits & (1u << 17)) n += 2;  // frame as int16
    n += SizedField(bits, 16, 25);  // skin
    n += SizedField(bits, 14, 19);  // effects
    n += SizedField(bits, 12, 18);  // renderfx
    for (int bit : {0, 1, 9}) {     // origin
      if (bits & (1u << bit)) n += 2;
    }
    if (bits & (1u << 24)) n += 6;  // old origin
    if (bits & (1u << 27)) n += 2;  // solid
    r.Skip(n);
  }

  static void PacketEntities(ByteReader& r) {
    for (;;) {
      const std::uint32_t bits = EntityHeader(r);
      // The number is read on a copy because EntityFields reads it again. The copy replaces the
      // reader only where nothing follows the number: at the 0 that ends the list and at a
      // removal.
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

  // Keeps the movement type and the frags and steps over everything else. Fields that are not sent
  // keep the pending values, so Frame has to run first.
  void PlayerInfo(ByteReader& r) {
    const std::uint16_t flags = r.UShort();
    int movement = pendingMovement_;
    if (flags & (1u << 0)) movement = r.Byte();
    std::size_t n = 0;
    // Flags 0x0482 (bits 1, 7 and 10) give 6 + 3 + 4 = 13 bytes.
    if (flags & (1u << 1)) n += 6;
    if (flags & (1u << 2)) n += 6;
    if (flags & (1u << 3)) n += 1;
    if (flags & (1u << 4)) n += 1;
    if (flags & (1u << 5)) n += 2;
    if (flags & (1u << 6)) n += 6;
    if (flags & (1u << 7)) n += 3;
    if (flags & (1u << 8)) n += 6;
    if (flags & (1u << 9)) n += 3;
    if (flags & (1u << 12)) n += 1;
    if (flags & (1u << 13)) n += 1 + 6;
    if (flags & (1u << 10)) n += 4;
    if (flags & (1u << 11)) n += 1;
    if (flags & (1u << 14)) n += 1;
    r.Skip(n);
    const std::uint32_t stats = r.ULong();
    int frags = pendingFrags_;
    for (int bit = 0; bit < 32; ++bit) {
      if (!(stats & (1u << bit))) continue;
      // Each flagged stat is read, wanted or not, since the values lie back to back in bit order.
      // With bits 1 and 14 set, the second value is the frags.
      const std::int16_t value = r.Short();
      if (bit == kStatFrags) frags = value;
    }
    // Frozen from the level's first state on is a recorder that never moves (a camera), not
    // an intermission.
    const bool frozen =
        movementKnown_ && movement == kMovementFrozen && movement_ != kMovementFrozen;
    // Stored only after the comparison above, which needs the previous state. A change from 0 to 4
    // reports an intermission once; staying at 4 does not repeat it.
    movementKnown_ = true;
    movement_ = movement;
    if (frozen) sink_.OnIntermission();
    if (!fragsKnown_ || frags != frags_) {
      fragsKnown_ = true;
      frags_ = frags;
      FragUpdate update;
      update.slot = recorderSlot_;
      update.frags = frags;
      update.fromRecorderStat = true;
      sink_.OnFrags(update);
    }
  }

  // The types are grouped by the length of what follows them. An unknown type fails, as its length
  // cannot be told.
  static void TempEntity(ByteReader& r) {
    const std::uint8_t type = r.Byte();
    constexpr std::size_t pos = 3 * 2;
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
        r.Skip(pos + 1);
        return;
      case 10:
      case 15:
      case 25:
      case 29:
        r.Skip(1 + pos + 1 + 1);
        return;
      case 3:
      case 11:
      case 23:
      case 27:
      case 34:
      case 41:
        r.Skip(2 * pos);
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
        r.Skip(pos);
        return;
      case 16:
      case 19:
      case 38:
      case 39:
        r.Skip(2 + 2 * pos);
        return;
      case 24:
        r.Skip(2 + 3 * pos);
        return;
      case 33:
        r.Skip(4 + 2 * pos);
        return;
      case 36:
        r.Skip(pos + 2);
        return;
      case 37:
        r.Skip(2 * pos + 1);
        return;
      case 50:
        r.Skip(2 + pos);
        return;
      case 40: {
        // The length depends on this id: 13 bytes in all after the type when it is -1, otherwise
        // 17.
        const std::int16_t id = r.Short();
        r.Skip(1 + pos + 1 + 1 + 2);
        if (id != -1) r.Skip(4);
        return;
      }
      default:
        r.Fail("unknown Quake 2 temp entity " + std::to_string(type));
    }
  }

  EventSink& sink_;
  SlotTable slots_;
  PrintJoiner prints_;
  Clock clock_;
  bool sawServerData_ = false;
  int recorderSlot_ = -1;
  // The recording player's state as of the last player info, and the base the next one is a
  // delta from.
  bool fragsKnown_ = false;
  int frags_ = 0;
  bool movementKnown_ = false;
  int movement_ = 0;
  // Set by Frame for the next player info. They are kept apart from frags_ and movement_, which
  // must still hold the last seen values when PlayerInfo looks for a change.
  int pendingFrags_ = 0;
  int pendingMovement_ = 0;
};

// The layout's next token: a word, or a quoted text without its quotes.
std::string_view NextToken(std::string_view& text) {
  std::size_t at = 0;
  while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
  // The caller's view shrinks with each call, which is how repeated calls walk through the layout.
  // Tokens point into the same text and are valid only as long as it is.
  text.remove_prefix(at);
  if (text.empty()) return {};
  if (text.front() == '"') {
    const std::size_t close = text.find('"', 1);
    const std::size_t end = close == std::string_view::npos ? text.size() : close;
    const std::string_view token = text.substr(1, end - 1);
    // From "a b" c the token is a b, and the rest starts at the space before c. An unclosed quote
    // runs to the end of the text; there end + 1 would be past it, hence the minimum.
    text.remove_prefix(std::min(text.size(), end + 1));
    return token;
  }
  std::size_t end = 0;
  while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ') ++end;
  const std::string_view token = text.substr(0, end);
  text.remove_prefix(end);
  return token;
}

}  // namespace

// Returns slot and score pairs in the order of the text: client 0 32 3 12 50 7 gives (3, 12).
std::vector<std::pair<int, int>> LayoutScores(std::string_view layout) {
  std::vector<std::pair<int, int>> scores;
  for (std::string_view token = NextToken(layout); !token.empty(); token = NextToken(layout)) {
    // client x y slot score ping minutes; ctf x y slot score ping
    const int fields = token == "client" ? 6 : token == "ctf" ? 5 : 0;
    if (fields == 0) continue;
    std::optional<int> values[6];
    // Fields that are not needed are taken too, so that the scan goes on behind the row.
    for (int i = 0; i < fields; ++i) values[i] = NumberIn(NextToken(layout));
    // The slot comes from the demo's text, so a row outside the table, or without a number for
    // slot or score, is left out while later rows still count.
    if (values[2] && values[3] && *values[2] >= 0 && *values[2] < SlotTable::kSlots) {
      scores.emplace_back(*values[2], *values[3]);
    }
  }
  return scores;
}

// Bytes that run out in the middle of a block still fit, so the start of a longer recording is
// enough to judge by.
bool FitsQuake2(const unsigned char* bytes, std::size_t size) {
  // Every recording starts with the server data, in the first block's first message; only
  // the length framing is too weak a sign (a QuakeWorld demo's first time can read as one).
  if (size < kBlockHeader + 1 || ByteReader::LongAt(bytes) < 1 ||
      bytes[kBlockHeader] != static_cast<unsigned char>(Quake2Op::ServerData)) {
    return false;
  }
  std::size_t at = 0;
  for (int i = 0; i < kSniffBlocks; ++i) {
    if (at == size) return true;
    if (size - at < kBlockHeader) return true;
    const std::int32_t length = ByteReader::LongAt(bytes + at);
    // The marker fits only behind at least one block and as the very last bytes.
    if (length == kEndMarker) return i > 0 && at + kBlockHeader == size;
    if (length < 0 || static_cast<std::size_t>(length) > kLargestBlock) return false;
    at += kBlockHeader + static_cast<std::size_t>(length);
    // Must come before the next round, where size - at would wrap around if at were larger.
    if (at > size) return true;
  }
  return true;
}

void ReadQuake2(DemoInput& in, EventSink& sink) {
  Framing framing(in, sink);
  Quake2Parser parser(sink);
  bool ended = false;
  while (!framing.CutOff() && framing.Header(kBlockHeader)) {
    const std::int32_t length = ByteReader::LongAt(in.Data());
    in.Advance(kBlockHeader);
    if (length == kEndMarker) {
      ended = true;
      break;
    }
    framing.Body(length, [&parser](ByteReader& r, bool partial) { parser.Block(r, partial); });
  }
  if (ended && !in.AtEnd()) framing.Damaged("not a Quake 2 demo: bytes follow its end marker");
  // The game writes the marker when the recording stops; a demo without it was cut off.
  if (!ended && !framing.CutOff()) framing.MarkCutOff("the demo ends without its end marker");
  // The parser finishes first, so that its last printed text is out before the framing closes the
  // reading.
  parser.Finish();
  framing.Finish(parser.SawServerData(), "not a Quake 2 demo: it holds no server data");
}

}  // namespace kelbo::demo
