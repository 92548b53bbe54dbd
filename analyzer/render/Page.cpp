#include "Page.h"

#include "analyzer/cli/OptionValues.h"
#include "analyzer/render/Charts.h"
#include "analyzer/render/DemoText.h"
#include "analyzer/render/Palette.h"
#include "analyzer/render/Report.h"
#include "analyzer/render/Shown.h"
#include "analyzer/render/Templates.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <sstream>
#include <utility>

namespace kelbo::render {
namespace {

Text Percent(double share) {
  if (!std::isfinite(share)) share = 0;
  return std::to_string(static_cast<int>(std::lround(share * 100))) + " %";
}

Text Signed(int n) { return (n > 0 ? "+" : "") + std::to_string(n); }

Text FileName(const Text& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == Text::npos ? path : path.substr(slash + 1);
}

Text FormatWithProtocol(const stats::Demo& demo) {
  return Text(FormatName(demo.format)) + ", protocol " + std::to_string(demo.protocol);
}

Object Chip(const Text& label, const Text& value) {
  return Object{{"label", label}, {"value", value}};
}

// A player as every table shows them: the name in its runs and the run's chart colour.
Object PlayerCell(const stats::Player& p, const RunColours& colours) {
  Object cell{{"name", RunsValue(p.name)}, {"colour", colours.Player(p.name)}};
  const Text shirt = QuakeColour(p.shirt), pants = QuakeColour(p.pants);
  cell["hasBadge"] = !shirt.empty() || !pants.empty();
  cell["shirt"] = shirt.empty() ? Text("transparent") : shirt;
  cell["pants"] = pants.empty() ? Text("transparent") : pants;
  cell["badgeTip"] = "shirt " + (p.shirt >= 0 ? std::to_string(p.shirt) : Text("?")) + ", pants " +
                     (p.pants >= 0 ? std::to_string(p.pants) : Text("?"));
  return cell;
}

// Who killed whom: killers down, victims across; a cell's shade grows with its count.
// `count(killer, victim)` gives the number; the diagonal holds suicides in the overall chart.
template <typename Count>
Object KillMatrix(const stats::Section& s, const std::vector<int>& players,
                  const RunColours& colours, Count count) {
  int most = 1;
  for (int k : players) {
    for (int v : players) most = std::max(most, count(k, v));
  }
  List headers, rows, totals;
  std::vector<int> columnSums(players.size(), 0);
  int all = 0;
  for (int k : players) {
    List cells;
    int rowSum = 0;
    for (std::size_t c = 0; c < players.size(); ++c) {
      const int v = players[c];
      const int n = count(k, v);
      // Totals are of others: the diagonal (suicides) is shown but counted apart.
      if (k != v) {
        rowSum += n;
        columnSums[c] += n;
      }
      const double heat = n == 0 ? 0 : 0.15 + 0.85 * n / most;
      cells.push_back(Object{
          {"n", n},
          {"zero", n == 0},
          {"self", k == v},
          {"heat", Num(heat)},
          {"strong", heat > 0.6},
          {"tip",
           PlainText(s.players[static_cast<std::size_t>(k)].name) +
               (k == v ? " killed themself " : " killed ") +
               (k == v ? Text{} : PlainText(s.players[static_cast<std::size_t>(v)].name) + " ") +
               std::to_string(n) + (n == 1 ? " time" : " times")}});
    }
    all += rowSum;
    Object row = PlayerCell(s.players[static_cast<std::size_t>(k)], colours);
    row["cells"] = std::move(cells);
    row["total"] = rowSum;
    rows.push_back(std::move(row));
    headers.push_back(PlayerCell(s.players[static_cast<std::size_t>(k)], colours));
  }
  for (int n : columnSums) totals.push_back(Object{{"n", n}});
  return Object{{"headers", headers}, {"rows", rows}, {"totals", totals}, {"all", all}};
}

int VictimCount(const std::vector<int>& victims, int v) {
  return v >= 0 && static_cast<std::size_t>(v) < victims.size()
             ? victims[static_cast<std::size_t>(v)]
             : 0;
}

Object WeaponsPart(const stats::Section& s, const std::vector<int>& shown, int type,
                   const RunColours& colours, const Text& id) {
  const WeaponTotals totals = SectionWeaponTotals(s);
  int all = 0;
  for (const auto& [weapon, n] : totals) all += n;
  Object part{{"any", !totals.empty()}, {"type0", type == 0}, {"all", all}};
  List legend;
  for (const auto& [weapon, n] : totals) {
    legend.push_back(Object{{"weapon", weapon},
                            {"colour", colours.Weapon(weapon)},
                            {"kills", n},
                            {"share", Percent(all == 0 ? 0.0 : static_cast<double>(n) / all)}});
  }
  part["legend"] = std::move(legend);
  if (type == 0) {
    List headers, rows, sums;
    for (const auto& [weapon, n] : totals) {
      headers.push_back(Object{{"weapon", weapon}, {"colour", colours.Weapon(weapon)}});
      sums.push_back(Object{{"n", n}});
    }
    for (int i : shown) {
      const stats::Player& p = s.players[static_cast<std::size_t>(i)];
      List cells;
      int sum = 0;
      for (const auto& [weapon, total] : totals) {
        const auto it = p.killsByWeapon.find(weapon);
        const int n = it == p.killsByWeapon.end() ? 0 : it->second;
        sum += n;
        cells.push_back(Object{{"n", n}, {"zero", n == 0}});
      }
      Object row = PlayerCell(p, colours);
      row["cells"] = std::move(cells);
      row["total"] = sum;
      rows.push_back(std::move(row));
    }
    part["headers"] = std::move(headers);
    part["rows"] = std::move(rows);
    part["sums"] = std::move(sums);
  } else {
    static const char* const kNames[] = {"", "horizontal bars", "vertical bars", "pie"};
    part["svg"] = Markup{WeaponChartSvg(type, totals, colours, id + "-weapons",
                                        Text("Kills by weapon, ") + kNames[type])};
  }
  return part;
}

Object SectionPart(const stats::Section& s, const stats::Demo* demo, const Text& id,
                   const RenderFacts& facts, const RunColours& colours, double combinedDuration,
                   std::size_t demoCount, std::size_t sectionCount) {
  const AnalyzerRequest& r = facts.request;
  const std::vector<int> shown = RankedPlayers(s);
  const std::vector<int> ranks = Ranks(s, shown);
  Object part{{"id", id}, {"combined", demo == nullptr}};
  List chips;
  if (demo == nullptr) {
    part["heading"] = RunsValue("All maps");
    part["title"] = RunsValue(demoCount > 1 ? std::to_string(demoCount) + " demos together"
                                            : std::to_string(sectionCount) + " maps together");
    chips.push_back(Chip("Maps", std::to_string(sectionCount)));
    chips.push_back(Chip("Duration", Clock(combinedDuration)));
  } else {
    part["heading"] = RunsValue(s.map.empty() ? Text("(no map)") : s.map);
    part["title"] = RunsValue(s.title);
    chips.push_back(Chip("Format", FormatWithProtocol(*demo)));
    chips.push_back(Chip("Duration", Clock(s.duration)));
    if (!s.gameFolder.empty()) chips.push_back(Chip("Game", PlainText(s.gameFolder)));
    if (demoCount > 1) chips.push_back(Chip("Demo", FileName(demo->file)));
  }
  chips.push_back(Chip(
      "Players",
      std::to_string(shown.size()) +
          (shown.size() == s.players.size() ? Text{} : " of " + std::to_string(s.players.size()))));
  part["chips"] = std::move(chips);

  List warnings;
  if (demo != nullptr && demo->cutOff) {
    const Text why =
        demo->cutOffReason.empty() ? Text{} : " (" + PlainText(demo->cutOffReason) + ")";
    warnings.push_back(Object{
        {"text", "The demo is cut off" + why + ": the numbers stop at its last whole message."}});
  }
  for (const Text& w : s.warnings) warnings.push_back(Object{{"text", PlainText(w)}});
  part["warnings"] = warnings;
  part["hasWarnings"] = !warnings.empty();

  // Who won: the first three, the leader first.
  List podium;
  for (std::size_t i = 0; i < shown.size() && i < 3; ++i) {
    const stats::Player& p = s.players[static_cast<std::size_t>(shown[i])];
    Object place = PlayerCell(p, colours);
    place["rank"] = ranks[i];
    place["frags"] = p.ShownFrags();
    place["place"] = "p" + std::to_string(ranks[i]);
    place["winner"] = ranks[i] == 1 && (shown.size() < 2 || ranks[1] != 1);
    place["tie"] = ranks[i] == 1 && shown.size() > 1 && ranks[1] == 1;
    podium.push_back(std::move(place));
  }
  // Before anyone has scored there is no one to stand on a podium.
  const bool scored = std::any_of(shown.begin(), shown.end(), [&s](int i) {
    const stats::Player& p = s.players[static_cast<std::size_t>(i)];
    return p.ShownFrags() != 0 || p.kills != 0;
  });
  part["podium"] = scored ? podium : List{};
  part["hasPlayers"] = !shown.empty();

  const bool teamColumn = !s.teams.empty();
  List rows;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const stats::Player& p = s.players[static_cast<std::size_t>(shown[i])];
    Object row = PlayerCell(p, colours);
    row["rank"] = ranks[i];
    row["frags"] = p.ShownFrags();
    row["kills"] = p.kills;
    row["deaths"] = p.deaths;
    row["suicides"] = p.suicides;
    row["teamKills"] = p.teamKills;
    row["efficiency"] = Percent(p.Efficiency());
    row["effWidth"] = Num(std::clamp(p.Efficiency(), 0.0, 1.0) * 100);
    row["team"] = RunsValue(p.team);
    row["hasDiff"] = p.fragDifference.has_value() && *p.fragDifference != 0;
    row["diff"] = p.fragDifference ? Signed(*p.fragDifference) : Text{};
    row["noScoreboard"] = !p.frags.has_value();
    rows.push_back(std::move(row));
  }
  part["rows"] = std::move(rows);
  part["teamColumn"] = teamColumn;

  if (!r.noClanInfo && !s.teams.empty()) {
    std::vector<const stats::Team*> teams;
    for (const stats::Team& t : s.teams) teams.push_back(&t);
    std::stable_sort(teams.begin(), teams.end(), [](const stats::Team* a, const stats::Team* b) {
      return a->frags > b->frags;
    });
    List teamRows;
    for (const stats::Team* t : teams) {
      List members;
      for (int m : t->members) {
        if (m >= 0 && static_cast<std::size_t>(m) < s.players.size()) {
          members.push_back(PlayerCell(s.players[static_cast<std::size_t>(m)], colours));
        }
      }
      const Text colour = QuakeColour(t->colour);
      const int kd = t->kills + t->deaths;
      teamRows.push_back(
          Object{{"name", RunsValue(t->name.empty() ? Text("(no name)") : t->name)},
                 {"hasColour", !colour.empty()},
                 {"colour", colour},
                 {"members", members},
                 {"frags", t->frags},
                 {"kills", t->kills},
                 {"deaths", t->deaths},
                 {"teamKills", t->teamKills},
                 {"efficiency", Percent(kd == 0 ? 0.0 : static_cast<double>(t->kills) / kd)}});
    }
    part["teams"] = Object{{"rows", teamRows}};
  }

  part["weapons"] = WeaponsPart(s, shown, ReadOptionValues(r).chartType, colours, id);

  if (!r.noKillcharts && !shown.empty()) {
    part["killChart"] = KillMatrix(s, shown, colours, [&s](int k, int v) {
      const stats::Player& killer = s.players[static_cast<std::size_t>(k)];
      return k == v ? killer.suicides : VictimCount(killer.victims, v);
    });
    if (r.weaponKillcharts) {
      List perWeapon;
      for (const auto& [weapon, total] : SectionWeaponTotals(s)) {
        if (total == 0) continue;
        // Only the players this weapon concerns, so each small chart stays small.
        std::vector<int> involved;
        for (int k : shown) {
          const auto& byWeapon = s.players[static_cast<std::size_t>(k)].victimsByWeapon;
          const auto it = byWeapon.find(weapon);
          bool any = false;
          for (int v : shown) {
            any = any || (it != byWeapon.end() && VictimCount(it->second, v) > 0);
            const auto& other = s.players[static_cast<std::size_t>(v)].victimsByWeapon;
            const auto ot = other.find(weapon);
            any = any || (ot != other.end() && VictimCount(ot->second, k) > 0);
          }
          if (any) involved.push_back(k);
        }
        if (involved.empty()) continue;
        Object chart = KillMatrix(s, involved, colours, [&s, weapon = weapon](int k, int v) {
          const auto& byWeapon = s.players[static_cast<std::size_t>(k)].victimsByWeapon;
          const auto it = byWeapon.find(weapon);
          return it == byWeapon.end() ? 0 : VictimCount(it->second, v);
        });
        chart["weapon"] = weapon;
        chart["colour"] = colours.Weapon(weapon);
        perWeapon.push_back(std::move(chart));
      }
      part["weaponCharts"] = perWeapon;
      part["hasWeaponCharts"] = !perWeapon.empty();
    }
  }
  return part;
}

Text ConfigurationInWords(const AnalyzerConfig& config) {
  switch (config.source) {
    case AnalyzerConfig::Source::NotNamed:
      return "No configuration file was named; the defaults were used.";
    case AnalyzerConfig::Source::Missing:
      return config.path + " does not exist; the defaults were used.";
    case AnalyzerConfig::Source::Read:
      break;
  }
  return config.path + " was read.";
}

}  // namespace

void WriteResultPage(std::ostream& out, const RenderFacts& facts, const InlineGraphs& graphs) {
  static const stats::Match kNoMatch;
  const stats::Match& match = facts.match != nullptr ? *facts.match : kNoMatch;
  const RunColours colours(match);
  const AnalyzerRequest& r = facts.request;

  Object page{{"title", facts.config.title},
              {"charset", facts.charset},
              {"alignLeft", r.alignLeft},
              {"theme", facts.config.theme}};

  List demos, warnings;
  for (const stats::Demo& d : match.demos) {
    demos.push_back(Object{{"file", FileName(d.file)},
                           {"path", d.file},
                           {"format", FormatWithProtocol(d)},
                           {"cutOff", d.cutOff}});
    for (const Text& w : d.warnings) {
      warnings.push_back(Object{{"text", "The demo " + FileName(d.file) + " " + PlainText(w)}});
    }
  }
  for (const Text& w : match.warnings) warnings.push_back(Object{{"text", PlainText(w)}});
  page["demos"] = demos;
  page["warnings"] = warnings;
  page["hasWarnings"] = !warnings.empty();

  const auto played = PlayedSections(match);
  double total = 0;
  for (const stats::Section* s : played) total += std::isfinite(s->duration) ? s->duration : 0;
  std::size_t sectionCount = played.size() > 1 ? 1 : 0;
  for (const stats::Demo& d : match.demos) sectionCount += d.sections.size();
  page["noSections"] = sectionCount == 0;

  page["hasGraphs"] = !graphs.ways.empty() || !graphs.time.empty();
  page["hasWays"] = !graphs.ways.empty();
  page["hasTime"] = !graphs.time.empty();
  page["waysGraph"] = Markup{graphs.ways};
  page["timeGraph"] = Markup{graphs.time};

  List options, notes, files;
  for (const Text& o : OptionsInWords(r)) options.push_back(Object{{"text", o}});
  for (const Text& note : facts.config.notes) notes.push_back(Object{{"text", note}});
  for (const Text& f : facts.createdFiles) files.push_back(Object{{"text", f}});
  page["options"] = options;
  page["configuration"] = ConfigurationInWords(facts.config);
  page["configNotes"] = notes;
  page["hasConfigNotes"] = !notes.empty();
  page["configTitle"] = facts.config.title;
  page["configTheme"] = facts.config.theme;
  page["files"] = files;

  // One section's data at a time: the page of a long demo never holds them all.
  TemplatePiece head("page", {}, "{{#sections}}");
  TemplatePiece section("page", "{{#sections}}", "{{/sections}}");
  TemplatePiece tail("page", "{{/sections}}", {});
  const TemplateData pageData(page);
  head.Render(out, {}, page);
  if (played.size() > 1) {
    section.Render(out, {&pageData},
                   SectionPart(match.combined, nullptr, "all", facts, colours, total,
                               match.demos.size(), played.size()));
  }
  int n = 0;
  for (const stats::Demo& d : match.demos) {
    for (const stats::Section& s : d.sections) {
      section.Render(out, {&pageData},
                     SectionPart(s, &d, "s" + std::to_string(++n), facts, colours, total,
                                 match.demos.size(), played.size()));
    }
  }
  tail.Render(out, {}, page);
}

Text BuildResultPage(const RenderFacts& facts, const InlineGraphs& graphs) {
  std::ostringstream out;
  WriteResultPage(out, facts, graphs);
  return std::move(out).str();
}

}  // namespace kelbo::render
