#include "Obituary.h"

#include "KnownNames.h"
#include "Names.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <span>
#include <string_view>

namespace kelbo::stats {
namespace {

// Who a name in a pattern is.
enum class Role { None, Victim, Killer, Other };

// A printed line is head + first name + mid, or head + first name + mid + second name + tail.
struct Pattern {
  // Empty in all but one row. Only a row with a head has its first name start past byte 0.
  std::string_view head;
  Role first;
  // Without a second name this must run to the end of the line, and the tail is not looked at.
  std::string_view mid;
  Role second;
  std::string_view tail;
  const char* weapon;
  DeathKind kind;
  // Only the Quake 1 " suicides" row sets another value, 2. Make copies it unchanged into the
  // obituary.
  int cost = 1;
};

// Short forms for the rows below. Role::Other has none: it marks a name that must be known for its
// row to fit, but that Make stores neither as killer nor as victim.
constexpr DeathKind K = DeathKind::Kill;
constexpr DeathKind T = DeathKind::TeamKill;
constexpr DeathKind S = DeathKind::Suicide;
constexpr DeathKind W = DeathKind::WorldDeath;
constexpr Role V = Role::Victim;
constexpr Role A = Role::Killer;
constexpr Role N = Role::None;

// Quake 1 and QuakeWorld share their texts; those only QuakeWorld prints never occur in a
// Quake 1 demo, so one table serves both. Satan's power comes before the telefrag it extends.
constexpr Pattern kQuake1[] = {
    {"Satan's power deflects ", V, "'s telefrag", N, "", "Satan's power", W},
    {"", V, " was telefragged by ", Role::Other, "'s Satan's power", "Satan's power", W},
    {"", V, " was ax-murdered by ", A, "", "axe", K},
    {"", V, " chewed on ", A, "'s boomstick", "shotgun", K},
    {"", V, " ate 2 loads of ", A, "'s buckshot", "super shotgun", K},
    {"", V, " was nailed by ", A, "", "nailgun", K},
    {"", V, " was punctured by ", A, "", "super nailgun", K},
    {"", V, " eats ", A, "'s pineapple", "grenade launcher", K},
    {"", V, " was gibbed by ", A, "'s grenade", "grenade launcher", K},
    {"", V, " rides ", A, "'s rocket", "rocket launcher", K},
    {"", V, " was gibbed by ", A, "'s rocket", "rocket launcher", K},
    {"", V, " was brutalized by ", A, "'s quad rocket", "quad rocket", K},
    {"", V, " was smeared by ", A, "'s quad rocket", "quad rocket", K},
    {"", A, " rips ", V, " a new one", "quad rocket", K},
    {"", V, " accepts ", A, "'s shaft", "lightning gun", K},
    {"", V, " accepts ", A, "'s discharge", "lightning gun", K},
    {"", V, " was telefragged by ", A, "", "telefrag", K},
    {"", A, " squishes ", V, "", "squish", K},
    {"", A, " mows down a teammate", N, "", "", T},
    {"", A, " checks his glasses", N, "", "", T},
    {"", A, " gets a frag for the other team", N, "", "", T},
    {"", A, " loses another friend", N, "", "", T},
    {"", A, " squished a teammate", N, "", "", T},
    // A league server mod's own texts: the telefrag names only its victim.
    {"", V, " was telefragged by his teammate", N, "", "telefrag", T},
    {"", V, " gets a natural disaster from ", A, "", kUnknownWeapon, K},
    {"", V, " becomes bored with life", N, "", "rocket launcher", S},
    {"", V, " tries to put the pin back in", N, "", "grenade launcher", S},
    {"", V, " checks if his weapon is loaded", N, "", "rocket launcher", S},
    {"", V, " discharges into the water.", N, "", "lightning gun", S},
    {"", V, " discharges into the slime.", N, "", "lightning gun", S},
    {"", V, " discharges into the lava.", N, "", "lightning gun", S},
    {"", V, " electrocutes himself.", N, "", "lightning gun", S},
    {"", V, " suicides", N, "", "suicide", S, 2},
    {"", V, " discovers blast radius", N, "", "rocket launcher", S},
    {"", V, " cratered", N, "", "falling", W},
    {"", V, " sleeps with the fishes", N, "", "water", W},
    {"", V, " sucks it down", N, "", "water", W},
    {"", V, " gulped a load of slime", N, "", "slime", W},
    {"", V, " can't exist on slime alone", N, "", "slime", W},
    {"", V, " burst into flames", N, "", "lava", W},
    {"", V, " turned into hot slag", N, "", "lava", W},
    {"", V, " visits the Volcano God", N, "", "lava", W},
    {"", V, " blew up", N, "", "explosion", W},
    {"", V, " was squished", N, "", "crushed", W},
    {"", V, " fell to his death", N, "", "falling", W},
    {"", V, " was spiked", N, "", "trap", W},
    {"", V, " was zapped", N, "", "trap", W},
    {"", V, " ate a lavaball", N, "", "trap", W},
    {"", V, " tried to leave", N, "", "level exit", W},
    {"", V, " died", N, "", "world", W},
    {"", V, " was fed to the Rotfish", N, "", "monster", W},
    {"", V, " joins the Zombies", N, "", "monster", W},
    {"", V, " became one with Shub-Niggurath", N, "", "monster", W},
};

// Each row here starts with the victim and has no head, so the first loop of ReadObituary skips
// the whole table. The closing full stops count: a row without a second name has to match the rest
// of the line exactly.
constexpr Pattern kQuake2[] = {
    {"", V, " was blasted by ", A, "", "blaster", K},
    {"", V, " was gunned down by ", A, "", "shotgun", K},
    {"", V, " was blown away by ", A, "'s super shotgun", "super shotgun", K},
    {"", V, " was machinegunned by ", A, "", "machinegun", K},
    {"", V, " was cut in half by ", A, "'s chaingun", "chaingun", K},
    {"", V, " was popped by ", A, "'s grenade", "grenade launcher", K},
    {"", V, " was shredded by ", A, "'s shrapnel", "grenade launcher", K},
    {"", V, " ate ", A, "'s rocket", "rocket launcher", K},
    {"", V, " almost dodged ", A, "'s rocket", "rocket launcher", K},
    {"", V, " was melted by ", A, "'s hyperblaster", "hyperblaster", K},
    {"", V, " was railed by ", A, "", "railgun", K},
    {"", V, " saw the pretty lights from ", A, "'s BFG", "BFG", K},
    {"", V, " was disintegrated by ", A, "'s BFG blast", "BFG", K},
    {"", V, " couldn't hide from ", A, "'s BFG", "BFG", K},
    {"", V, " caught ", A, "'s handgrenade", "hand grenade", K},
    {"", V, " didn't see ", A, "'s handgrenade", "hand grenade", K},
    {"", V, " feels ", A, "'s pain", "hand grenade", K},
    {"", V, " tried to invade ", A, "'s personal space", "telefrag", K},
    {"", V, " was caught by ", A, "'s grapple", "grapple", K},
    {"", V, " suicides.", N, "", "suicide", S},
    {"", V, " tried to put the pin back in.", N, "", "hand grenade", S},
    {"", V, " tripped on his own grenade.", N, "", "grenade launcher", S},
    {"", V, " tripped on her own grenade.", N, "", "grenade launcher", S},
    {"", V, " tripped on its own grenade.", N, "", "grenade launcher", S},
    {"", V, " blew himself up.", N, "", "rocket launcher", S},
    {"", V, " blew herself up.", N, "", "rocket launcher", S},
    {"", V, " blew itself up.", N, "", "rocket launcher", S},
    {"", V, " should have used a smaller gun.", N, "", "BFG", S},
    {"", V, " killed himself.", N, "", "suicide", S},
    {"", V, " killed herself.", N, "", "suicide", S},
    {"", V, " killed itself.", N, "", "suicide", S},
    {"", V, " cratered.", N, "", "falling", W},
    {"", V, " was squished.", N, "", "crushed", W},
    {"", V, " sank like a rock.", N, "", "water", W},
    {"", V, " melted.", N, "", "slime", W},
    {"", V, " does a back flip into the lava.", N, "", "lava", W},
    {"", V, " blew up.", N, "", "explosion", W},
    {"", V, " found a way out.", N, "", "level exit", W},
    {"", V, " saw the light.", N, "", "laser", W},
    {"", V, " got blasted.", N, "", "blaster", W},
    {"", V, " was in the wrong place.", N, "", "world", W},
    {"", V, " died.", N, "", "world", W},
};

std::span<const Pattern> PatternsFor(DemoFormat game) {
  // Any format other than Quake 2 gets the shared table. Both tables are static, so the span stays
  // valid after the return.
  if (game == DemoFormat::Quake2) return kQuake2;
  return kQuake1;
}

// The games print their own words in the plain font, but a mod may not: compare them masked.
bool WordsAt(const Text& line, std::size_t at, std::string_view words) {
  if (at > line.size() || line.size() - at < words.size()) return false;
  return ReadsAs(std::string_view(line).substr(at, words.size()), words);
}

// `at` must not lie past the end of the line: the subtraction would wrap and compare would throw.
// Callers pass 0, or the length of a head that WordsAt has already found. An empty name fits at
// any valid position.
bool NameAt(const Text& line, std::size_t at, const Text& name) {
  return line.size() - at >= name.size() && line.compare(at, name.size(), name) == 0;
}

// The length of the note bot mods print after a name (" (skill 3)") at `at`, or 0.
std::size_t NoteAt(std::string_view line, std::size_t at) {
  static constexpr std::string_view kSkill = " (skill ";
  if (at > line.size() || !line.substr(at).starts_with(kSkill)) return 0;
  std::size_t end = at + kSkill.size();
  const std::size_t digits = end;
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  if (end == digits || end >= line.size() || line[end] != ')') return 0;
  return end + 1 - at;
}

// The known name `candidate` is, or is with a note after it; empty where it is none.
std::string_view KnownName(const KnownNames& names, std::string_view candidate) {
  if (names.Has(candidate)) return candidate;
  const std::size_t open = candidate.rfind(" (skill ");
  if (open != std::string_view::npos && open > 0 &&
      NoteAt(candidate, open) == candidate.size() - open && names.Has(candidate.substr(0, open))) {
    return candidate.substr(0, open);
  }
  return {};
}

Obituary Make(const Pattern& p, const Text& first, const Text& second) {
  Obituary o;
  o.kind = p.kind;
  o.weapon = p.weapon;
  o.cost = p.cost;
  const auto assign = [&o](Role role, const Text& name) {
    if (role == Role::Victim) o.victim = name;
    if (role == Role::Killer) o.killer = name;
  };
  assign(p.first, first);
  assign(p.second, second);
  // A kill text naming one name twice is two players who share it: the games print a
  // suicide in words of their own.
  return o;
}

bool ReadAfter(const Pattern& p, const Text& line, const Text& name, std::size_t rest,
               const KnownNames& names, Obituary& out);

// The pattern read with `name` as its first name, if the rest of the line fits.
bool ReadWith(const Pattern& p, const Text& line, const Text& name, const KnownNames& names,
              Obituary& out) {
  const std::size_t at = p.head.size();
  if (!NameAt(line, at, name)) return false;
  const std::size_t rest = at + name.size();
  // A note after the name (" (skill 1)") is no part of it.
  if (const std::size_t note = NoteAt(line, rest);
      note > 0 && ReadAfter(p, line, name, rest + note, names, out)) {
    return true;
  }
  return ReadAfter(p, line, name, rest, names, out);
}

// The rest of the pattern from `rest` on, the first name read.
bool ReadAfter(const Pattern& p, const Text& line, const Text& name, std::size_t rest,
               const KnownNames& names, Obituary& out) {
  if (p.second == Role::None) {
    if (line.size() - rest != p.mid.size() || !WordsAt(line, rest, p.mid)) return false;
    out = Make(p, name, {});
    return true;
  }
  if (!WordsAt(line, rest, p.mid)) return false;
  const std::size_t from = rest + p.mid.size();
  if (line.size() < from + p.tail.size()) return false;
  const std::size_t tailAt = line.size() - p.tail.size();
  if (!WordsAt(line, tailAt, p.tail)) return false;
  const std::string_view second =
      KnownName(names, std::string_view(line).substr(from, tailAt - from));
  if (second.empty()) return false;
  out = Make(p, name, Text(second));
  return true;
}

bool MentionsAFlag(const Text& line) {
  static constexpr std::string_view kFlag = "flag";
  for (std::size_t i = 0; i + kFlag.size() <= line.size(); ++i) {
    bool same = true;
    for (std::size_t j = 0; j < kFlag.size() && same; ++j) {
      const int c = std::tolower(static_cast<unsigned char>(MaskedByte(line[i + j])));
      same = c == kFlag[j];
    }
    if (same) return true;
  }
  return false;
}

// "V … by K" or "V … K's …": the shapes mods give their own kill texts. Capture-the-flag's own
// announcements ("V defends K's flag carrier") have the second shape but are no deaths, and
// all of them speak of a flag.
bool ReadModText(const Text& line, const Text& victim, const KnownNames& names, Obituary& out) {
  if (!NameAt(line, 0, victim) || line.size() <= victim.size() + 1 || line[victim.size()] != ' ' ||
      MentionsAFlag(line)) {
    return false;
  }
  const std::string_view text = line;
  const auto killedBy = [&](std::string_view killer) {
    if (killer.empty() || killer == victim || !names.Has(killer)) return false;
    out = Obituary{DeathKind::Kill, Text(killer), victim, kUnknownWeapon, 1, true};
    return true;
  };
  // The killer is a known name: the one the line ends with after " by ", or one before "'s ";
  // longest first, as the lengths of the names come.
  bool found = false;
  names.ForEachLength([&](std::size_t length) {
    static constexpr std::string_view kBy = " by ", kOwns = "'s ";
    if (found) return;
    if (text.size() > victim.size() + 1 + kBy.size() + length &&
        text.substr(text.size() - length - kBy.size(), kBy.size()) == kBy &&
        killedBy(text.substr(text.size() - length))) {
      found = true;
      return;
    }
    for (std::size_t owns = text.find(kOwns, victim.size() + 2 + length);
         owns != std::string_view::npos && !found; owns = text.find(kOwns, owns + 1)) {
      const std::size_t at = owns - length - 1;  // the blank before the name
      found = at > victim.size() && text[at] == ' ' && owns + kOwns.size() < text.size() &&
              killedBy(text.substr(at + 1, length));
    }
  });
  return found;
}

// "V was shot by a Grunt", "V was blasted by an Enforcer": the monsters' texts all end so.
bool KilledByAMonster(const Text& line, const Text& victim) {
  if (!NameAt(line, 0, victim) || !WordsAt(line, victim.size(), " was ")) return false;
  // 5 is the length of " was ". In "Al was shot by a Grunt" the search starts at 7 and finds " by
  // a " at 11. The strict bound in the loop demands at least one byte of monster name after it.
  const std::size_t from = victim.size() + 5;
  for (std::string_view by : {std::string_view(" by a "), std::string_view(" by an ")}) {
    for (std::size_t at = from; at + by.size() < line.size(); ++at) {
      if (WordsAt(line, at, by)) return true;
    }
  }
  return false;
}

// Whether the line has a pattern's shape with some text where the names go.
bool HasTheShape(const Pattern& p, const Text& line) {
  // Names are not checked, so ordinary talk that happens to end in " died" has the shape as well.
  // A true result says only that the words fit.
  if (!WordsAt(line, 0, p.head)) return false;
  const std::size_t from = p.head.size() + 1;  // a name of at least one byte
  if (p.second == Role::None) {
    return line.size() >= from + p.mid.size() && WordsAt(line, line.size() - p.mid.size(), p.mid);
  }
  // The 1 stands for the shortest possible second name. The loop below keeps the same byte free
  // between mid and tail by its strict comparison.
  if (line.size() < from + p.mid.size() + 1 + p.tail.size()) return false;
  const std::size_t tailAt = line.size() - p.tail.size();
  if (!WordsAt(line, tailAt, p.tail)) return false;
  for (std::size_t at = from; at + p.mid.size() < tailAt; ++at) {
    if (WordsAt(line, at, p.mid)) return true;
  }
  return false;
}

// Reads `line` by `patterns`: those with a head of their own place their first name after it,
// the rest at the line's start.
bool ReadByPatterns(std::span<const Pattern> patterns, const Text& line, const KnownNames& names,
                    Obituary& out) {
  for (const Pattern& p : patterns) {
    if (p.head.empty() || !WordsAt(line, 0, p.head)) continue;
    if (names.AnyAt(line, p.head.size(),
                    [&](const Text& name) { return ReadWith(p, line, name, names, out); })) {
      return true;
    }
  }
  return names.AnyAt(line, 0, [&](const Text& name) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const Pattern& p) {
      return p.head.empty() && ReadWith(p, line, name, names, out);
    });
  });
}

}  // namespace

ObituaryReading ReadObituary(DemoFormat game, const Text& line, const KnownNames& names,
                             std::span<const KillText> own) {
  const std::span<const Pattern> patterns = PatternsFor(game);
  ObituaryReading reading;
  if (ReadByPatterns(patterns, line, names, reading.obituary)) {
    reading.outcome = ObituaryReading::Outcome::Read;
    return reading;
  }
  std::vector<Pattern> configured;
  configured.reserve(own.size());
  for (const KillText& k : own) {
    configured.push_back({k.head, k.victimFirst ? Role::Victim : Role::Killer, k.mid,
                          k.victimFirst ? Role::Killer : Role::Victim, k.tail, k.weapon.c_str(),
                          DeathKind::Kill});
  }
  if (ReadByPatterns(configured, line, names, reading.obituary)) {
    reading.outcome = ObituaryReading::Outcome::Read;
    return reading;
  }
  if (names.AnyAt(line, 0, [&](const Text& name) {
        return ReadModText(line, name, names, reading.obituary);
      })) {
    reading.outcome = ObituaryReading::Outcome::Read;
    return reading;
  }
  if (game != DemoFormat::Quake2 && names.AnyAt(line, 0, [&](const Text& name) {
        if (!KilledByAMonster(line, name)) return false;
        reading.obituary = Obituary{DeathKind::WorldDeath, {}, name, "monster", 1, false};
        return true;
      })) {
    reading.outcome = ObituaryReading::Outcome::Read;
    return reading;
  }
  // A victim whose name was emptied (one who has just left) still leaves a kill behind.
  if (!line.empty() && line[0] == ' ') {
    const Text nobody;
    for (const Pattern& p : patterns) {
      if (p.head.empty() && p.first == Role::Victim && p.second == Role::Killer &&
          ReadWith(p, line, nobody, names, reading.obituary)) {
        reading.outcome = ObituaryReading::Outcome::Read;
        return reading;
      }
    }
    if (ReadModText(line, nobody, names, reading.obituary)) {
      reading.outcome = ObituaryReading::Outcome::Read;
      return reading;
    }
  }
  const auto shaped = [&line](const Pattern& p) { return HasTheShape(p, line); };
  if (std::any_of(patterns.begin(), patterns.end(), shaped) ||
      std::any_of(configured.begin(), configured.end(), shaped)) {
    reading.outcome = ObituaryReading::Outcome::UnknownNames;
  }
  return reading;
}

Text AnnouncedName(DemoFormat, const Text& line) {
  // The words may come in the alternate font; the name is taken as the line holds it.
  const Text masked = MaskedText(line);
  const std::string_view text = masked;
  // "X, skill 1 has joined the game on Y's team"
  static constexpr std::string_view kSkill = ", skill ", kJoined = " has joined the game";
  for (std::size_t at = text.find(kSkill); at != std::string_view::npos && at > 0;
       at = text.find(kSkill, at + 1)) {
    std::size_t end = at + kSkill.size();
    const std::size_t digits = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end > digits && text.substr(end).starts_with(kJoined)) return line.substr(0, at);
  }
  // "X entered the game", with a note after the name or after the words: "X (skill 3) entered
  // the game.", "X entered the game (added by Y)".
  static constexpr std::string_view kEntered = " entered the game";
  for (std::size_t at = text.rfind(kEntered); at != std::string_view::npos && at > 0;
       at = text.rfind(kEntered, at - 1)) {
    std::string_view after = text.substr(at + kEntered.size());
    if (after.ends_with('.')) after.remove_suffix(1);
    const bool noteAfter =
        after.starts_with(" (") && after.ends_with(')') && after.find(')') == after.size() - 1;
    if (!after.empty() && !noteAfter) continue;
    std::size_t end = at;
    const std::size_t open = text.rfind(" (skill ", at);
    if (open != std::string_view::npos && open > 0 && open + NoteAt(text, open) == at) end = open;
    return line.substr(0, end);
  }
  return {};
}

}  // namespace kelbo::stats
