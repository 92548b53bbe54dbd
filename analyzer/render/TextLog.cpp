/*
 * Turns a match's finished statistics into the plain text log, either piece by piece into a stream
 * or as one string. The small builders each return one block of text, most of them through the
 * shared table layout, and the section builder joins them with blank lines between. Players are
 * passed around as indices into the section's player list, ranked once per section, so the tables
 * agree on who comes first. The same section builder also serves the combined total. Nothing is
 * kept between calls, and the match is only read.
 */
#include "TextLog.h"

#include "PlainText.h"
#include "Shown.h"
#include "StoryText.h"
#include "analyzer/stats/Clock.h"
#include "analyzer/stats/Teams.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace kelbo::render {
namespace {

using stats::Player;
using stats::Section;

// Rows of cells: the first column left-aligned, the others right-aligned, two blanks apart.
Text Table(const std::vector<std::vector<Text>>& rows) {
  // The widths need a pass of their own, since a wide cell in the last row moves the column in the
  // first. Rows may differ in length: the list of widths grows to the longest row.
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  Text out;
  for (const auto& row : rows) {
    // This blank and the one before each cell indent the table by two. Trailing blanks are cut
    // below, as the padding of a row with a single cell would otherwise end the line.
    Text line = " ";
    for (std::size_t i = 0; i < row.size(); ++i) {
      // Never wraps below zero, as the width is the largest size seen in this column. Under
      // "Frags" (5) a cell "12" gets three blanks in front; in the first column they would follow
      // it.
      const Text pad(widths[i] - row[i].size(), ' ');
      line += " ";
      line += i == 0 ? row[i] + pad : pad + row[i];
      if (i + 1 < row.size()) line += " ";
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// Takes a fraction, not a percentage: 0.4567 becomes "45.7 %".
Text Percent(double fraction) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f %%", fraction * 100);
  return buffer;
}

Text Scoreboard(const Section& s, const std::vector<int>& order) {
  std::vector<std::vector<Text>> rows{
      {"Player", "Frags", "Kills", "Deaths", "Suicides", "Team kills", "Efficiency", "Time"}};
  // Set by the rows and read after the table, so the footnote appears only when some row carries
  // the star.
  bool unslotted = false;
  for (const int i : order) {
    const Player& p = s.players[static_cast<std::size_t>(i)];
    Text frags = std::to_string(p.ShownFrags());
    // The star is part of the cell's text, so it counts towards the column's width.
    if (!p.frags) {
      frags += "*";
      unslotted = true;
    }
    rows.push_back({ReadableText(p.name) + (p.team.empty() ? "" : " (" + p.team + ")"), frags,
                    std::to_string(p.kills), std::to_string(p.deaths), std::to_string(p.suicides),
                    std::to_string(p.teamKills), Percent(p.Efficiency()),
                    stats::Clock(p.secondsInGame)});
  }
  Text out = "Scoreboard\n" + Table(rows);
  if (unslotted) out += "  * no scoreboard value: frags from the death messages\n";
  if (s.unnamedVictims > 0) {
    out += "  " + std::to_string(s.unnamedVictims) +
           " kill(s) of a player whose name was already gone (just left) are in no victim table\n";
  }
  return out;
}

// First blood, the lead, and each player's streaks, multi-kills and rivals.
Text Story(const Section& s, const std::vector<int>& order) {
  const stats::SectionStory& story = s.story;
  Text out = "Story\n  First blood: ";
  // Two things can be missing here: there may be no first kill at all, or a first kill whose
  // victim has no name. Each has its own wording.
  if (const auto& blood = story.firstBlood) {
    out += ReadableText(blood->killer) + " killed " +
           (blood->victim ? ReadableText(*blood->victim) : Text("a player who had just left")) +
           " at " + stats::Clock(blood->time) + "\n";
  } else {
    out += "none\n";
  }
  out += "  Lead: " + LeadSummary(story, ReadableText) + "\n";
  std::vector<std::vector<Text>> rows{{"Player", "Longest streak", "Multi-kills", "Best multi-kill",
                                       "Time in lead", "Nemesis", "Favourite victim"}};
  // A player without a nemesis or favourite victim gets "-", so the cell isn't left blank.
  const auto name = [](const std::optional<Text>& raw) {
    return raw ? ReadableText(*raw) : Text("-");
  };
  for (int i : order) {
    const Player& p = s.players[static_cast<std::size_t>(i)];
    const stats::PlayerStory& ps = p.story;
    rows.push_back({ReadableText(p.name), std::to_string(ps.run.longestStreak),
                    std::to_string(ps.run.runs), std::to_string(ps.run.bestRun),
                    stats::Clock(ps.secondsLeading), name(ps.nemesis), name(ps.favouriteVictim)});
  }
  return out + Table(rows);
}

// Rows stand in the order of the section's team list; no ranking happens here.
Text Teams(const Section& s) {
  std::vector<std::vector<Text>> rows{
      {"Team", "Players", "Frags", "Kills", "Deaths", "Team kills"}};
  for (const stats::Team& t : s.teams) {
    rows.push_back({ReadableText(t.name), std::to_string(t.members.size()), std::to_string(t.frags),
                    std::to_string(t.kills), std::to_string(t.deaths),
                    std::to_string(t.teamKills)});
  }
  return "Teams\n" + Table(rows);
}

// What a server's recording alone tells: the items each player took, and the damage.
Text ItemsTaken(const Section& s, const std::vector<int>& order) {
  std::vector<std::vector<Text>> rows{{"Player", "Quad", "Pentagram", "Ring", "Green armour",
                                       "Yellow armour", "Red armour", "Mega health",
                                       "Damage taken"}};
  for (int i : order) {
    const Player& p = s.players[static_cast<std::size_t>(i)];
    // Players without these numbers are left out, since a row of zeros would claim that they took
    // nothing.
    if (!p.own.known) continue;
    std::vector<Text> row{ReadableText(p.name)};
    // The order must match the header above, column for column: nothing but position ties a number
    // to its title.
    for (int n :
         {p.own.powerups.quad, p.own.powerups.pentagram, p.own.powerups.ring, p.own.armours.green,
          p.own.armours.yellow, p.own.armours.red, p.own.megaHealths, p.own.damageTaken}) {
      row.push_back(std::to_string(n));
    }
    rows.push_back(std::move(row));
  }
  // One row means the header alone, so no player had such numbers. The caller takes the empty text
  // as a sign to drop the block and its blank line.
  return rows.size() == 1 ? Text() : "Items taken\n" + Table(rows);
}

Text KillsByWeapon(const Section& s, const std::vector<int>& order) {
  std::vector<std::vector<Text>> rows{{"Player"}};
  for (const Text& w : s.weapons) rows[0].push_back(w);
  for (const int i : order) {
    const Player& p = s.players[static_cast<std::size_t>(i)];
    std::vector<Text> row{ReadableText(p.name)};
    for (const Text& w : s.weapons) {
      // The player's table has entries only for some weapons, and a weapon not found there counts
      // as 0, which keeps the row as long as the header.
      const auto it = p.killsByWeapon.find(w);
      row.push_back(std::to_string(it == p.killsByWeapon.end() ? 0 : it->second));
    }
    rows.push_back(std::move(row));
  }
  return "Kills by weapon\n" + Table(rows);
}

// Rows kill columns, both in `order`; `weapon` empty for every weapon together. Many players:
// those with most frags, and a line for the rest.
Text VictimTable(const Section& s, const std::vector<int>& order, const Text& weapon) {
  const std::vector<int> players = KillChartPlayers(order);
  const auto player = [&s](int i) -> const Player& {
    return s.players[static_cast<std::size_t>(i)];
  };
  std::vector<std::vector<Text>> rows{{"Killer \\ victim"}};
  // Columns and rows come from the same list, so the diagonal pairs each player with themselves.
  for (int v : players) rows[0].push_back(ReadableText(player(v).name));
  for (int k : players) {
    const stats::VictimRow* counts = &player(k).victims;
    // Stands in for a killer with no entry for this weapon. It is static because `counts` points
    // to it after the branch below has ended.
    static const stats::VictimRow none;
    if (!weapon.empty()) {
      const auto it = player(k).victimsByWeapon.find(weapon);
      counts = it == player(k).victimsByWeapon.end() ? &none : &it->second;
    }
    std::vector<Text> row{ReadableText(player(k).name)};
    // `v` is the player's index in the section, not the column's position: with players {4, 0} the
    // second column reads entry 0.
    for (int v : players) row.push_back(std::to_string((*counts)[v]));
    rows.push_back(std::move(row));
  }
  const Text leftOut = KillChartLeftOut(s.players.size(), "table");
  return (weapon.empty() ? Text("Victim table") : "Victim table, " + weapon) + "\n" + Table(rows) +
         (leftOut.empty() ? Text() : leftOut + "\n");
}

Text SectionText(const Section& s, const RenderView& view) {
  Text out;
  if (s.players.empty()) return "No players.\n";
  // A team game's result first: the teams win it.
  if (const stats::Result r = stats::SectionResult(s); r.teams && !r.score.empty()) {
    // No winner means a tie. Otherwise the line begins like "Result: red wins by 12, " and the
    // score follows.
    out += "Result: " +
           (r.winner ? ReadableText(*r.winner) + " wins by " + std::to_string(r.margin)
                     : Text("a tie")) +
           ", " + stats::ScoreLine(r, ReadableText) + "\n\n";
  }
  // In the page's order: by standing.
  const std::vector<int> order = RankedPlayers(s);
  // The first block brings no blank line of its own; each later one puts one before itself, so a
  // block left out leaves no gap.
  out += Scoreboard(s, order);
  if (const Text items = ItemsTaken(s, order); !items.empty()) out += "\n" + items;
  out += "\n" + Story(s, order);
  if (view.teams && !s.teams.empty()) out += "\n" + Teams(s);
  if (!s.weapons.empty()) out += "\n" + KillsByWeapon(s, order);
  if (view.victimTables) {
    // The empty weapon name asks for the table of all weapons together.
    out += "\n" + VictimTable(s, order, {});
    if (view.victimTablesByWeapon) {
      for (const Text& w : s.weapons) out += "\n" + VictimTable(s, order, w);
    }
  }
  return out;
}

}  // namespace

// Goes from the whole to the parts: the match's own warnings, then for each demo its own followed
// by those of its sections, numbered from 1 as in the log's headings.
std::vector<Text> AllWarnings(const stats::Match& match) {
  std::vector<Text> all = match.warnings;
  for (const stats::Demo& d : match.demos) {
    const Text file = EscapedControls(d.file);
    for (const Text& w : d.warnings) all.push_back("the demo " + file + " " + w);
    for (std::size_t i = 0; i < d.sections.size(); ++i) {
      for (const Text& w : d.sections[i].warnings) {
        all.push_back(file + ", section " + std::to_string(i + 1) + ": " + w);
      }
    }
  }
  return all;
}

void WriteKelboLog(std::ostream& stream, const stats::Match& match, const RenderView& view) {
  // Written out section by section: the text of a long demo is never held whole.
  Text out = "Kelbo analyzer: " + view.title + "\n";
  out += "Configuration: " + view.configurationInLog + "\n";
  for (const Text& n : view.configNotes) out += "  " + n + "\n";
  for (const Text& f : view.files) out += "Writes: " + EscapedControls(f) + "\n";
  const std::vector<Text> warnings = AllWarnings(match);
  if (!warnings.empty()) {
    out += "\nWarnings\n";
    for (const Text& w : warnings) out += "  " + w + "\n";
  }
  if (!match.notes.empty()) {
    out += "\nNotes\n";
    for (const Text& n : match.notes) out += "  " + n + "\n";
  }
  for (std::size_t d = 0; d < match.demos.size(); ++d) {
    const stats::Demo& demo = match.demos[d];
    out += "\n== Demo";
    if (match.demos.size() > 1) {
      out += " " + std::to_string(d + 1) + " of " + std::to_string(match.demos.size());
    }
    out += ": " + EscapedControls(demo.file) + " ==\n";
    out += "Format: " + Text(kelbo::FormatName(demo.format)) + ", protocol " +
           std::to_string(demo.protocol) + "\n";
    out += "Size: " + std::to_string(demo.size) + " bytes, " + std::to_string(demo.blocks) +
           (demo.format == DemoFormat::QuakeWorld ? " frames" : " blocks") + "\n";
    if (demo.cutOff) {
      out +=
          "Cut off: " + ReadableText(demo.cutOffReason) + "; read up to its last whole message\n";
    }
    for (std::size_t i = 0; i < demo.sections.size(); ++i) {
      const Section& s = demo.sections[i];
      out += "\n-- Section " + std::to_string(i + 1) + ": " + ReadableText(s.map);
      if (!s.title.empty()) out += " (" + ReadableText(s.title) + ")";
      out += ", " + stats::Clock(s.duration) + " --\n";
      out += "Map: " + ReadableText(s.map) + "\n";
      out += SectionText(s, view);
      // Clearing after each write keeps only one section's text in memory. The opening lines and
      // the demo's heading leave with its first section; the heading of a demo without sections
      // waits for the next write.
      stream << out;
      out.clear();
    }
  }
  // Counts sections rather than demos, so one demo with two sections gets a combined part too.
  // With a single section it would only repeat what stands above.
  const std::size_t sections = [&match] {
    std::size_t n = 0;
    for (const stats::Demo& d : match.demos) n += d.sections.size();
    return n;
  }();
  if (sections > 1) {
    out += "\n== Combined: " + ReadableText(match.combined.map) + ", " +
           stats::Clock(match.combined.duration) + " ==\n";
    out += SectionText(match.combined, view);
  }
  // Sends whatever is still held: the combined part or, when there was no section at all, the
  // whole log so far.
  stream << out;
}

Text BuildKelboLog(const stats::Match& match, const RenderView& view) {
  std::ostringstream out;
  WriteKelboLog(out, match, view);
  // Calling str() on the moved stream lets the string take over its buffer instead of copying the
  // log.
  return std::move(out).str();
}

}  // namespace kelbo::render
