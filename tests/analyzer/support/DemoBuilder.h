#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kelbo::testing {

// Little-endian bytes for small demos written by the tests themselves.
class Bytes final {
 public:
  Bytes& U8(int v) {
    data.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  Bytes& I16(int v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  Bytes& I32(std::int64_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return U8(u & 0xFF).U8((u >> 8) & 0xFF).U8((u >> 16) & 0xFF).U8(u >> 24);
  }
  Bytes& F32(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return I32(u);
  }
  Bytes& Str(const std::string& s) {
    data.insert(data.end(), s.begin(), s.end());
    return U8(0);
  }
  Bytes& Raw(const std::string& s) {
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Append(const Bytes& other) {
    data.insert(data.end(), other.data.begin(), other.data.end());
    return *this;
  }
  std::size_t Size() const { return data.size(); }

  std::vector<unsigned char> data;
};

// A Quake 1 block: length, three view angles, the messages.
inline Bytes Quake1Block(const Bytes& messages) {
  Bytes b;
  b.I32(static_cast<std::int64_t>(messages.Size())).F32(0).F32(0).F32(0);
  return b.Append(messages);
}

// A small but complete Quake 1 demo: server info, a player name, two time stamps, a print,
// an entity update and the disconnect.
inline std::vector<unsigned char> Quake1Demo(std::int32_t protocol = 15,
                                             const std::string& player = "ranger",
                                             const std::string& title = "the Slipgate Complex") {
  Bytes info;
  info.U8(11).I32(protocol).U8(4).U8(1).Str(title);
  info.Str("maps/e1m1.bsp").Str("progs/player.mdl").Str("");
  info.Str("weapons/ric1.wav").Str("");
  Bytes play;
  play.U8(7).F32(1.5f).U8(13).U8(0).Str(player).U8(8).Str("hello\n");
  // Entity 1, origin x and angle y: flag bits 1 and 4 with the signal bit.
  play.U8(0x80 | 0x02 | 0x10).U8(1).I16(100).U8(64);
  Bytes end;
  end.U8(7).F32(11.5f).U8(2);
  Bytes demo;
  demo.Raw("-1\n").Append(Quake1Block(info)).Append(Quake1Block(play)).Append(Quake1Block(end));
  return demo.data;
}

// A Quake 2 demo: server data, the level title and map configstrings, one player, one frame,
// the end marker.
inline std::vector<unsigned char> Quake2Demo(std::int32_t protocol = 34,
                                             const std::string& player = "claire") {
  Bytes m;
  m.U8(12).I32(protocol).I32(1).U8(0).Str("baseq2").I16(0).Str("The Edge");
  m.U8(13).I16(33).Str("maps/q2dm1.bsp");
  m.U8(13).I16(1312).Str(player + "\\female/athena");
  Bytes f;
  f.U8(20).I32(100).I32(-1).U8(0).U8(0);
  f.U8(17).I16(0).I32(0);  // playerinfo: no fields, no stats
  f.U8(18).U8(0).U8(0);    // packet entities: number 0 ends the list
  Bytes g;
  g.U8(20).I32(130).I32(100).U8(0).U8(0).U8(17).I16(0).I32(0).U8(18).U8(0).U8(0);
  Bytes demo;
  demo.I32(static_cast<std::int64_t>(m.Size())).Append(m);
  demo.I32(static_cast<std::int64_t>(f.Size())).Append(f);
  demo.I32(static_cast<std::int64_t>(g.Size())).Append(g);
  demo.I32(-1);
  return demo.data;
}

// A QuakeWorld demo: one server packet with server data, the model list and a user info,
// a user command frame, and the disconnect the game closes a recording with.
inline std::vector<unsigned char> QuakeWorldDemo(std::int32_t protocol = 28,
                                                 const std::string& player = "Biff") {
  Bytes p;
  p.I32(1).I32(0);  // sequence, acknowledge
  p.U8(11).I32(protocol).I32(3).Str("qw").U8(0).Str("Introduction");
  for (int i = 0; i < 10; ++i) p.F32(1.0f);
  p.U8(45).U8(0).Str("maps/start.bsp").Str("progs/player.mdl").Str("").U8(0);
  p.U8(40).U8(0).I32(7).Str("\\name\\" + player + "\\team\\red");
  Bytes demo;
  demo.F32(2.0f).U8(1).I32(static_cast<std::int64_t>(p.Size())).Append(p);
  demo.F32(4.5f).U8(0);
  for (int i = 0; i < 36; ++i) demo.U8(0);
  Bytes end;
  end.I32(-1).U8(2).Str("EndOfDemo");
  demo.F32(4.5f).U8(1).I32(static_cast<std::int64_t>(end.Size())).Append(end);
  return demo.data;
}

// A QuakeWorld server's recording frame: milliseconds since the last, the type and slot, (for
// type 3, a slot mask of no one), the length and the messages.
inline void ServerFrame(Bytes& d, int ms, int type, int slot, const Bytes& messages) {
  d.U8(ms).U8(type | (slot << 3));
  if (type == 3) d.I32(0);
  d.I32(static_cast<std::int64_t>(messages.Size())).Append(messages);
}

// A server's server data (its level clock where a client's has the player) and model list.
inline Bytes ServerStart(const std::string& map = "dm4") {
  Bytes start;
  start.U8(11).I32(28).I32(1).Str("qw").F32(1234.5f).Str("The Abandoned Base");
  for (int i = 0; i < 10; ++i) start.F32(1.0f);
  start.U8(45).U8(0).Str("maps/" + map + ".bsp").Str("").U8(0);
  return start;
}

// A server's recording of one frame to everyone holding `messages`, closed as a server does.
inline std::vector<unsigned char> ServerDemoWith(const Bytes& messages) {
  Bytes d;
  ServerFrame(d, 0, 1, 0, ServerStart());
  ServerFrame(d, 10, 1, 0, messages);
  ServerFrame(d, 0, 1, 0, Bytes().U8(2).Str("EndOfDemo"));
  return d.data;
}

// A QuakeWorld server's recording: frames of milliseconds and a command, the messages with no
// packet header, the multi-view player info and set angle, a player's own frames, a frame to
// no one that holds no server messages, and the closing disconnect.
inline std::vector<unsigned char> ServerDemo() {
  Bytes d;
  const auto frame = [&d](int ms, int type, int slot, const Bytes& m) {
    ServerFrame(d, ms, type, slot, m);
  };
  Bytes start = ServerStart();
  start.U8(40).U8(0).I32(1).Str("\\name\\Al\\team\\red");
  start.U8(40).U8(3).I32(2).Str("\\name\\Eye\\*spectator\\1");
  frame(0, 1, 0, start);
  d.U8(10).U8(2).I32(5).I32(6);
  Bytes chat;
  chat.U8(8).U8(3).Str("Al: hi\n");
  frame(20, 4, 0, chat);
  frame(0, 4, 3, chat);  // the same line to the spectator
  Bytes own;
  own.U8(10).U8(0).U8(1).U8(2).U8(3);            // set angle, the player first
  own.U8(19).U8(5).U8(20).I16(1).I16(2).I16(3);  // damage taken
  frame(0, 4, 0, own);
  Bytes stats;
  stats.U8(3).U8(0).U8(80).U8(38).U8(15).I32(0x2000);
  frame(5, 5, 0, stats);
  frame(5, 3, 0, Bytes().U8(0xEE).U8(0xEE).U8(0xEE));
  Bytes play;
  // Origin x, weapon frame and model: flag bits 0, 10, 11 after the animation frame.
  play.U8(42).U8(0).I16(0x0C01).U8(7).I16(-64).U8(2).U8(9);
  play.U8(8).U8(2).Str("The match has begun!\n").U8(14).U8(0).I16(1);
  frame(5, 1, 0, play);
  frame(5, 1, 0, Bytes().U8(2).Str("EndOfDemo"));
  return d.data;
}

}  // namespace kelbo::testing
