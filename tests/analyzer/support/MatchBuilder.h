#pragma once

#include "DemoBuilder.h"

#include <string>
#include <vector>

namespace kelbo::testing {

// One printed line of a built match, and the scoreboard value it changes, if any.
struct Said {
  std::string line;
  int slot = -1;  // whose frags change with it; -1 none
  int frags = 0;
};

// A small Quake 1 deathmatch: the players named in slots 0, 1, ... with 0 frags at sign-on,
// then one line a second with its frag update.
inline std::vector<unsigned char> Quake1Match(const std::string& map,
                                              const std::vector<std::string>& players,
                                              const std::vector<Said>& lines) {
  Bytes info;
  info.U8(11).I32(15).U8(16).U8(1).Str("The Dark Zone");
  info.Str("maps/" + map + ".bsp").Str("progs/player.mdl").Str("").Str("weapons/ric1.wav").Str("");
  Bytes signon;
  signon.U8(7).F32(1.0f);
  for (std::size_t i = 0; i < players.size(); ++i) {
    const int slot = static_cast<int>(i);
    signon.U8(13).U8(slot).Str(players[i]).U8(14).U8(slot).I16(0).U8(17).U8(slot).U8(0x44);
  }
  Bytes demo;
  demo.Raw("-1\n").Append(Quake1Block(info)).Append(Quake1Block(signon));
  float t = 2.0f;
  for (const Said& s : lines) {
    Bytes b;
    b.U8(7).F32(t).U8(8).Str(s.line + "\n");
    if (s.slot >= 0) b.U8(14).U8(s.slot).I16(s.frags);
    demo.Append(Quake1Block(b));
    t += 1.0f;
  }
  Bytes end;
  end.U8(7).F32(t).U8(2);
  demo.Append(Quake1Block(end));
  return demo.data;
}

}  // namespace kelbo::testing
