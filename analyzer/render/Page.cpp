/*
 * Writes the HTML result page into a stream as it is made, partly from a template and partly from
 * code. WriteResultPage first fills one data object for the page's frame, then for each section
 * renders the template's head piece, lets WriteSectionBody write the tables through a
 * MarkupWriter, and renders the tail piece. The template pieces, the writer and the charts share
 * one stream, and the writer holds text back, so it must be flushed before another of them writes.
 * Players travel between the functions as indices into a section's `players`, in the order
 * RankedPlayers gave.
 */
#include "Page.h"

#include "analyzer/io/Paths.h"
#include "analyzer/render/Charts.h"
#include "analyzer/render/DemoText.h"
#include "analyzer/render/MarkupWriter.h"
#include "analyzer/render/Palette.h"
#include "analyzer/render/Shown.h"
#include "analyzer/render/StoryText.h"
#include "analyzer/render/Svg.h"
#include "analyzer/render/Templates.h"
#include "analyzer/stats/Clock.h"
#include "analyzer/stats/Teams.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <sstream>
#include <utility>

namespace kelbo::render {
namespace {

// Rounds to a whole percent, halves away from zero: 1 of 8 is 0.125, then 12.5, then "13 %". NaN
// and infinity become 0, as lround has no usable result for them. Each share is rounded alone, so
// a column may not add up to 100: three equal shares read 33 % each.
Text Percent(double share) {
  if (!std::isfinite(share)) share = 0;
  return std::to_string(static_cast<int>(std::lround(share * 100))) + " %";
}

// Only a positive number needs a sign added: 3 gives "+3", -3 brings its own minus and 0 stays
// bare.
Text Signed(int n) { return (n > 0 ? "+" : "") + std::to_string(n); }

Text FormatWithProtocol(const stats::Demo& demo) {
  return Text(FormatName(demo.format)) + ", protocol " + std::to_string(demo.protocol);
}

Object Chip(const Text& label, const Text& value) {
  return Object{{"label", label}, {"value", value}};
}

// A player as every table shows them: the badge of their colours and the name in its runs.
void WritePlayer(MarkupWriter& w, const stats::Player& p) {
  const Text shirt = QuakeColour(p.shirt), pants = QuakeColour(p.pants);
  // One colour is enough for a badge, whose other half is then transparent. With neither, just the
  // name is written.
  if (!shirt.empty() || !pants.empty()) {
    w.Raw("<span class=\"badge\" style=\"--shirt:")
        .Esc(shirt.empty() ? Text("transparent") : shirt)
        .Raw(";--pants:")
        .Esc(pants.empty() ? Text("transparent") : pants)
        .Raw("\" title=\"shirt ");
    // The tip gives the colour's number, and a negative one has none to show, so it reads "?".
    if (p.shirt >= 0) {
      w.Int(p.shirt);
    } else {
      w.Raw("?");
    }
    w.Raw(", pants ");
    if (p.pants >= 0) {
      w.Int(p.pants);
    } else {
      w.Raw("?");
    }
    w.Raw("\"></span>");
  }
  w.Raw("<span class=\"pname\">");
  WriteRuns(w, p.name);
  w.Raw("</span>");
}

// A matrix's box and its head row up to the last player's column, the row left open; returns
// each player's name escaped for the cells' tips, which name their two players.
std::vector<Text> WriteMatrixHead(MarkupWriter& w, const stats::Section& s,
                                  const std::vector<int>& players, const char* corner) {
  w.Raw(
       "<div class=\"table-wrap\" tabindex=\"0\"><table class=\"matrix\">\n<thead><tr><td "
       "class=\"corner\">")
      .Raw(corner)
      .Raw("</td>");
  // Filled in the order of `players`, so callers index it by row or column position and not by the
  // player's index in the section.
  std::vector<Text> names;
  names.reserve(players.size());
  for (int k : players) {
    const stats::Player& p = s.players[static_cast<std::size_t>(k)];
    w.Raw("<th scope=\"col\" class=\"v\"><span>");
    WritePlayer(w, p);
    w.Raw("</span></th>");
    // Escaped here once for each player because the matrices put these names into their cells with
    // Raw; ten players make a hundred cells.
    names.push_back(XmlEscape(PlainText(p.name)));
  }
  return names;
}

// Who killed whom: killers down, victims across; a cell's shade grows with its count.
// `count(killer, victim)` gives the number; the diagonal holds suicides in the overall chart.
template <typename Count>
void WriteKillMatrix(MarkupWriter& w, const stats::Section& s, const std::vector<int>& players,
                     Count count) {
  const auto player = [&s](int i) -> const stats::Player& {
    return s.players[static_cast<std::size_t>(i)];
  };
  // The busiest cell sets the scale of the shades, the suicides on the diagonal included. Starting
  // from 1 keeps the division by `most` valid when no one killed anyone. `count` must return int,
  // as std::max takes two values of one type.
  int most = 1;
  for (int k : players) {
    for (int v : players) most = std::max(most, count(k, v));
  }
  const std::vector<Text> names = WriteMatrixHead(w, s, players, "killer \\ victim");
  w.Raw("<th scope=\"col\" class=\"v tot\"><span>Kills</span></th></tr></thead>\n<tbody>\n");
  // One sum for each column position, not for each player index: `players` may be a part of the
  // section in another order.
  std::vector<int> columnSums(players.size(), 0);
  int all = 0;
  for (std::size_t r = 0; r < players.size(); ++r) {
    const int k = players[r];
    w.Raw("<tr><th scope=\"row\" class=\"l\">");
    WritePlayer(w, player(k));
    w.Raw("</th>");
    int rowSum = 0;
    for (std::size_t c = 0; c < players.size(); ++c) {
      const int v = players[c];
      const int n = count(k, v);
      // Totals are of others: the diagonal (suicides) is shown but counted apart.
      if (k != v) {
        rowSum += n;
        columnSums[c] += n;
      }
      // At most 0.6 of the accent under the cell: the text stays 4.5:1 in either theme.
      const double heat = n == 0 ? 0 : 0.08 + 0.52 * n / most;
      w.Raw("<td class=\"k");
      if (k == v) w.Raw(" self");
      // With 10 in the busiest cell, a count of 5 gives 0.08 + 0.52 * 5 / 10 = 0.34, 7 gives 0.444
      // and 8 gives 0.496, so the cells from 8 up are strong.
      if (heat > 0.45) w.Raw(" strong");
      if (n == 0) w.Raw(" zero");
      w.Raw("\" style=\"--h:").Num(heat).Raw("\" title=\"").Raw(names[r]);
      if (k == v) {
        w.Raw(" killed themself ");
      } else {
        w.Raw(" killed ").Raw(names[c]).Raw(" ");
      }
      w.Int(n).Raw(n == 1 ? " time" : " times").Raw("\">").Int(n).Raw("</td>");
    }
    // Rows and columns both leave out the diagonal, so this grand total is the sum of the row
    // totals and of the column totals alike.
    all += rowSum;
    w.Raw("<td class=\"tot\">").Int(rowSum).Raw("</td></tr>\n");
  }
  w.Raw("</tbody>\n<tfoot><tr><th scope=\"row\" class=\"l\">Deaths by others</th>");
  for (int n : columnSums) w.Raw("<td class=\"tot\">").Int(n).Raw("</td>");
  w.Raw("<td class=\"tot all\">").Int(all).Raw("</td></tr></tfoot>\n</table></div>\n");
}

// Head to head: each row's player against each column's, their kills of the other less the
// other's of them; ahead in the accent, behind in blue, the shade growing with the difference.
void WriteNetMatrix(MarkupWriter& w, const stats::Section& s, const std::vector<int>& players) {
  const auto kills = [&s](int k, int v) {
    return s.players[static_cast<std::size_t>(k)].victims[v];
  };
  // The largest difference sets the scale here, not the largest count: 20 kills against 19 is a
  // pale cell. It starts from 1 so that an even match does not divide by zero.
  int most = 1;
  for (int a : players) {
    for (int b : players) most = std::max(most, std::abs(kills(a, b) - kills(b, a)));
  }
  const std::vector<Text> names = WriteMatrixHead(w, s, players, "player \\ opponent");
  w.Raw("</tr></thead>\n<tbody>\n");
  for (std::size_t r = 0; r < players.size(); ++r) {
    const int a = players[r];
    w.Raw("<tr><th scope=\"row\" class=\"l\">");
    WritePlayer(w, s.players[static_cast<std::size_t>(a)]);
    w.Raw("</th>");
    for (std::size_t c = 0; c < players.size(); ++c) {
      const int b = players[c];
      if (a == b) {
        w.Raw("<td class=\"k self\" title=\"").Raw(names[r]).Raw("\">&ndash;</td>");
        continue;
      }
      // If a killed b 7 times and b killed a 10 times, n is -3 in a's row and 3 in b's row. The
      // two cells mirror each other with the same shade, and only the negative one gets the class
      // "neg".
      const int won = kills(a, b), lost = kills(b, a), n = won - lost;
      // As in the kill chart: at most 0.6 of the colour, so the number stays 4.5:1.
      const double heat = n == 0 ? 0 : 0.08 + 0.52 * std::abs(n) / most;
      w.Raw("<td class=\"k");
      if (n < 0) w.Raw(" neg");
      if (heat > 0.45) w.Raw(" strong");
      if (n == 0) w.Raw(" zero");
      w.Raw("\" style=\"--h:").Num(heat).Raw("\" title=\"").Raw(names[r]).Raw(" killed ");
      w.Raw(names[c]).Raw(" ").Int(won).Raw(won == 1 ? " time, " : " times, ").Raw(names[c]);
      w.Raw(" killed ").Raw(names[r]).Raw(" ").Int(lost).Raw(lost == 1 ? " time" : " times");
      // The sign is written as markup, an entity for the minus, so the digits must be those of the
      // absolute value. A level pair shows a plain 0.
      w.Raw("\">").Raw(n > 0 ? "+" : n < 0 ? "&minus;" : "").Int(std::abs(n)).Raw("</td>");
    }
    w.Raw("</tr>\n");
  }
  w.Raw("</tbody>\n</table></div>\n");
}

// First blood, the lead, and each shown player's streaks, multi-kills and rivals.
void WriteStory(MarkupWriter& w, const stats::Section& s, const std::vector<int>& shown) {
  const stats::SectionStory& story = s.story;
  w.Raw("<h3>Story</h3>\n<ul class=\"story\">\n<li><span>First blood</span> ");
  if (const auto& blood = story.firstBlood) {
    WriteRuns(w, blood->killer);
    w.Raw(" killed ");
    // The victim is optional even when there is a first blood, so it has to be tested apart from
    // the killer.
    if (blood->victim) {
      WriteRuns(w, *blood->victim);
    } else {
      w.Raw("a player who had just left");
    }
    w.Raw(" at ").Esc(stats::Clock(blood->time));
  } else {
    w.Raw("none");
  }
  // PlainText is handed over to turn the names into plain text inside the summary; the finished
  // sentence is then escaped as a whole, so the summary itself must not hold markup.
  w.Raw("</li>\n<li><span>Lead</span> ").Esc(LeadSummary(story, PlainText)).Raw("</li>\n</ul>\n");
  w.Raw(
      "<div class=\"table-wrap\" tabindex=\"0\"><table class=\"story\">\n"
      "<thead><tr><th scope=\"col\" class=\"l\">Player</th><th scope=\"col\">Longest "
      "streak</th><th scope=\"col\">Multi-kills</th><th scope=\"col\">Best multi-kill</th>"
      "<th scope=\"col\">Time in lead</th><th scope=\"col\" class=\"l\">Nemesis</th>"
      "<th scope=\"col\" class=\"l\">Favourite victim</th></tr></thead>\n<tbody>\n");
  // Writes the whole cell, so a player without a rival still gets one, with a dash in it, and the
  // columns stay in line.
  const auto rival = [&w](const std::optional<Text>& name) {
    w.Raw("<td class=\"l\">");
    if (name) {
      WriteRuns(w, *name);
    } else {
      w.Raw("&ndash;");
    }
    w.Raw("</td>");
  };
  for (int i : shown) {
    const stats::Player& p = s.players[static_cast<std::size_t>(i)];
    w.Raw("<tr><th scope=\"row\" class=\"l\">");
    WritePlayer(w, p);
    w.Raw("</th><td>").Int(p.story.run.longestStreak).Raw("</td><td>").Int(p.story.run.runs);
    w.Raw("</td><td>").Int(p.story.run.bestRun).Raw("</td><td>");
    w.Esc(stats::Clock(p.story.secondsLeading)).Raw("</td>");
    rival(p.story.nemesis);
    rival(p.story.favouriteVictim);
    w.Raw("</tr>\n");
  }
  w.Raw(
      "</tbody>\n</table></div>\n<p class=\"note\">A streak is kills in a row without dying; a "
      "multi-kill is two kills or more, each within 3 seconds of the one before. The nemesis "
      "killed the player most, the favourite victim was killed by them most; of two level, the "
      "one who got there first.</p>\n");
}

void WriteWeapons(MarkupWriter& w, const stats::Section& s, const std::vector<int>& shown, int type,
                  const RunColours& colours, const Text& id) {
  // The totals drive everything below: the columns of the table for type 0, and the chart with its
  // legend for the other types. They are taken from the whole section and do not depend on
  // `shown`.
  const WeaponTotals totals = SectionWeaponTotals(s);
  int all = 0;
  for (const auto& [weapon, n] : totals) all += n;
  w.Raw("<h3>Kills by weapon</h3>\n");
  if (totals.empty()) {
    w.Raw("<p class=\"note\">No kills in this section.</p>\n\n");
    return;
  }
  w.Raw("\n");
  if (type == 0) {
    w.Raw(
        "<div class=\"table-wrap\" tabindex=\"0\"><table class=\"byweapon\">\n"
        "<thead><tr><th scope=\"col\" class=\"l\">Player</th>");
    for (const auto& [weapon, n] : totals) {
      w.Raw("<th scope=\"col\"><span class=\"swatch\" style=\"--c:")
          .Esc(colours.Weapon(weapon))
          .Raw("\"></span>")
          .Esc(weapon)
          .Raw("</th>");
    }
    w.Raw("<th scope=\"col\">All</th></tr></thead>\n<tbody>\n");
    for (int i : shown) {
      const stats::Player& p = s.players[static_cast<std::size_t>(i)];
      w.Raw("<tr><th scope=\"row\" class=\"l\">");
      WritePlayer(w, p);
      w.Raw("</th>");
      int sum = 0;
      // Goes through the section's weapons and not the player's own, so that each row has a cell
      // under every heading. A weapon the player has no entry for counts as 0.
      for (const auto& [weapon, total] : totals) {
        const auto it = p.killsByWeapon.find(weapon);
        const int n = it == p.killsByWeapon.end() ? 0 : it->second;
        sum += n;
        w.Raw(n == 0 ? "<td class=\"zero\">" : "<td>").Int(n).Raw("</td>");
      }
      w.Raw("<td class=\"frags\">").Int(sum).Raw("</td></tr>\n");
    }
    w.Raw("</tbody>\n<tfoot><tr><th scope=\"row\" class=\"l\">All players</th>");
    // The foot repeats the section's totals and does not add up the rows above, so it stays the
    // same whichever players are shown.
    for (const auto& [weapon, n] : totals) w.Raw("<td>").Int(n).Raw("</td>");
    w.Raw("<td class=\"frags\">").Int(all).Raw("</td></tr></tfoot>\n</table></div>\n\n");
    return;
  }
  // Indexed by the chart's type. Entry 0 is just a filler that keeps the numbers in step, as type
  // 0 has returned with its table above.
  static const char* const kNames[] = {"", "horizontal bars", "vertical bars", "pie"};
  w.Raw("\n<div class=\"weapons\">\n<figure class=\"scroll\" tabindex=\"0\">");
  // Stream() flushes the writer first; otherwise the chart would come out ahead of the figure's
  // opening tag. The section's id goes into the chart's, as in "s2-weapons", so that the charts of
  // one page have different ids.
  WeaponChartSvg(type, totals, colours, id + "-weapons", Text("Kills by weapon, ") + kNames[type],
                 &w.Stream());
  w.Raw(
      "</figure>\n<table class=\"legend\">\n"
      "<thead><tr><th scope=\"col\" class=\"l\">Weapon</th><th scope=\"col\">Kills</th>"
      "<th scope=\"col\">Share</th></tr></thead>\n<tbody>\n");
  for (const auto& [weapon, n] : totals) {
    w.Raw("<tr><th scope=\"row\" class=\"l\"><span class=\"swatch\" style=\"--c:")
        .Esc(colours.Weapon(weapon))
        .Raw("\"></span>")
        .Esc(weapon)
        .Raw("</th><td>")
        .Int(n)
        .Raw("</td><td>")
        .Esc(Percent(all == 0 ? 0.0 : static_cast<double>(n) / all))
        .Raw("</td></tr>\n");
  }
  w.Raw("</tbody>\n</table>\n</div>\n");
}

// What a server's recording alone tells of each player: items taken and damage.
void WriteOwnStats(MarkupWriter& w, const stats::Section& s, const std::vector<int>& shown) {
  const auto known = [&s](int i) { return s.players[static_cast<std::size_t>(i)].own.known; };
  // With no such numbers for anyone shown, the heading and the table are left out altogether.
  // Where only some players have them, the loop below skips the rest, as a row of zeros would read
  // like a measured result.
  if (std::none_of(shown.begin(), shown.end(), known)) return;
  w.Raw(
      "<h3>Items taken</h3>\n<div class=\"table-wrap\" tabindex=\"0\"><table class=\"items\">\n"
      "<thead><tr><th scope=\"col\" class=\"l\">Player</th><th scope=\"col\">Quad</th>"
      "<th scope=\"col\">Pentagram</th><th scope=\"col\">Ring</th><th scope=\"col\">Green "
      "armour</th><th scope=\"col\">Yellow armour</th><th scope=\"col\">Red armour</th>"
      "<th scope=\"col\">Mega health</th><th scope=\"col\">Damage taken</th></tr></thead>\n"
      "<tbody>\n");
  for (int i : shown) {
    if (!known(i)) continue;
    const stats::Player& p = s.players[static_cast<std::size_t>(i)];
    const stats::OwnStats& o = p.own;
    w.Raw("<tr><th scope=\"row\" class=\"l\">");
    WritePlayer(w, p);
    w.Raw("</th>");
    // The order must follow the eight headings after "Player" above; nothing else ties a number to
    // its column.
    for (int n : {o.powerups.quad, o.powerups.pentagram, o.powerups.ring, o.armours.green,
                  o.armours.yellow, o.armours.red, o.megaHealths, o.damageTaken}) {
      w.Raw(n == 0 ? "<td class=\"zero\">" : "<td>").Int(n).Raw("</td>");
    }
    w.Raw("</tr>\n");
  }
  w.Raw(
      "</tbody>\n</table></div>\n<p class=\"note\">From the server's recording, which holds "
      "each player's own stats: pick-ups as their items and armour show them, damage as their "
      "armour and health fell.</p>\n");
}

// The section's head: its map, title, facts and warnings, filled into the page's template.
Object SectionHead(const stats::Section& s, const stats::Demo* demo, const Text& id,
                   const std::vector<int>& shown, double combinedDuration, std::size_t demoCount,
                   std::size_t sectionCount) {
  // A null `demo` means the section that combines all maps. Only that one uses `combinedDuration`,
  // and only a demo's own section shows a format, a game folder or the demo's cut-off warning.
  Object part{{"id", id}, {"combined", demo == nullptr}};
  List chips;
  if (demo == nullptr) {
    part["heading"] = RunsValue("All maps");
    // Three demos holding five played maps give "3 demos together"; one demo holding the same five
    // gives "5 maps together".
    part["title"] = RunsValue(demoCount > 1 ? std::to_string(demoCount) + " demos together"
                                            : std::to_string(sectionCount) + " maps together");
    chips.push_back(Chip("Maps", std::to_string(sectionCount)));
    chips.push_back(Chip("Duration", stats::Clock(combinedDuration)));
  } else {
    part["heading"] = RunsValue(s.map.empty() ? Text("(no map)") : s.map);
    part["title"] = RunsValue(s.title);
    chips.push_back(Chip("Format", FormatWithProtocol(*demo)));
    chips.push_back(Chip("Duration", stats::Clock(s.duration)));
    if (!s.gameFolder.empty()) chips.push_back(Chip("Game", PlainText(s.gameFolder)));
    if (demoCount > 1) chips.push_back(Chip("Demo", io::FileNameOf(demo->file)));
  }
  // Reads "8 of 12" when the table shows only some of the section's players, and just "12" when it
  // shows them all.
  chips.push_back(Chip(
      "Players",
      std::to_string(shown.size()) +
          (shown.size() == s.players.size() ? Text{} : " of " + std::to_string(s.players.size()))));
  part["chips"] = std::move(chips);
  // A team game's result stands in the head; no player of it is "the winner".
  const stats::Result result = stats::SectionResult(s);
  // Needs both a team result and a score to show; without them the three result keys are left out
  // of the data. A missing winner is a tie, and otherwise the margin is part of the verdict, as in
  // "red wins by 12".
  if (result.teams && !result.score.empty()) {
    part["hasResult"] = true;
    part["resultVerdict"] =
        result.winner ? PlainText(*result.winner) + " wins by " + std::to_string(result.margin)
                      : Text("A tie");
    part["resultScore"] = stats::ScoreLine(result, PlainText);
  }

  List warnings;
  // Put ahead of the section's own warnings. The flag belongs to the demo, so each section of a
  // cut-off demo carries the text, and the combined section, which has no demo, does not.
  if (demo != nullptr && demo->cutOff) {
    const Text why =
        demo->cutOffReason.empty() ? Text{} : " (" + PlainText(demo->cutOffReason) + ")";
    warnings.push_back(Object{
        {"text", "The demo is cut off" + why + ": the numbers stop at its last whole message."}});
  }
  for (const Text& w : s.warnings) warnings.push_back(Object{{"text", PlainText(w)}});
  // Must be set before the next line moves the list away, after which its size tells nothing.
  part["hasWarnings"] = !warnings.empty();
  part["warnings"] = std::move(warnings);
  return part;
}

// The section's standings and tables, written straight into the page: a long demo has many
// sections and each has rows by the dozen.
void WriteSectionBody(MarkupWriter& w, const stats::Section& s, const Text& id,
                      const RenderView& view, const RunColours& colours,
                      const std::vector<int>& shown) {
  // The podium and tables below count on at least one shown player, so an empty list ends the
  // section here with a note.
  if (shown.empty()) {
    w.Raw("\n<p class=\"note\">No player to show in this section.</p>\n");
    return;
  }
  // Runs parallel to `shown`: ranks[i] is the place of the player shown[i], not of the player with
  // index i.
  const std::vector<int> ranks = Ranks(s, shown);
  const auto player = [&s](int i) -> const stats::Player& {
    return s.players[static_cast<std::size_t>(i)];
  };

  // Who won: the first three, the leader first. Before anyone has scored there is no one to
  // stand on a podium.
  w.Raw("<ol class=\"podium\" aria-label=\"Standings\">\n");
  // Kills are tested besides frags because one kill and one suicide can leave a player at 0 frags.
  // A negative score counts as having scored too.
  const bool scored = std::any_of(shown.begin(), shown.end(), [&player](int i) {
    return player(i).ShownFrags() != 0 || player(i).kills != 0;
  });
  if (!scored) w.Raw("\n");
  // The first three places, ties and all; in a team game the teams win, in the section's head.
  const bool teamGame = !s.teams.empty();
  // Stops at the first rank beyond 3, not after three players: ranks 1, 2, 3, 3, 4 put four on the
  // podium. Unless someone has scored, the list stays empty.
  for (std::size_t i = 0; scored && i < shown.size() && ranks[i] <= 3; ++i) {
    const stats::Player& p = player(shown[i]);
    const bool first = ranks[i] == 1;
    // The second player's rank is enough to tell a tie for first, as the list is in ranked order;
    // the size is tested first since a single player has no ranks[1]. With ranks 1, 1, 3 the first
    // two read "Tied first" and nobody is the winner.
    const bool tie = first && shown.size() > 1 && ranks[1] == 1;
    w.Raw("<li class=\"p").Int(ranks[i]).Raw("\"><span class=\"place\">").Int(ranks[i]);
    w.Raw("</span><span class=\"who\">");
    WritePlayer(w, p);
    w.Raw("</span><span class=\"fr\"><b>").Int(p.ShownFrags()).Raw("</b> frags</span>");
    if (first && !tie && !teamGame) w.Raw("<span class=\"crown\">Winner</span>");
    if (tie && !teamGame) w.Raw("<span class=\"crown\">Tied first</span>");
    w.Raw("</li>\n");
  }

  // Depends on the section alone: `view.teams` switches off the separate table of teams further
  // down, but not this column.
  const bool teamColumn = !s.teams.empty();
  w.Raw(
      "</ol>\n<h3>Scoreboard</h3>\n<div class=\"table-wrap\" tabindex=\"0\"><table "
      "class=\"score\">\n"
      "<thead><tr><th scope=\"col\">#</th><th scope=\"col\" class=\"l\">Player</th>"
      "<th scope=\"col\">Frags</th><th scope=\"col\">Kills</th><th scope=\"col\">Deaths</th>"
      "<th scope=\"col\">Suicides</th><th scope=\"col\">Team kills</th>"
      "<th scope=\"col\">Efficiency</th>");
  if (teamColumn) w.Raw("<th scope=\"col\" class=\"l\">Team</th>");
  w.Raw("</tr></thead>\n<tbody>\n");
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const stats::Player& p = player(shown[i]);
    // The colour is looked up by the player's name as the demo holds it, not by the readable form.
    w.Raw("<tr><td class=\"rank\" style=\"--pc:")
        .Esc(colours.Player(p.name))
        .Raw("\">")
        .Int(ranks[i])
        .Raw("</td><th scope=\"row\" class=\"l\">");
    WritePlayer(w, p);
    w.Raw("</th><td class=\"frags\">").Int(p.ShownFrags());
    // Written only when there is a difference and it is not zero, so agreement between the two
    // counts leaves the cell unmarked.
    if (p.fragDifference.has_value() && *p.fragDifference != 0) {
      const Text diff = Signed(*p.fragDifference);
      w.Raw(" <abbr class=\"diff\" title=\"the obituaries give ")
          .Esc(diff)
          .Raw(" against the scoreboard\">")
          .Esc(diff)
          .Raw("</abbr>");
    }
    if (!p.frags.has_value()) {
      w.Raw(
          " <abbr class=\"diff\" title=\"no scoreboard value: counted from obituaries\">*</abbr>");
    }
    w.Raw("</td><td>").Int(p.kills).Raw("</td><td>").Int(p.deaths).Raw("</td><td>");
    w.Int(p.suicides).Raw("</td><td>").Int(p.teamKills).Raw("</td><td>");
    // The bar's width is held between 0 and 100 so that it cannot leave its box. An efficiency of
    // 0.75 gives a width of 75% and the text "75 %".
    w.Raw("<span class=\"eff\"><span class=\"bar\"><i style=\"width:")
        .Num(std::clamp(p.Efficiency(), 0.0, 1.0) * 100)
        .Raw("%\"></i></span>")
        .Esc(Percent(p.Efficiency()))
        .Raw("</span></td>");
    if (teamColumn) {
      w.Raw("<td class=\"l\">");
      WriteRuns(w, p.team);
      w.Raw("</td>");
    }
    w.Raw("</tr>\n");
  }
  w.Raw(
      "</tbody>\n</table></div>\n<p class=\"note\">Frags are the demo's scoreboard. A small +N "
      "or &minus;N beside them: the obituaries count that many more or fewer; * marks a player "
      "the scoreboard never listed. Efficiency is kills / (kills + deaths).</p>\n");
  WriteStory(w, s, shown);

  WriteOwnStats(w, s, shown);

  if (view.teams && !s.teams.empty()) {
    // Sorts pointers because the section is const and a copy of each team would serve nothing. The
    // sort is stable, so teams level on frags keep the section's order.
    std::vector<const stats::Team*> teams;
    for (const stats::Team& t : s.teams) teams.push_back(&t);
    std::stable_sort(teams.begin(), teams.end(), [](const stats::Team* a, const stats::Team* b) {
      return a->frags > b->frags;
    });
    w.Raw(
        "<h3>Teams</h3>\n<div class=\"table-wrap\" tabindex=\"0\"><table class=\"teams\">\n"
        "<thead><tr><th scope=\"col\" class=\"l\">Team</th><th scope=\"col\" class=\"l\">"
        "Players</th><th scope=\"col\">Frags</th><th scope=\"col\">Kills</th><th "
        "scope=\"col\">Deaths</th><th scope=\"col\">Team kills</th><th "
        "scope=\"col\">Efficiency</th>");
    // Capture the flag's numbers, where the section has any.
    const bool flags = std::any_of(teams.begin(), teams.end(), [](const stats::Team* t) {
      // One team with any of the four numbers is enough to give every row these columns. The same
      // flag guards the heading and the cells, which must have the same four in the same order.
      return t->captures + t->flagPickups + t->flagReturns + t->carrierKills > 0;
    });
    if (flags) {
      w.Raw(
          "<th scope=\"col\">Captures</th><th scope=\"col\">Flags taken</th><th "
          "scope=\"col\">Returns</th><th scope=\"col\">Carriers killed</th>");
    }
    w.Raw("</tr></thead>\n<tbody>\n");
    for (const stats::Team* t : teams) {
      const Text colour = QuakeColour(t->colour);
      // Zero for a team that neither killed nor died, which is then shown as 0 % and not divided.
      // With 30 kills and 20 deaths it is 50, and the efficiency reads 60 %.
      const int kd = t->kills + t->deaths;
      w.Raw("<tr><th scope=\"row\" class=\"l\">");
      if (!colour.empty())
        w.Raw("<span class=\"swatch\" style=\"--c:").Esc(colour).Raw("\"></span>");
      WriteRuns(w, t->name.empty() ? Text("(no name)") : t->name);
      w.Raw("</th><td class=\"l members\">");
      for (int m : t->members) {
        // Members are indices into the section's players; one that is negative or past the end is
        // passed over and the rest of the team is still listed.
        if (m >= 0 && static_cast<std::size_t>(m) < s.players.size()) {
          w.Raw("<span class=\"m\">");
          WritePlayer(w, player(m));
          w.Raw("</span>");
        }
      }
      w.Raw("</td><td class=\"frags\">").Int(t->frags).Raw("</td><td>").Int(t->kills);
      w.Raw("</td><td>").Int(t->deaths).Raw("</td><td>").Int(t->teamKills).Raw("</td><td>");
      w.Esc(Percent(kd == 0 ? 0.0 : static_cast<double>(t->kills) / kd)).Raw("</td>");
      if (flags) {
        for (int n : {t->captures, t->flagPickups, t->flagReturns, t->carrierKills}) {
          w.Raw("<td>").Int(n).Raw("</td>");
        }
      }
      w.Raw("</tr>\n");
    }
    w.Raw("</tbody>\n</table></div>\n");
  } else {
    w.Raw("\n");
  }

  WriteWeapons(w, s, shown, view.chartType, colours, id);

  // Ends the section without any matrix: the head to head table and the charts by weapon go too,
  // even when `victimTablesByWeapon` is set.
  if (!view.victimTables) {
    w.Raw("\n\n\n");
    return;
  }
  w.Raw("<div class=\"beside\">\n<div>\n<h3>Kill chart</h3>\n");
  // May be fewer than the players shown. Both matrices and the charts by weapon use this one list,
  // so they are about the same people.
  const std::vector<int> charted = KillChartPlayers(shown);
  // The diagonal is filled from the player's count of suicides; every other cell is the killer's
  // count for that victim.
  WriteKillMatrix(w, s, charted, [&player](int k, int v) {
    return k == v ? player(k).suicides : player(k).victims[v];
  });
  w.Raw(
      "<p class=\"note\">Each row is a killer, each column a victim; the diagonal holds "
      "suicides, left out of the totals.");
  // With only the top players shown, say that the totals are of them alone.
  if (view.topPlayersOnly) {
    w.Raw(
        " Only the players shown are counted in these totals; the scoreboard's kills and deaths "
        "count everyone.");
  }
  if (const Text leftOut = KillChartLeftOut(shown.size(), "chart and its totals");
      !leftOut.empty()) {
    w.Raw(" ").Esc(leftOut);
  }
  w.Raw("</p>\n</div>\n<div>\n<h3>Head to head</h3>\n");
  WriteNetMatrix(w, s, charted);
  w.Raw(
      "<p class=\"note\">Each cell: the row's player's kills of the column's less the column's "
      "of the row's.</p>\n</div>\n</div>\n");
  bool anyWeaponChart = false;
  if (view.victimTablesByWeapon) {
    for (const auto& [weapon, total] : SectionWeaponTotals(s)) {
      if (total == 0) continue;
      // Only the players this weapon concerns, so each small chart stays small.
      std::vector<int> involved;
      // A player takes part if they killed a charted player with this weapon or were killed by one
      // with it. If only A killed B with it, the chart is two by two and C is left out. The inner
      // loop also meets the player themself, so a count on the diagonal is enough.
      for (int k : charted) {
        const auto& byWeapon = player(k).victimsByWeapon;
        const auto it = byWeapon.find(weapon);
        bool any = false;
        for (int v : charted) {
          any = any || (it != byWeapon.end() && it->second[v] > 0);
          const auto& other = player(v).victimsByWeapon;
          const auto ot = other.find(weapon);
          any = any || (ot != other.end() && ot->second[k] > 0);
        }
        if (any) involved.push_back(k);
      }
      // The totals cover the section, the matrix only the charted players, so a weapon can have
      // kills and yet nobody to list here.
      if (involved.empty()) continue;
      // Opened by the first chart that is really written, so no heading stands over nothing; the
      // flag then decides whether the closing tag is needed at the end.
      if (!anyWeaponChart) w.Raw("<h3>Kill charts by weapon</h3>\n<div class=\"per-weapon\">\n");
      anyWeaponChart = true;
      w.Raw("<figure><figcaption><span class=\"swatch\" style=\"--c:")
          .Esc(colours.Weapon(weapon))
          .Raw("\"></span>")
          .Esc(weapon)
          .Raw("</figcaption>\n");
      // The weapon's name is a structured binding, which C++17 does not let a lambda capture
      // directly, hence the named reference. Unlike in the chart of all weapons, the diagonal
      // comes from the same table as the other cells.
      WriteKillMatrix(w, s, involved, [&player, &weapon = weapon](int k, int v) {
        const auto& byWeapon = player(k).victimsByWeapon;
        const auto it = byWeapon.find(weapon);
        return it == byWeapon.end() ? 0 : it->second[v];
      });
      w.Raw("</figure>\n");
    }
  }
  w.Raw(anyWeaponChart ? "</div>\n\n" : "\n\n");
}

}  // namespace

// Hands back the view's colours if it has them, and otherwise builds a set from the match inside
// `own`. In that case the reference lives only as long as the caller's `own`, and nothing is built
// when it is not needed.
const RunColours& ColoursOf(const RenderView& view, const stats::Match& match,
                            std::optional<RunColours>& own) {
  return view.colours != nullptr ? *view.colours : own.emplace(match);
}

void WriteResultPage(std::ostream& out, const RenderView& view, const InlineGraphs& graphs) {
  // Takes the place of a null match, so the code below can read demos and warnings without testing
  // the pointer again.
  static const stats::Match kNoMatch;
  const stats::Match& match = view.match != nullptr ? *view.match : kNoMatch;
  std::optional<RunColours> own;
  const RunColours& colours = ColoursOf(view, match, own);

  Object page{{"title", view.title},
              {"charset", view.charset},
              {"alignLeft", view.alignLeft},
              {"theme", view.theme}};

  List demos, warnings;
  for (const stats::Demo& d : match.demos) {
    demos.push_back(Object{{"file", io::FileNameOf(d.file)},
                           {"path", d.file},
                           {"format", FormatWithProtocol(d)},
                           {"cutOff", d.cutOff}});
    // All demos' warnings end up in one list, so each is prefixed with its demo's file name; the
    // match's own follow after them.
    for (const Text& w : d.warnings) {
      warnings.push_back(
          Object{{"text", "The demo " + io::FileNameOf(d.file) + " " + PlainText(w)}});
    }
  }
  for (const Text& w : match.warnings) warnings.push_back(Object{{"text", PlainText(w)}});
  page["demos"] = demos;
  page["warnings"] = warnings;
  page["hasWarnings"] = !warnings.empty();

  const auto played = PlayedSections(match);
  double total = 0;
  // Used for the combined section's duration. A length that is not finite counts as 0, as a single
  // NaN would otherwise turn the whole sum into NaN.
  for (const stats::Section* s : played) total += std::isfinite(s->duration) ? s->duration : 0;
  // Counts the sections the page will hold: the combined one is added only when more than one was
  // played. One demo with three played maps gives 1 + 3 = 4.
  std::size_t sectionCount = played.size() > 1 ? 1 : 0;
  for (const stats::Demo& d : match.demos) sectionCount += d.sections.size();
  page["noSections"] = sectionCount == 0;

  List options, notes, files;
  for (const Text& o : view.options) options.push_back(Object{{"text", o}});
  for (const Text& note : view.configNotes) notes.push_back(Object{{"text", note}});
  for (const Text& f : view.files) files.push_back(Object{{"text", f}});
  page["options"] = options;
  page["configuration"] = view.configuration;
  page["configNotes"] = notes;
  page["hasConfigNotes"] = !notes.empty();
  page["configTitle"] = view.title;
  page["configTheme"] = view.theme;
  page["files"] = files;

  // The template holds the page's frame and each section's head; the tables and pictures of
  // the sections are written into it at the marks it leaves for them, one section at a time.
  const Text tables = "{{! the section's tables", graphsCard = "{{! the graphs card";
  // Four pieces of one template, cut at marks that stand in its text; an empty mark means its
  // start or its end. The wording of the two marks above must match the template's, so a change
  // there needs the same change here.
  TemplatePiece head("page", {}, "{{#sections}}");
  TemplatePiece sectionHead("page", "{{#sections}}", tables);
  TemplatePiece sectionTail("page", tables, "{{/sections}}");
  TemplatePiece tail("page", graphsCard, {});
  // Made only now that `page` has all its fields; the pieces of every section get it beside their
  // own data.
  const TemplateData pageData(page);
  head.Render(out, {}, page);
  const auto section = [&](const stats::Section& s, const stats::Demo* d, const Text& id) {
    // Ranked once for both head and body, so the number of players in the head agrees with the
    // rows of the tables.
    const std::vector<int> shown = RankedPlayers(s);
    sectionHead.Render(out, {&pageData},
                       SectionHead(s, d, id, shown, total, match.demos.size(), played.size()));
    {
      // The inner block matters: the writer's destructor flushes what it still holds, and this
      // must happen before the section's tail goes into the same stream.
      MarkupWriter w(out);
      WriteSectionBody(w, s, id, view, colours, shown);
    }
    sectionTail.Render(out, {&pageData}, {});
  };
  // A single played section would only be repeated by the combined one, so it comes, and comes
  // first, only from two on.
  if (played.size() > 1) section(match.combined, nullptr, "all");
  int n = 0;
  for (const stats::Demo& d : match.demos) {
    // The numbers run on across demos, so each section's id is its own: demos with two and three
    // sections give s1 to s5. Every section of a demo is written, not just the played ones.
    for (const stats::Section& s : d.sections) section(s, &d, "s" + std::to_string(++n));
  }
  {
    MarkupWriter w(out);
    // A graph is an std::function that tests false when empty. With neither set, the whole card is
    // left out.
    if (graphs.ways || graphs.time) {
      w.Raw(
          "<section class=\"card graphs\" aria-labelledby=\"graphs-h\">\n"
          "<h2 id=\"graphs-h\">Graphs</h2>\n");
      for (const auto* graph : {&graphs.ways, &graphs.time}) {
        if (*graph) {
          // Only gathered in the writer at this point; the call of Stream() below flushes it, so
          // the picture the graph writes directly into the stream lands inside the figure.
          w.Raw("<figure class=\"scroll\" tabindex=\"0\">");
          (*graph)(w.Stream());
          w.Raw("</figure>");
        }
        w.Raw("\n");
      }
      w.Raw("</section>\n");
    } else {
      w.Raw("\n");
    }
  }
  // The writer above has ended with its block, so the graphs are already in the stream when the
  // page's end is added.
  tail.Render(out, {}, page);
}

// Keeps the whole page in memory, unlike WriteResultPage, which passes it to the stream piece by
// piece.
Text BuildResultPage(const RenderView& view, const InlineGraphs& graphs) {
  std::ostringstream out;
  WriteResultPage(out, view, graphs);
  return std::move(out).str();
}

}  // namespace kelbo::render
