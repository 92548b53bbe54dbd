#include "Json.h"

#include <ostream>
#include <sstream>

#include "PlainText.h"

#include <cmath>
#include <cstdio>

namespace kelbo::render {
namespace {

using stats::Player;
using stats::Section;

Text Number(double value, int decimals) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

Text Int(int value) { return std::to_string(value); }

Text IntOrNull(const std::optional<int>& value) { return value ? Int(*value) : "null"; }

Text Escape(const Text& text, bool bytesAsLatin1) {
  static const char* const kHex = "0123456789abcdef";
  Text out = "\"";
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
  return out + "\"";
}

template <class Counted>
Text Counts(const Counted& counts) {
  Text out = "{";
  for (const auto& [key, n] : counts) {
    if (out.size() > 1) out += ", ";
    out += JsonString(key) + ": " + Int(n);
  }
  return out + "}";
}

Text Victims(const Section& s, const Player& p) {
  Text out = "[";
  for (std::size_t v = 0; v < s.players.size() && v < p.victims.size(); ++v) {
    if (p.victims[v] == 0) continue;
    std::map<Text, int> byWeapon;
    for (const auto& [weapon, row] : p.victimsByWeapon) {
      if (v < row.size() && row[v] > 0) byWeapon[weapon] = row[v];
    }
    if (out.size() > 1) out += ", ";
    out += "{\"name\": " + JsonString(ReadableText(s.players[v].name)) +
           ", \"raw_name\": " + JsonRawBytes(s.players[v].name) +
           ", \"kills\": " + Int(p.victims[v]) + ", \"kills_by_weapon\": " + Counts(byWeapon) + "}";
  }
  return out + "]";
}

Text PlayerJson(const Section& s, const Player& p, const Text& indent) {
  Text timeline = "[";
  for (const stats::FragPoint& f : p.timeline) {
    if (timeline.size() > 1) timeline += ", ";
    timeline += "[" + Number(f.time, 1) + ", " + Int(f.frags) + "]";
  }
  timeline += "]";
  const Text in = indent + "  ";
  return indent + "{\n" + in + "\"name\": " + JsonString(ReadableText(p.name)) + ",\n" + in +
         "\"raw_name\": " + JsonRawBytes(p.name) + ",\n" + in +
         "\"team\": " + (p.team.empty() ? Text("null") : JsonString(ReadableText(p.team))) + ",\n" +
         in + "\"slot\": " + IntOrNull(p.slot) + ",\n" + in + "\"frags\": " + IntOrNull(p.frags) +
         ",\n" + in + "\"first_frags\": " + IntOrNull(p.firstFrags) + ",\n" + in +
         "\"obituary_frags\": " + Int(p.obituaryFrags) + ",\n" + in +
         "\"frag_difference\": " + IntOrNull(p.fragDifference) + ",\n" + in +
         "\"kills\": " + Int(p.kills) + ",\n" + in + "\"deaths\": " + Int(p.deaths) + ",\n" + in +
         "\"suicides\": " + Int(p.suicides) + ",\n" + in +
         "\"world_deaths\": " + Int(p.worldDeaths) + ",\n" + in +
         "\"team_kills\": " + Int(p.teamKills) + ",\n" + in +
         "\"efficiency\": " + Number(p.Efficiency(), 4) + ",\n" + in +
         "\"time_in_game\": " + Number(p.secondsInGame, 1) + ",\n" + in +
         "\"kills_by_weapon\": " + Counts(p.killsByWeapon) + ",\n" + in +
         "\"deaths_by_weapon\": " + Counts(p.deathsByWeapon) + ",\n" + in +
         "\"victims\": " + Victims(s, p) + ",\n" + in + "\"timeline\": " + timeline + "\n" +
         indent + "}";
}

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

// The fields every section and the combined total share, appended to `out` as they are made,
// so a demo of many levels never has its JSON in more than one piece at a time.
void SectionBody(const Section& s, const Text& in, Text& out) {
  out += in + "\"duration\": " + Number(s.duration, 1) + ",\n" + in + "\"holes\": " + Int(s.holes) +
         ",\n" + in + "\"hole_seconds\": " + Number(s.holeSeconds, 1) + ",\n" + in +
         "\"unnamed_victims\": " + Int(s.unnamedVictims) + ",\n" + in +
         "\"teamplay\": " + (s.teamplay ? "true" : "false") + ",\n" + in +
         "\"weapons\": " + Strings(s.weapons) + ",\n" + in + "\"players\": ";
  if (s.players.empty()) out += "[]";
  for (std::size_t i = 0; i < s.players.size(); ++i) {
    out += i == 0 ? "[\n" : ",\n";
    out += PlayerJson(s, s.players[i], in + "  ");
    if (i + 1 == s.players.size()) out += "\n" + in + "]";
  }
  std::vector<Text> teams;
  for (const stats::Team& t : s.teams) {
    Text members = "[";
    for (int m : t.members) {
      if (members.size() > 1) members += ", ";
      members += JsonString(ReadableText(s.players[static_cast<std::size_t>(m)].name));
    }
    members += "]";
    teams.push_back(in + "  {\"name\": " + JsonString(ReadableText(t.name)) +
                    ", \"members\": " + members + ", \"frags\": " + Int(t.frags) +
                    ", \"kills\": " + Int(t.kills) + ", \"deaths\": " + Int(t.deaths) +
                    ", \"team_kills\": " + Int(t.teamKills) + "}");
  }
  out += ",\n" + in + "\"teams\": " + List(teams, in);
}

const char* FormatKey(DemoFormat f) {
  switch (f) {
    case DemoFormat::Quake1:
      return "quake1";
    case DemoFormat::QuakeWorld:
      return "quakeworld";
    case DemoFormat::Quake2:
      return "quake2";
  }
  return "unknown";
}

bool ValidUtf8(const Text& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int more = c < 0x80         ? 0
                     : (c >> 5) == 6  ? 1
                     : (c >> 4) == 14 ? 2
                     : (c >> 3) == 30 ? 3
                                      : -1;
    if (more < 0 || i + more >= text.size() + (more == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += 1 + more;
  }
  return true;
}

// A path in the system's 8-bit encoding: as it is when that is UTF-8, else byte for byte.
Text JsonPath(const Text& path) { return ValidUtf8(path) ? JsonString(path) : JsonRawBytes(path); }

}  // namespace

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
           FormatKey(d.format) + "\",\n      \"protocol\": " + Int(d.protocol) +
           ",\n      \"cut_off\": " + (d.cutOff ? "true" : "false") +
           ",\n      \"size\": " + std::to_string(d.size) +
           ",\n      \"warnings\": " + Strings(warnings) + ",\n      \"sections\": [";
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
      SectionBody(s, in, out);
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
  SectionBody(match.combined, "    ", out);
  out += "\n  },\n  \"warnings\": " + Strings(warnings) + "\n}\n";
  stream << out;
}

Text BuildJson(const stats::Match& match) {
  std::ostringstream out;
  WriteJson(out, match);
  return std::move(out).str();
}

}  // namespace kelbo::render
