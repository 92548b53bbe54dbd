/*
 * Writes a match as JSON by appending text to a buffer that is passed down through the helpers and
 * emptied into the stream at set points. WriteJson opens each demo and section, SectionBody adds
 * the fields that sections and the combined total share, and AppendPlayer may empty the buffer in
 * the middle of a long timeline. Text must therefore be appended in its final order, and a helper
 * given both buffer and stream cannot rely on earlier text still being in the buffer. The smaller
 * helpers return or append fragments, and their callers supply the commas between them.
 */
#include "Json.h"

#include <ostream>
#include <sstream>

#include "PlainText.h"
#include "analyzer/stats/Teams.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>

namespace kelbo::render {
namespace {

using stats::Player;
using stats::Section;

// JSON has no NaN or infinity, so those become null. The decimals are fixed and the value rounded:
// 0.5 with 4 decimals is 0.5000. The largest double takes 309 digits, a sign and a point, which
// leaves 89 characters of the buffer for decimals; the callers here ask for 1 or 4.
void AppendNumber(Text& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Room for the longest double written out in full.
  char buffer[400];
  out.append(
      buffer,
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr);
}

Text Number(double value, int decimals) {
  Text out;
  AppendNumber(out, value, decimals);
  return out;
}

void AppendInt(Text& out, long long value) {
  // The longest value, the lowest 64-bit number, takes 20 characters with its sign.
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

Text Int(int value) { return std::to_string(value); }

// A missing value is written as null, so a reader can tell it from a real 0.
void AppendIntOrNull(Text& out, const std::optional<int>& value) {
  if (value) {
    AppendInt(out, *value);
  } else {
    out += "null";
  }
}

void AppendEscaped(Text& out, const Text& text, bool bytesAsLatin1) {
  static const char* const kHex = "0123456789abcdef";
  out += '"';
  for (char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += byte;
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c >= 0x80 && bytesAsLatin1) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += byte;
    }
  }
  out += '"';
}

Text Escape(const Text& text, bool bytesAsLatin1) {
  Text out;
  AppendEscaped(out, text, bytesAsLatin1);
  return out;
}

void AppendString(Text& out, const Text& utf8) { AppendEscaped(out, utf8, false); }
void AppendRawBytes(Text& out, const Text& raw) { AppendEscaped(out, raw, true); }

template <typename Counts>
void AppendCounts(Text& out, const Counts& counts) {
  out += '{';
  bool first = true;
  // The keys come out in the container's own order and go through AppendString, so they must be
  // valid UTF-8. An empty container gives {}.
  for (const auto& [key, n] : counts) {
    if (!first) out += ", ";
    first = false;
    AppendString(out, key);
    out += ": ";
    AppendInt(out, n);
  }
  out += '}';
}

// Capture the flag's numbers, of a player or a team.
template <typename Who>
Text FlagFields(const Who& w) {
  // No comma before or after: AppendPlayer and SectionBody join these fields to their neighbours.
  return "\"captures\": " + Int(w.captures) + ", \"flag_pickups\": " + Int(w.flagPickups) +
         ", \"flag_returns\": " + Int(w.flagReturns) +
         ", \"carrier_kills\": " + Int(w.carrierKills);
}

// What only a server's recording tells of a player; null elsewhere.
Text OwnFields(const stats::OwnStats& own) {
  // Unknown numbers are null under the same keys as known ones, so that they are not read as zeros
  // and the set of keys stays the same.
  if (!own.known) {
    return "\"powerups\": null, \"armours\": null, \"mega_healths\": null, "
           "\"damage_taken\": null";
  }
  return "\"powerups\": {\"quad\": " + Int(own.powerups.quad) +
         ", \"pentagram\": " + Int(own.powerups.pentagram) +
         ", \"ring\": " + Int(own.powerups.ring) +
         "}, \"armours\": {\"green\": " + Int(own.armours.green) +
         ", \"yellow\": " + Int(own.armours.yellow) + ", \"red\": " + Int(own.armours.red) +
         "}, \"mega_healths\": " + Int(own.megaHealths) +
         ", \"damage_taken\": " + Int(own.damageTaken);
}

// The score is a list of [name, frags] pairs, not an object, which keeps its order and lets two
// names that read alike both stand. The size test works because score already holds its opening
// bracket; the closing one is added in the return.
Text ResultObject(const stats::Result& r) {
  Text score = "[";
  for (const auto& [name, frags] : r.score) {
    if (score.size() > 1) score += ", ";
    score += "[" + JsonString(ReadableText(name)) + ", " + Int(frags) + "]";
  }
  return Text("{\"kind\": \"") + (r.teams ? "teams" : "players") +
         "\", \"winner\": " + (r.winner ? JsonString(ReadableText(*r.winner)) : Text("null")) +
         ", \"score\": " + score + "], \"margin\": " + Int(r.margin) + "}";
}

void AppendVictims(Text& out, const Section& s, const Player& p) {
  out += '[';
  bool first = true;
  std::map<Text, int> byWeapon;
  for (const stats::VictimRow::Entry& e : p.victims) {
    const auto v = static_cast<std::size_t>(e.victim);
    // An index past the players is skipped, and so is a negative one, which the cast turns into a
    // huge value. This must come before s.players[v] is read.
    if (v >= s.players.size() || e.kills == 0) continue;
    // The map is reused from victim to victim, so the last one's weapons have to go first.
    byWeapon.clear();
    for (const auto& [weapon, row] : p.victimsByWeapon) {
      // The weapon tables are kept per killer with a row over the victims, so one victim's split
      // is gathered by looking into every weapon's row. Weapons without a kill on this victim are
      // left out.
      if (const int n = row[e.victim]; n > 0) byWeapon[weapon] = n;
    }
    if (!first) out += ", ";
    first = false;
    out += "{\"name\": ";
    AppendString(out, ReadableText(s.players[v].name));
    out += ", \"raw_name\": ";
    AppendRawBytes(out, s.players[v].name);
    out += ", \"kills\": ";
    AppendInt(out, e.kills);
    out += ", \"kills_by_weapon\": ";
    AppendCounts(out, byWeapon);
    out += '}';
  }
  out += ']';
}

void AppendNameOrNull(Text& out, const std::optional<Text>& raw) {
  if (raw) {
    AppendString(out, ReadableText(*raw));
  } else {
    out += "null";
  }
}

// First blood, the lead's changes and its stretches, one line each.
void AppendStory(Text& out, const stats::SectionStory& story, const Text& in) {
  out += in + "\"first_blood\": ";
  if (const auto& blood = story.firstBlood) {
    out += "{\"killer\": ";
    AppendString(out, ReadableText(blood->killer));
    out += ", \"victim\": ";
    // The victim can be missing even when the first blood is known; then only this field is null.
    AppendNameOrNull(out, blood->victim);
    out += ", \"time\": ";
    AppendNumber(out, blood->time, 1);
    out += '}';
  } else {
    out += "null";
  }
  out += ",\n" + in + "\"lead_changes\": ";
  AppendInt(out, story.leadChanges);
  out += ",\n" + in + "\"lead\": [";
  for (std::size_t i = 0; i < story.lead.size(); ++i) {
    out += i == 0 ? "{\"name\": " : ", {\"name\": ";
    AppendString(out, ReadableText(story.lead[i].leader));
    out += ", \"from\": ";
    AppendNumber(out, story.lead[i].from, 1);
    out += ", \"to\": ";
    AppendNumber(out, story.lead[i].to, 1);
    out += '}';
  }
  // The comma is left open for the "players" field that SectionBody writes next.
  out += "],\n";
}

// The player is appended to `out`; a long timeline goes on into `stream` as it is written, so
// that the combined total's, which spans every level of the run, is never held whole.
void AppendPlayer(Text& out, const Section& s, const Player& p, const Text& indent,
                  std::ostream& stream) {
  // The comma leads each field rather than ending it, so the name is written by hand as the first
  // one and key() serves for all that follow. A field put before the name would break the object.
  const Text in = ",\n" + indent + "  ";
  const auto key = [&out, &in](const char* name) {
    out += in;
    out += '"';
    out += name;
    out += "\": ";
  };
  out += indent;
  out += "{\n";
  out += indent;
  out += "  \"name\": ";
  AppendString(out, ReadableText(p.name));
  key("raw_name");
  // Keeps every byte of the name, so players whose names read the same once made readable can
  // still be told apart.
  AppendRawBytes(out, p.name);
  key("team");
  if (p.team.empty()) {
    out += "null";
  } else {
    AppendString(out, ReadableText(p.team));
  }
  key("slot");
  AppendIntOrNull(out, p.slot);
  key("frags");
  AppendIntOrNull(out, p.frags);
  key("first_frags");
  AppendIntOrNull(out, p.firstFrags);
  key("obituary_frags");
  AppendInt(out, p.obituaryFrags);
  key("frag_difference");
  AppendIntOrNull(out, p.fragDifference);
  key("kills");
  AppendInt(out, p.kills);
  key("deaths");
  AppendInt(out, p.deaths);
  key("suicides");
  AppendInt(out, p.suicides);
  key("world_deaths");
  AppendInt(out, p.worldDeaths);
  key("team_kills");
  AppendInt(out, p.teamKills);
  // These two fragments hold several keys each, so they are joined with the separator directly
  // instead of through key().
  out += in + FlagFields(p) + in + OwnFields(p.own);
  key("efficiency");
  AppendNumber(out, p.Efficiency(), 4);
  key("time_in_game");
  AppendNumber(out, p.secondsInGame, 1);
  key("kills_by_weapon");
  AppendCounts(out, p.killsByWeapon);
  key("deaths_by_weapon");
  AppendCounts(out, p.deathsByWeapon);
  key("victims");
  AppendVictims(out, s, p);
  const stats::PlayerStory& story = p.story;
  key("longest_streak");
  AppendInt(out, story.run.longestStreak);
  key("multi_kills");
  AppendInt(out, story.run.runs);
  key("best_multi_kill");
  AppendInt(out, story.run.bestRun);
  key("nemesis");
  AppendNameOrNull(out, story.nemesis);
  key("favourite_victim");
  AppendNameOrNull(out, story.favouriteVictim);
  key("time_in_lead");
  AppendNumber(out, story.secondsLeading, 1);
  key("timeline");
  out += '[';
  // A flag, not a look at the buffer, decides on the comma: the buffer may just have been emptied
  // between two points.
  bool first = true;
  for (const stats::FragPoint& f : p.timeline) {
    if (!first) out += ", ";
    first = false;
    out += '[';
    AppendNumber(out, f.time, 1);
    out += ", ";
    AppendInt(out, f.frags);
    out += ']';
    // Checked after a complete point. The buffer may also hold the start of this player and
    // section, and writing out all of it keeps the order in the stream.
    if (out.size() >= 4 * 1024) {
      stream << out;
      out.clear();
    }
  }
  out += "]\n";
  out += indent;
  out += '}';
}

// The items bring their own indentation; indent is only for the closing bracket.
Text List(const std::vector<Text>& items, const Text& indent) {
  if (items.empty()) return "[]";
  Text out = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return out + indent + "]";
}

Text Strings(const std::vector<Text>& texts) {
  Text out = "[";
  for (const Text& t : texts) {
    if (out.size() > 1) out += ", ";
    out += JsonString(t);
  }
  return out + "]";
}

// The fields every section and the combined total share, appended to `out` and written out a
// player at a time: the combined total's timelines span every level of the run.
void SectionBody(const Section& s, const Text& in, Text& out, std::ostream& stream) {
  // The caller has already opened the object and written its own first fields. On return the teams
  // and the result are still in the buffer, with no comma or newline at the end, so that the
  // caller can add fields or close the object.
  out += in + "\"duration\": " + Number(s.duration, 1) + ",\n" + in + "\"holes\": " + Int(s.holes) +
         ",\n" + in + "\"hole_seconds\": " + Number(s.holeSeconds, 1) + ",\n" + in +
         "\"unnamed_victims\": " + Int(s.unnamedVictims) + ",\n" + in +
         "\"teamplay\": " + (s.teamplay ? "true" : "false") + ",\n" + in +
         "\"weapons\": " + Strings(s.weapons) + ",\n";
  AppendStory(out, s.story, in);
  out += in + "\"players\": ";
  if (s.players.empty()) out += "[]";
  for (std::size_t i = 0; i < s.players.size(); ++i) {
    out += i == 0 ? "[\n" : ",\n";
    AppendPlayer(out, s, s.players[i], in + "  ", stream);
    // The list is closed along with its last player, before the buffer is written out. An empty
    // list was already written whole above the loop.
    if (i + 1 == s.players.size()) out += "\n" + in + "]";
    stream << out;
    out.clear();
  }
  std::vector<Text> teams;
  for (const stats::Team& t : s.teams) {
    Text members = "[";
    for (int m : t.members) {
      if (members.size() > 1) members += ", ";
      // Members are indexes into this section's own players and are used unchecked, so they must
      // be in range.
      members += JsonString(ReadableText(s.players[static_cast<std::size_t>(m)].name));
    }
    members += "]";
    teams.push_back(in + "  {\"name\": " + JsonString(ReadableText(t.name)) +
                    ", \"players\": " + members + ", \"frags\": " + Int(t.frags) +
                    ", \"kills\": " + Int(t.kills) + ", \"deaths\": " + Int(t.deaths) +
                    ", \"team_kills\": " + Int(t.teamKills) + ", " + FlagFields(t) + "}");
  }
  out += ",\n" + in + "\"teams\": " + List(teams, in);
  out += ",\n" + in + "\"result\": " + ResultObject(stats::SectionResult(s));
}

// UTF-8 as it is written down: no overlong form, no surrogate, nothing above U+10FFFF.
bool ValidUtf8(const Text& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The number of bytes that follow the lead byte. A continuation byte in the lead's place, or a
    // lead of 0xF8 and above, gives -1 and the text is refused.
    const int more = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Refuses a sequence cut short by the end of the text, so the loop below can read its bytes
    // without a check of its own.
    if (more < 0 || text.size() - i <= static_cast<std::size_t>(more)) return false;
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. E2 82
    // AC starts as 2, becomes 0x82 and ends as 0x20AC.
    std::uint32_t code = c & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 2) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The least code point that needs each length. C0 AF decodes to 0x2F, which is below 0x80, and
    // is refused as overlong.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += 1 + more;
  }
  return true;
}

// A path in the system's 8-bit encoding: as it is when that is UTF-8, else byte for byte, so
// the file is valid UTF-8 whatever the path holds.
Text JsonPath(const Text& path) { return ValidUtf8(path) ? JsonString(path) : JsonRawBytes(path); }

}  // namespace

// For text that is already UTF-8, such as the output of ReadableText; other bytes from 0x80 up
// would make the file invalid.
Text JsonString(const Text& utf8) { return Escape(utf8, false); }

Text JsonRawBytes(const Text& raw) { return Escape(raw, true); }

void WriteJson(std::ostream& stream, const stats::Match& match) {
  // Written out section by section: the text of a long demo is never held whole.
  Text out = "{\n  \"demos\": [";
  for (std::size_t di = 0; di < match.demos.size(); ++di) {
    const stats::Demo& d = match.demos[di];
    std::vector<Text> warnings;
    for (const Text& w : d.warnings) warnings.push_back(ReadableText(w));
    out += (di == 0 ? "\n" : ",\n");
    out += "    {\n      \"file\": " + JsonPath(d.file) + ",\n      \"format\": \"" +
           FormatJsonKey(d.format) + "\",\n      \"recording\": \"" +
           RecordingJsonKey(d.recording) + "\",\n      \"protocol\": " + Int(d.protocol) +
           ",\n      \"cut_off\": " + (d.cutOff ? "true" : "false") +
           ",\n      \"size\": " + std::to_string(d.size) +
           ",\n      \"warnings\": " + Strings(warnings) + ",\n      \"sections\": [";
    // The separators go by the index, since the buffer is emptied after each section and cannot
    // tell whether one came before.
    for (std::size_t si = 0; si < d.sections.size(); ++si) {
      const Section& s = d.sections[si];
      const Text in = "        ";
      std::vector<Text> notes;
      for (const Text& w : s.warnings) notes.push_back(ReadableText(w));
      out += (si == 0 ? "\n" : ",\n");
      out += "      {\n" + in + "\"map\": " + JsonString(ReadableText(s.map)) + ",\n" + in +
             "\"title\": " + JsonString(ReadableText(s.title)) + ",\n" + in +
             "\"game_folder\": " + JsonString(ReadableText(s.gameFolder)) + ",\n" + in +
             "\"deathmatch\": " + (s.deathmatch ? "true" : "false") + ",\n";
      SectionBody(s, in, out, stream);
      out += ",\n" + in + "\"warnings\": " + Strings(notes) + "\n      }";
      stream << out;
      out.clear();
    }
    out += d.sections.empty() ? "]" : "\n      ]";
    out += "\n    }";
  }
  out += match.demos.empty() ? "]" : "\n  ]";
  std::vector<Text> warnings;
  for (const Text& w : match.warnings) warnings.push_back(ReadableText(w));
  out +=
      ",\n  \"combined\": {\n    \"map\": " + JsonString(ReadableText(match.combined.map)) + ",\n";
  // The combined total shares the sections' layout, with less indentation and without their title,
  // game folder and deathmatch fields. It is written even when there are no demos.
  SectionBody(match.combined, "    ", out, stream);
  out += "\n  },\n  \"warnings\": " + Strings(warnings) + "\n}\n";
  // Writes out the rest, including the teams and result that SectionBody left in the buffer.
  stream << out;
}

// Holds the whole text in memory, unlike WriteJson with a file stream.
Text BuildJson(const stats::Match& match) {
  std::ostringstream out;
  WriteJson(out, match);
  return std::move(out).str();
}

}  // namespace kelbo::render
