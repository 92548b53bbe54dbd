/*
 * Turns weapon totals and match results into SVG pictures: bars or a pie for one section's
 * weapons, and two graphs for a run, kills by weapon per player and frags over time. Sizes are
 * measured first, because SvgWriter takes width, height and description when it is made; the
 * drawing then follows from top to bottom and ends with Finish. Both graphs take their players
 * from RunSection, which may give null, and then draw a placeholder text. Drawn names go through
 * PlainText, while player colours are looked up by the name as stored.
 */
#include "Charts.h"

#include "analyzer/render/DemoText.h"
#include "analyzer/render/MarkupWriter.h"
#include "analyzer/render/Shown.h"
#include "analyzer/stats/Clock.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>

namespace kelbo::render {
namespace {

// Rounds to a whole percent, so the shares of one chart need not add up to 100: three weapons with
// one kill each show 33 % three times.
Text Percent(int part, int whole) {
  if (whole <= 0) return "0 %";
  return std::to_string(static_cast<int>(std::lround(100.0 * part / whole))) + " %";
}

// A tick step of 1, 2 or 5 times a power of ten giving about `count` steps over `span`.
double NiceStep(double span, int count) {
  if (span <= 0) return 1;
  const double raw = span / count;
  // The power of ten at or below `raw`, so that raw / power runs from 1 up to 10 and one of the
  // factors covers it. A span of 23 in 6 steps gives raw 3.83 and power 1; 1 and 2 are too small,
  // so the step is 5.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (raw <= m * power) return m * power;
  }
  return 10 * power;
}

// Frags are whole: so are the steps between their ticks.
double WholeStep(double span, int count) {
  // Small spans give fractions: 1 over 6 steps makes NiceStep return 0.2, which rounds to 0 and
  // would leave a tick loop standing still. The lower bound of 1 prevents that.
  return std::max(1.0, std::round(NiceStep(span, count)));
}

// The text alternative of the three weapon charts. Totals of 3 and 1 read "a: 3 (75 %); b: 1 (25
// %)."; a weapon without kills is listed with 0 % as long as another has some.
Text TotalsDescription(const WeaponTotals& totals) {
  int all = 0;
  for (const auto& [weapon, n] : totals) all += n;
  if (all == 0) return "No kills.";
  Text out;
  for (const auto& [weapon, n] : totals) {
    if (!out.empty()) out += "; ";
    out += weapon + ": " + std::to_string(n) + " (" + Percent(n, all) + ")";
  }
  return out + ".";
}

Text HorizontalBars(const WeaponTotals& totals, const RunColours& colours, const Text& id,
                    std::ostream* sink, const Text& caption) {
  double label = 60;
  // Starts at 1 so that the division by `most` below holds when there are no weapons or none has a
  // kill.
  int most = 1;
  for (const auto& [weapon, n] : totals) {
    label = std::max(label, TextWidth(weapon, 12) + 14);
    most = std::max(most, n);
  }
  const double row = 28, area = 360;
  const double width = label + area + 14 + TextWidth(std::to_string(most), 12, true);
  // An empty chart keeps the height of one row, 36 in all.
  const double height = std::max<double>(1, static_cast<double>(totals.size())) * row + 8;
  SvgWriter svg(SvgWriter::Mode::Inline, width, height, id, caption, TotalsDescription(totals),
                sink);
  double y = 4;
  for (const auto& [weapon, n] : totals) {
    // `area` is a double, so the division keeps its fraction: 10 kills where the most is 40 give
    // 90 of the 360. The minimum of 2 keeps a weapon with no kills visible as a sliver.
    const double w = std::max(2.0, area * n / most);
    svg.WithText("text",
                 {{"class", "fg"},
                  {"x", Num(label - 8)},
                  {"y", Num(y + 18)},
                  {"text-anchor", "end"},
                  {"font-size", "12"}},
                 weapon);
    svg.WithTip("rect",
                {{"x", Num(label)},
                 {"y", Num(y + 4)},
                 {"width", Num(w)},
                 {"height", Num(row - 8)},
                 {"rx", "3"},
                 {"fill", colours.Weapon(weapon)}},
                weapon + ": " + std::to_string(n));
    svg.WithText("text",
                 {{"class", "fg"},
                  {"x", Num(label + w + 6)},
                  {"y", Num(y + 18)},
                  {"font-size", "12"},
                  {"font-weight", "600"}},
                 std::to_string(n));
    y += row;
  }
  return svg.Finish();
}

Text VerticalBars(const WeaponTotals& totals, const RunColours& colours, const Text& id,
                  std::ostream* sink, const Text& caption) {
  int most = 1;
  double longest = 0;
  for (const auto& [weapon, n] : totals) {
    most = std::max(most, n);
    longest = std::max(longest, TextWidth(weapon, 11));
  }
  const double column = 56, top = 24, area = 200;
  // Names are written upright below the bars, each in its own column; room for the longest.
  const double below = 14 + longest;
  // Four weapons need 4 * 56 + 40 = 264. Up to three would need 208 or less and get 240, with the
  // bars starting at the left and the spare room on the right.
  const double width = std::max(240.0, static_cast<double>(totals.size()) * column + 40);
  const double height = top + area + below;
  SvgWriter svg(SvgWriter::Mode::Inline, width, height, id, caption, TotalsDescription(totals),
                sink);
  svg.Empty("line", {{"class", "axis"},
                     {"x1", "16"},
                     {"x2", Num(width - 16)},
                     {"y1", Num(top + area)},
                     {"y2", Num(top + area)}});
  // With the first column at 28 and bars inset by 6, the last of four bars ends at 246, just
  // inside the axis, which ends at 248.
  double x = 28;
  for (const auto& [weapon, n] : totals) {
    const double h = std::max(2.0, area * n / most);
    svg.WithTip("rect",
                {{"x", Num(x + 6)},
                 {"y", Num(top + area - h)},
                 {"width", Num(column - 12)},
                 {"height", Num(h)},
                 {"rx", "3"},
                 {"fill", colours.Weapon(weapon)}},
                weapon + ": " + std::to_string(n));
    svg.WithText("text",
                 {{"class", "fg"},
                  {"x", Num(x + column / 2)},
                  {"y", Num(top + area - h - 6)},
                  {"text-anchor", "middle"},
                  {"font-size", "12"},
                  {"font-weight", "600"}},
                 std::to_string(n));
    // The name is turned about its own end point, so that its last letter sits just under the axis
    // and the rest hangs below, reading upwards. The shift of 4 moves the baseline so that the
    // letters stand about the column's middle.
    const double lx = x + column / 2 + 4, ly = top + area + 8;
    svg.WithText("text",
                 {{"class", "muted"},
                  {"x", Num(lx)},
                  {"y", Num(ly)},
                  {"text-anchor", "end"},
                  {"font-size", "11"},
                  {"transform", "rotate(-90 " + Num(lx) + " " + Num(ly) + ")"}},
                 weapon);
    x += column;
  }
  return svg.Finish();
}

Text Pie(const WeaponTotals& totals, const RunColours& colours, const Text& id, std::ostream* sink,
         const Text& caption) {
  int all = 0;
  for (const auto& [weapon, n] : totals) all += n;
  const double size = 260, cx = size / 2, cy = size / 2, r = 118;
  SvgWriter svg(SvgWriter::Mode::Inline, size, size, id, caption, TotalsDescription(totals), sink);
  if (all == 0) {
    svg.Empty("circle", {{"class", "grid"},
                         {"cx", Num(cx)},
                         {"cy", Num(cy)},
                         {"r", Num(r)},
                         {"fill", "none"},
                         {"stroke-width", "2"}});
    return svg.Finish();
  }
  // Angle 0 points right and, with y growing downwards, larger angles go clockwise. Starting a
  // quarter turn back puts the first slice at twelve o'clock.
  double angle = -std::numbers::pi / 2;
  for (const auto& [weapon, n] : totals) {
    if (n <= 0) continue;
    const double sweep = 2 * std::numbers::pi * n / all;
    const Text tip = weapon + ": " + std::to_string(n) + " (" + Percent(n, all) + ")";
    // A single weapon with all the kills needs a circle: an arc whose start and end points are the
    // same draws nothing.
    if (n == all) {
      svg.WithTip(
          "circle",
          {{"cx", Num(cx)}, {"cy", Num(cy)}, {"r", Num(r)}, {"fill", colours.Weapon(weapon)}}, tip);
    } else {
      const double x0 = cx + r * std::cos(angle), y0 = cy + r * std::sin(angle);
      const double x1 = cx + r * std::cos(angle + sweep), y1 = cy + r * std::sin(angle + sweep);
      // From the centre to the rim, along the arc and back. The first flag picks the longer arc
      // for slices over half: 30 of 40 kills sweep 4.71, more than pi, so it is 1. The second flag
      // makes the arc run clockwise, as `angle` does.
      const Text d = "M" + Num(cx) + " " + Num(cy) + "L" + Num(x0) + " " + Num(y0) + "A" + Num(r) +
                     " " + Num(r) + " 0 " + (sweep > std::numbers::pi ? "1" : "0") + " 1 " +
                     Num(x1) + " " + Num(y1) + "Z";
      svg.WithTip(
          "path",
          {{"d", d}, {"fill", colours.Weapon(weapon)}, {"class", "gap"}, {"stroke-width", "2"}},
          tip);
    }
    // The share on slices wide enough to hold it; the table beside the pie has them all.
    if (sweep > 0.35) {
      // 0.35 radians is about 5.6 % of the circle, so 6 of 100 kills get a text and 5 do not. It
      // sits on the slice's middle line, two thirds of the way out.
      const double mid = angle + sweep / 2;
      svg.WithText("text",
                   {{"x", Num(cx + r * 0.66 * std::cos(mid))},
                    {"y", Num(cy + r * 0.66 * std::sin(mid) + 4)},
                    {"fill", TextOn(colours.Weapon(weapon))},
                    {"text-anchor", "middle"},
                    {"font-size", "12"},
                    {"font-weight", "700"}},
                   Percent(n, all));
    }
    angle += sweep;
  }
  return svg.Finish();
}

// A demo's file name without its folder and extension, to mark where it starts in a run.
Text DemoName(const Text& path) {
  // Both separators count, whichever system the path comes from.
  const std::size_t slash = path.find_last_of("/\\");
  Text name = slash == Text::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes: "a/run.v2.dem" becomes "run.v2". A name that begins with its
  // only dot is kept whole, as cutting there would leave nothing.
  if (dot != Text::npos && dot > 0) name.resize(dot);
  return PlainText(name);
}

// The section the run's graphs are drawn from: the one played section itself, otherwise the
// combined one. Null means that nothing was played and the combined section has no players either,
// so callers must test for it. The pointer leads into `match` and lives no longer than that.
const stats::Section* RunSection(const stats::Match& match) {
  const auto played = PlayedSections(match);
  if (played.size() == 1) return played.front();
  return played.empty() && match.combined.players.empty() ? nullptr : &match.combined;
}

}  // namespace

WeaponTotals SectionWeaponTotals(const stats::Section& section) {
  std::map<Text, int> sums;
  // Adding 0 creates the entry, so a weapon the section lists shows up even when nobody killed
  // with it.
  for (const Text& weapon : section.weapons) sums[weapon] += 0;
  for (const stats::Player& p : section.players) {
    for (const auto& [weapon, n] : p.killsByWeapon) sums[weapon] += n;
  }
  WeaponTotals totals(sums.begin(), sums.end());
  // The map hands the weapons over in name order and the sort is stable, so equal counts stay in
  // name order and the output is the same from run to run.
  std::stable_sort(totals.begin(), totals.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return totals;
}

// An unknown type gives an empty text and writes nothing to `sink`. The last two parameters are in
// the other order in the three chart functions, so take care when passing them on.
Text WeaponChartSvg(int type, const WeaponTotals& totals, const RunColours& colours, const Text& id,
                    const Text& caption, std::ostream* sink) {
  switch (type) {
    case 1:
      return HorizontalBars(totals, colours, id, sink, caption);
    case 2:
      return VerticalBars(totals, colours, id, sink, caption);
    case 3:
      return Pie(totals, colours, id, sink, caption);
    default:
      return {};
  }
}

// The sections of every demo in playing order, without the combined one. The loops must go by
// reference: pointers to copies would dangle. They stay good only while `match` and its vectors
// are left unchanged.
std::vector<const stats::Section*> PlayedSections(const stats::Match& match) {
  std::vector<const stats::Section*> out;
  for (const stats::Demo& demo : match.demos) {
    for (const stats::Section& section : demo.sections) out.push_back(&section);
  }
  return out;
}

Text WaysGraphSvg(const stats::Match& match, const RunColours& colours, SvgWriter::Mode mode,
                  const Text& title, std::ostream* sink) {
  const stats::Section* section = RunSection(match);
  std::vector<int> shown;
  if (section != nullptr) shown = RankedPlayers(*section);
  // Bars by kills, most first: the graph is about how each player killed.
  std::stable_sort(shown.begin(), shown.end(), [section](int a, int b) {
    // `section` may be null here, but then `shown` is empty and the comparison is never called.
    // Players with equal kills keep the order RankedPlayers gave them.
    return section->players[static_cast<std::size_t>(a)].kills >
           section->players[static_cast<std::size_t>(b)].kills;
  });
  const WeaponTotals totals = section != nullptr ? SectionWeaponTotals(*section) : WeaponTotals{};

  // The name column as wide as the longest name drawn, up to a third of the picture; a longer
  // name is shortened there and whole in its tooltip.
  const double width = 820, nameAt = 34, maxName = width / 3;
  double label = 80;
  int most = 1;
  for (int i : shown) {
    const stats::Player& p = section->players[static_cast<std::size_t>(i)];
    label = std::max(label, nameAt + std::min(maxName, TextWidth(PlainText(p.name), 13)) + 10);
    int sum = 0;
    for (const auto& [weapon, n] : p.killsByWeapon) sum += n;
    // The scale comes from the sum of the weapon counts, not from `kills`, because the bars are
    // built from those counts. The longest bar then just fills `area`, with room right of it for
    // the widest total.
    most = std::max(most, sum);
  }
  const double area = width - label - 16 - TextWidth(std::to_string(most), 13, true), row = 30;
  // The legend: one swatch and name per weapon, wrapped into lines.
  std::vector<std::pair<double, double>> legendAt;
  double lx = 16, ly = 48;
  for (const auto& [weapon, n] : totals) {
    const double w = 22 + TextWidth(weapon, 12) + 18;
    // The legend is laid out before anything is drawn, since the number of its lines decides where
    // the rows start and how high the picture is. An entry that would pass 804 goes to the next
    // line, 20 lower.
    if (lx + w > width - 16) {
      lx = 16;
      ly += 20;
    }
    legendAt.emplace_back(lx, ly);
    lx += w;
  }
  const double top = ly + 24;
  const double height = top + std::max<double>(1, static_cast<double>(shown.size())) * row + 16;

  Text description;
  for (int i : shown) {
    const stats::Player& p = section->players[static_cast<std::size_t>(i)];
    description += PlainText(p.name) + ": " + std::to_string(p.kills) + " kills";
    Text parts;
    for (const auto& [weapon, n] : totals) {
      const auto it = p.killsByWeapon.find(weapon);
      // A weapon is left out of a player's list when it has no count there. The result reads like
      // "NAME: 12 kills (a 7, b 5).", or stops after "kills" when no weapon remains.
      if (it == p.killsByWeapon.end() || it->second == 0) continue;
      parts += (parts.empty() ? "" : ", ") + weapon + " " + std::to_string(it->second);
    }
    description += (parts.empty() ? Text(".") : " (" + parts + ").") + " ";
  }
  if (shown.empty()) description = "No player to show.";

  SvgWriter svg(mode, width, height, "ways", title, description, sink);
  svg.WithText(
      "text",
      {{"class", "fg"}, {"x", "16"}, {"y", "26"}, {"font-size", "17"}, {"font-weight", "700"}},
      title);
  // legendAt was filled in the order of `totals`, so one index serves both.
  for (std::size_t w = 0; w < totals.size(); ++w) {
    const auto [x, y] = legendAt[w];
    svg.Empty("rect", {{"x", Num(x)},
                       {"y", Num(y - 10)},
                       {"width", "14"},
                       {"height", "12"},
                       {"rx", "2"},
                       {"fill", colours.Weapon(totals[w].first)}});
    svg.WithText("text",
                 {{"class", "muted"}, {"x", Num(x + 20)}, {"y", Num(y)}, {"font-size", "12"}},
                 totals[w].first);
  }
  double y = top;
  for (int i : shown) {
    const stats::Player& p = section->players[static_cast<std::size_t>(i)];
    const Text name = PlainText(p.name);
    svg.Empty(
        "circle",
        {{"cx", "22"}, {"cy", Num(y + row / 2)}, {"r", "6"}, {"fill", colours.Player(p.name)}});
    // Takes off the same 34 and 10 that were added when the column was measured, at the same font
    // size, so what is left is the room reserved for the name.
    svg.WithTextAndTip(
        "text",
        {{"class", "fg"}, {"x", Num(nameAt)}, {"y", Num(y + row / 2 + 5)}, {"font-size", "13"}},
        FitText(name, label - nameAt - 10, 13), name);
    double x = label;
    int sum = 0;
    for (const auto& [weapon, total] : totals) {
      const auto it = p.killsByWeapon.find(weapon);
      if (it == p.killsByWeapon.end() || it->second <= 0) continue;
      // All rows share one scale, so bars compare between players: with an area of 600 and a most
      // of 30, 12 kills are 240 wide.
      const double w = area * it->second / most;
      svg.WithTip("rect",
                  {{"x", Num(x)},
                   {"y", Num(y + 5)},
                   {"width", Num(w)},
                   {"height", Num(row - 10)},
                   {"fill", colours.Weapon(weapon)},
                   {"class", "gap"},
                   {"stroke-width", "1"}},
                  name + ": " + std::to_string(it->second) + " with " + weapon);
      // The count on the bar where it fits, in whichever of white and black reads on it.
      const Text count = std::to_string(it->second);
      // Leaves 3 on either side of the number; a narrower piece has its count in the tooltip
      // alone.
      if (w >= TextWidth(count, 11, true) + 6) {
        svg.WithText("text",
                     {{"x", Num(x + w / 2)},
                      {"y", Num(y + row / 2 + 4)},
                      {"fill", TextOn(colours.Weapon(weapon))},
                      {"text-anchor", "middle"},
                      {"font-size", "11"},
                      {"font-weight", "700"}},
                     count);
      }
      x += w;
      sum += it->second;
    }
    // After the loop `x` is the end of the last piece, so the total stands right behind the bar.
    // It is the sum of the pieces drawn, not the `kills` the rows are sorted by.
    svg.WithText("text",
                 {{"class", "fg"},
                  {"x", Num(x + 6)},
                  {"y", Num(y + row / 2 + 5)},
                  {"font-size", "13"},
                  {"font-weight", "700"}},
                 std::to_string(sum));
    y += row;
  }
  if (shown.empty()) {
    svg.WithText("text",
                 {{"class", "muted"}, {"x", "16"}, {"y", Num(top + 18)}, {"font-size", "13"}},
                 "No player to show.");
  }
  return svg.Finish();
}

// Calls `visit` with a time and a score at the join, at each timeline point and at the end, so
// even an empty timeline gives two points and a line can be drawn. `end` must not be negative, as
// std::clamp needs its bounds in order.
void ForEachFragStep(const stats::Player& p, double end,
                     const std::function<void(double, int)>& visit) {
  // A time that is not finite becomes 0, since clamp would let a NaN through into the coordinates.
  const auto clampTime = [end](double t) { return std::isfinite(t) ? std::clamp(t, 0.0, end) : 0; };
  const double join = clampTime(p.joinTime);
  // What they had when they joined: the scoreboard's first value, or 0 where the death
  // messages count.
  visit(join, p.frags.has_value() ? p.firstFrags.value_or(0) : 0);
  for (const stats::FragPoint& point : p.timeline) {
    // A point dated before the join is moved up to it, so the line does not run back to the left
    // of its start.
    visit(std::max(join, clampTime(point.time)), point.frags);
  }
  // Carries the line to the right edge at the score shown in the end label, even if the last
  // timeline point has another value.
  visit(end, p.ShownFrags());
}

Text TimeGraphSvg(const stats::Match& match, const RunColours& colours, SvgWriter::Mode mode,
                  const Text& title, std::ostream* sink) {
  const auto sections = PlayedSections(match);
  // One section is drawn from itself; a run of several from the combined section, whose
  // players are joined by name and alias and whose lines go on across the maps and demos.
  const stats::Section* source = RunSection(match);
  struct Start {
    double at;
    Text label;
    bool newDemo;
  };
  std::vector<Start> starts;
  double total = 0;
  {
    const stats::Demo* previous = nullptr;
    for (const stats::Demo& d : match.demos) {
      for (const stats::Section& s : d.sections) {
        Text label = PlainText(s.map);
        // `previous` is the demo of the last section seen, not the last demo, so a demo without
        // sections leaves no mark. The first section of the run is never a new demo, but it still
        // gets the demo's name when there are several.
        const bool newDemo = previous != nullptr && previous != &d;
        if (newDemo || (previous == nullptr && match.demos.size() > 1)) {
          label = DemoName(d.file) + (label.empty() ? Text{} : ": " + label);
        }
        // Stored before this section's length is added: sections of 600 s and 900 s start at 0 and
        // 600, and the total becomes 1500.
        starts.push_back({total, label, newDemo});
        previous = &d;
        total += std::isfinite(s.duration) && s.duration > 0 ? s.duration : 0;
      }
    }
  }
  // With one section or none the sum above may not fit the section drawn, which can be the
  // combined one, so the length is taken from the source itself.
  if (sections.size() <= 1 && source != nullptr) {
    total = std::isfinite(source->duration) && source->duration > 0 ? source->duration : 0;
  }
  // At least one second, because X divides by it.
  const double end = std::max(total, 1.0);

  struct Line {
    const stats::Player* player;
    Text name;
  };
  std::vector<Line> lines;
  if (source != nullptr) {
    for (int i : RankedPlayers(*source)) {
      const stats::Player& p = source->players[static_cast<std::size_t>(i)];
      lines.push_back({&p, PlainText(p.name)});
    }
  }
  const auto Steps = [end](const stats::Player& p, auto&& visit) {
    ForEachFragStep(p, end, visit);
  };
  // The range takes in 0 and 1 whatever the scores, so the zero line is on the plot and a run
  // without frags still has some height. Scores can fall below zero, and the steps are searched,
  // not just the final values, as a line may peak or dip on the way.
  int low = 0, high = 1;
  for (const Line& l : lines) {
    Steps(*l.player, [&](double, int f) {
      low = std::min(low, f);
      high = std::max(high, f);
    });
  }

  // End labels: the name, cut to a sixth of the picture if need be (whole in its tooltip),
  // and the frags.
  const double width = 820, labelSize = 12, maxLabel = width / 6;
  double labelWidth = 60;
  for (const Line& l : lines) {
    labelWidth =
        std::max(labelWidth,
                 std::min(maxLabel, TextWidth(l.name, labelSize, true)) +
                     TextWidth(" " + std::to_string(l.player->ShownFrags()), labelSize, true) + 30);
  }
  // With several sections the plot starts 16 lower, to leave room for a second row of start names
  // above it.
  const double left = 48, right = labelWidth, top = starts.size() > 1 ? 74 : 58, bottom = 40;
  const double rowGap = 16;
  // Tall enough for every end label one below the other.
  const double height =
      std::max(400.0, top + bottom + rowGap * static_cast<double>(lines.size()) + 8);
  const double plotW = width - left - right, plotH = height - top - bottom;
  const auto X = [&](double t) { return left + plotW * t / end; };
  // The highest score is at the top: with low -7, high 18 and a plot 300 high, a score of 0 lies
  // 18 / 25 of the way down, at 216.
  const auto Y = [&](double f) { return top + plotH * (high - f) / std::max(1, high - low); };

  Text description = "Frags over " + stats::Clock(total) + ".";
  if (starts.size() > 1) {
    description += " Maps:";
    for (const Start& s : starts)
      description += " " + s.label + " from " + stats::Clock(s.at) + ";";
  }
  for (const Line& l : lines) {
    description += " " + l.name + " from " + stats::Clock(l.player->joinTime) + ", ends at " +
                   std::to_string(l.player->ShownFrags()) + ".";
  }
  if (lines.empty()) description += " No frags to show.";

  SvgWriter svg(mode, width, height, "time", title, description, sink);
  svg.WithText(
      "text",
      {{"class", "fg"}, {"x", "16"}, {"y", "26"}, {"font-size", "17"}, {"font-weight", "700"}},
      title);
  const double fragStep = WholeStep(high - low, 6);
  // Ticks are multiples of the step, so one falls on 0 and is drawn as the axis. From -7 to 18 the
  // step is 5 and the first tick is ceil(-1.4) * 5 = -5, followed by 0, 5, 10 and 15.
  for (double f = std::ceil(low / fragStep) * fragStep; f <= high + 1e-9; f += fragStep) {
    svg.Empty("line", {{"class", f == 0 ? "axis" : "grid"},
                       {"x1", Num(left)},
                       {"x2", Num(left + plotW)},
                       {"y1", Num(Y(f))},
                       {"y2", Num(Y(f))}});
    svg.WithText("text",
                 {{"class", "muted"},
                  {"x", Num(left - 8)},
                  {"y", Num(Y(f) + 4)},
                  {"text-anchor", "end"},
                  {"font-size", "11"}},
                 Num(f));
  }
  // The step is chosen in minutes, so that the marks fall on whole ones, and is at least one
  // minute. A run of 1200 s is 20 minutes; 20 / 6 gives 3.33, so the marks stand 5 minutes apart.
  const double timeStep = std::max(60.0, NiceStep(end / 60, 6) * 60);
  for (double t = 0; t <= end + 1e-9; t += timeStep) {
    svg.WithText("text",
                 {{"class", "muted"},
                  {"x", Num(X(t))},
                  {"y", Num(top + plotH + 18)},
                  {"text-anchor", "middle"},
                  {"font-size", "11"}},
                 stats::Clock(t));
  }
  svg.Empty("line", {{"class", "axis"},
                     {"x1", Num(left)},
                     {"x2", Num(left)},
                     {"y1", Num(top)},
                     {"y2", Num(top + plotH)}});
  // Each map's start: a dashed line, a demo's a solid one; names that would run into the one
  // before take a second row.
  double rowEnds[2] = {0, 0};
  for (std::size_t m = 0; m < starts.size(); ++m) {
    const double x = X(starts[m].at);
    // The first start lies on the left axis, which already marks it.
    if (m > 0) {
      Attributes mark = {{"class", "mark"},     {"x1", Num(x)},           {"x2", Num(x)},
                         {"y1", Num(top - 12)}, {"y2", Num(top + plotH)}, {"stroke-width", "1.5"}};
      if (!starts[m].newDemo) mark.emplace_back("stroke-dasharray", "5 4");
      svg.Empty("line", mark);
    }
    // A section without a name keeps its line but takes up no room in the rows.
    if (starts[m].label.empty()) continue;
    const int row = rowEnds[0] <= x + 4 ? 0 : 1;
    // Within the plot's width: the end labels have the room right of it.
    const Text label = FitText(starts[m].label, left + plotW - x - 8, 11, true);
    // Measured on the shortened text, since that is what the next name must clear, with a gap of
    // 6.
    rowEnds[row] = x + 4 + TextWidth(label, 11, true) + 6;
    svg.WithTextAndTip("text",
                       {{"class", m > 0 ? "marktext" : "muted"},
                        {"x", Num(x + 4)},
                        {"y", Num(top - 10 - 14 * row)},
                        {"font-size", "11"},
                        {"font-weight", "600"}},
                       label, starts[m].label + " from " + stats::Clock(starts[m].at));
  }
  Text points, x;
  for (const Line& l : lines) {
    points.clear();
    bool first = true;
    double lastY = 0;
    Steps(*l.player, [&](double t, int f) {
      x.clear();
      AppendNum(x, X(t));
      // Steps: a score holds until the next change.
      if (!first) {
        // A corner at the new time and the old score comes before the new point, so the line runs
        // level and then jumps. Scores 0 at 0 s and 1 at 60 s give three points: (0, 0), (60, 0)
        // and (60, 1). `lastY` must therefore change only after the corner is written.
        points += x;
        points += ',';
        AppendNum(points, lastY);
        points += ' ';
      }
      lastY = Y(f);
      points += x;
      points += ',';
      AppendNum(points, lastY);
      points += ' ';
      first = false;
    });
    svg.WithTip("polyline",
                {{"points", points},
                 {"fill", "none"},
                 {"stroke", colours.Player(l.player->name)},
                 {"stroke-width", "2.2"},
                 {"stroke-linejoin", "round"}},
                l.name);
  }
  // End labels, pushed apart so that close scores stay readable.
  std::vector<std::pair<double, const Line*>> labels;
  // The same score that ends the line, so an unmoved label stands level with it. The entries point
  // into `lines`, which must not grow from here on.
  for (const Line& l : lines) labels.emplace_back(Y(l.player->ShownFrags()), &l);
  std::stable_sort(labels.begin(), labels.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 1; k < labels.size(); ++k) {
    // Going down the picture, each label is pushed at least one rowGap below the one before: 100,
    // 105 and 108 become 100, 116 and 132.
    labels[k].first = std::max(labels[k].first, labels[k - 1].first + rowGap);
  }
  // Pushed past the plot's foot, they move back up together; the plot is tall enough for all.
  for (std::size_t k = labels.size(); k-- > 0;) {
    // Going back up, the last label is held at the foot and the others keep their gap above it.
    // With the foot at 120, the 100, 116 and 132 from before become 88, 104 and 120. This pass
    // needs the first one's order and spacing.
    const double limit = k + 1 < labels.size() ? labels[k + 1].first - rowGap : top + plotH + 4;
    labels[k].first = std::min(labels[k].first, limit);
  }
  // The label's text in the page's own colour, for contrast in either theme; the player's
  // colour beside it, on the swatch.
  for (const auto& [y, l] : labels) {
    const Text colour = colours.Player(l->player->name);
    const int frags = l->player->ShownFrags();
    // The dot stays at the true score, while the swatch and the text use the moved `y`, so the two
    // can stand at different heights.
    svg.Empty("circle", {{"cx", Num(X(end))}, {"cy", Num(Y(frags))}, {"r", "3"}, {"fill", colour}});
    svg.Empty("rect", {{"x", Num(left + plotW + 8)},
                       {"y", Num(y - 2)},
                       {"width", "12"},
                       {"height", "4"},
                       {"rx", "2"},
                       {"fill", colour}});
    svg.WithTextAndTip("text",
                       {{"class", "fg"},
                        {"x", Num(left + plotW + 24)},
                        {"y", Num(y + 4)},
                        {"font-size", Num(labelSize)},
                        {"font-weight", "600"}},
                       FitText(l->name, maxLabel, labelSize, true) + " " + std::to_string(frags),
                       l->name + ": " + std::to_string(frags) + " frags");
  }
  if (lines.empty()) {
    svg.WithText(
        "text",
        {{"class", "muted"}, {"x", Num(left + 12)}, {"y", Num(top + 24)}, {"font-size", "13"}},
        "No frags to show.");
  }
  return svg.Finish();
}

}  // namespace kelbo::render
