#pragma once

#include "KnownNames.h"
#include "Match.h"
#include "analyzer/demo/DemoInfo.h"
#include "common/Text.h"

#include <span>
#include <vector>

// Reading the games' death messages. A line is compared with the texts each game prints,
// with the names the section knows at that moment filled in, longest name first, so a name
// holding blanks or a pattern's own words still reads as one name.
namespace kelbo::stats {

struct Obituary {
  DeathKind kind = DeathKind::Kill;
  Text killer;   // empty for suicides and world deaths, and for Quake 1's unnamed team kill victims
  Text victim;   // empty where the line names none: Quake 1 and QuakeWorld team kills, and a
                 // kill whose victim's name was already emptied (one who had just left)
  Text weapon;   // a weapon name for kills and team kills; what killed for the others
  int cost = 1;  // frags the line takes from the one it costs (a kill gives the killer 1)
  bool modText = false;  // a mod's own kill text, read from its shape only
};

struct ObituaryReading {
  enum class Outcome { NotAnObituary, Read, UnknownNames };
  Outcome outcome = Outcome::NotAnObituary;
  Obituary obituary;
};

// A mod's own kill text from the configuration: head, first name, mid, second name, tail,
// compared as the games' own texts are.
struct KillText {
  Text head, mid, tail;
  bool victimFirst = true;
  Text weapon;  // kUnknownWeapon where none is given
};

// `names` are the names that can appear right now (kept as players come and go); the line is the
// printed text without its closing newline, raw bytes. The pattern words are compared with the
// alternate font masked, the names byte for byte. `own` are the configuration's kill texts, read
// after the game's own and before the shapes of mods' texts.
ObituaryReading ReadObituary(DemoFormat game, const Text& line, const KnownNames& names,
                             std::span<const KillText> own = {});

// The name a line such as "X entered the game" announces, or empty.
Text AnnouncedName(DemoFormat game, const Text& line);

}  // namespace kelbo::stats
