// The HTML pages and graphs from hand-built matches: what each option puts in or leaves out,
// escaping, the players shown, colours and the opening rule.
#include "MatchFixture.h"
#include "analyzer/app/OutputPlan.h"
#include "analyzer/app/RunView.h"
#include "analyzer/cli/OptionValues.h"
#include "analyzer/render/Charts.h"
#include "analyzer/render/DemoText.h"
#include "analyzer/render/Json.h"
#include "analyzer/render/Outputs.h"
#include "analyzer/render/Palette.h"
#include "analyzer/render/Shown.h"
#include "analyzer/render/Svg.h"
#include "analyzer/stats/Teams.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace kelbo {
namespace {

using namespace kelbo::render;

// An empty needle is found at position 0 of any text, so Has(x, "") is true. The ways graph test
// below leans on this to pass over the one name it cannot compare raw.
bool Has(const Text& haystack, const Text& needle) { return haystack.find(needle) != Text::npos; }

// Hits may overlap, since the search goes on one character after the start of the last hit: "aa"
// is counted twice in "aaa".
std::size_t Count(const Text& haystack, const Text& needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != Text::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// The tokens are glued straight onto the demo's path, so they must begin with a space, as in " /h
// /c:"; without it they would become part of the file name. Both callbacks answer true for any
// path, so they ask nothing of the disk and /d/final.qwd need not exist.
cli::AnalyzerRequest Request(const Text& tokens) {
  return cli::ParseAnalyzerCommandLine(
      "kelbo1.exe /d/final.qwd" + tokens, [](const Text&) { return true; },
      [](const Text&) { return true; });
}

// What a run on these options shows the renderers.
RenderView ViewFor(const stats::Match& m, const cli::AnalyzerRequest& r,
                   const cli::AnalyzerConfig& config = {}, const std::vector<Text>& files = {}) {
  // The match goes in as the caller gives it. A test of an option that leaves players out, such as
  // /t2, passes it through fixture::AsShown with the same request first. The chart type is read
  // from that request too, so the view and the options cannot disagree.
  return app::ViewOf(m, r, config, cli::ReadOptionValues(r).chartType, files);
}

// Each place a caller can put text gets a string that would break out of it if written raw: the
// title and description of the picture, an attribute's value, an element's text and a tip.
TEST(SvgWriter, EscapesEveryAttributeValueAndText) {
  SvgWriter svg(SvgWriter::Mode::File, 10, 10, "x", "t<i>", "d&\"");
  svg.WithText("text", {{"data-a", "\"><script>x</script>"}}, "<b>'&'</b>");
  svg.WithTip("rect", {{"fill", "red\" onload=\"y"}}, "</title><script>");
  const Text out = svg.Finish();
  EXPECT_FALSE(Has(out, "<script")) << out;
  EXPECT_FALSE(Has(out, "<b>"));
  EXPECT_FALSE(Has(out, "<i>"));
  // A raw quote in the fill value would end the attribute and let onload start one of its own. The
  // word may stay in the output, but not after an unescaped quote and a space.
  EXPECT_FALSE(Has(out, "\" onload"));
  // The second string also shows that no character is escaped twice: were & replaced after <, the
  // &lt; would come out as &amp;lt;. The two ids are built from the writer's own id "x", so
  // pictures given different ids do not share them.
  for (const char* escaped :
       {"&quot;&gt;&lt;script&gt;x&lt;/script&gt;", "&lt;b&gt;&#39;&amp;&#39;&lt;/b&gt;",
        "<title id=\"x-title\">t&lt;i&gt;</title>", "<desc id=\"x-desc\">d&amp;&quot;</desc>",
        "&lt;/title&gt;&lt;script&gt;"}) {
    EXPECT_TRUE(Has(out, escaped)) << escaped;
  }
  EXPECT_TRUE(out.ends_with("</svg>\n"));
}

TEST(Num, KeepsAttributesShortAndFinite) {
  // Trailing zeros and a bare point are dropped, -0.001 rounds to 0 and loses its sign, and 0.0 /
  // 0.0, which is not a number, becomes 0 as an attribute needs some number.
  const std::pair<double, Text> cases[] = {
      {1.0, "1"},    {2.5, "2.5"},     {1.0 / 3, "0.33"},
      {-0.001, "0"}, {0.0 / 0.0, "0"}, {-4.25, "-4.25"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Num(in), out) << in;
}

// Rounded as the number's exact binary value is: a tie to the even hundredth, a number that
// only looks like a tie (2.675 is a little less) the way it really lies, huge ones in full.
TEST(Num, RoundsAsTheExactValueDoes) {
  // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digits 12 and
  // 38. 0.015 is stored a little below its decimal value and goes down to 0.01, 0.025 a little
  // above and goes up to 0.03. Multiplying by 100 first would lose this: 0.015 * 100 is exactly
  // 1.5 as a double. 1e13 + 0.125 is still exact, hence a tie as well.
  const std::pair<double, Text> cases[] = {
      {0.125, "0.12"},
      {0.375, "0.38"},
      {-0.125, "-0.12"},
      {2.675, "2.67"},
      {1.005, "1"},
      {0.015, "0.01"},
      {0.025, "0.03"},
      {-0.005, "-0.01"},
      {-0.004, "0"},
      {99.999, "100"},
      {-1234.5, "-1234.5"},
      {1e13 + 0.125, "10000000000000.12"},
      {1e20, "100000000000000000000"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Num(in), out) << in;
  // Everywhere else as the standard library's exact conversion to two decimals gives it.
  for (int i = -200000; i <= 200000; ++i) {
    // The first value walks through the thousandths from -200 to 200, where those ending in 5 look
    // like ties. The second lies near half a hundredth each time i * 0.37 lands on a hundredth,
    // and the third reaches about 2.5 billion either way.
    for (const double value : {i / 1000.0, i * 0.37 + 0.005, i * 12345.678}) {
      // The longest number here, about -2469135600.00, needs 14 characters. to_chars writes no
      // closing NUL, so the text is bounded by the end pointer it returns.
      char buffer[64];
      char* end =
          std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
      while (end[-1] == '0') --end;
      // With two decimals asked for there is a point in the text, and the loop that strips zeros
      // stops there at the latest: 100.00 becomes "100." and then "100", never "1".
      if (end[-1] == '.') --end;
      Text exact(buffer, end);
      // A value such as -0.004 is converted to "-0.00", which the stripping leaves as "-0".
      if (exact == "-0") exact = "0";
      // An assertion that ends the test, since over a million values pass here and one wrong rule
      // could fail on a great many of them.
      ASSERT_EQ(Num(value), exact) << value;
    }
  }
}

TEST(DisplayRuns, SplitsTheAlternateFontIntoItsOwnRuns) {
  // 0xC3 and 0xE4 are C and d with the top bit set, and that bit makes them the alternate font.
  // 0x12 is shown as the digit 0 but counts as ordinary, so it joins the x after it in one run
  // instead of making a fourth.
  const auto runs = DisplayRuns("ab\xC3\xE4\x12x");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, "ab");
  EXPECT_FALSE(runs[0].alternate);
  EXPECT_EQ(runs[1].text, "Cd");
  EXPECT_TRUE(runs[1].alternate);
  EXPECT_EQ(runs[2].text, "0x");
  EXPECT_FALSE(runs[2].alternate);
}

// The options act in AsShown, before the ranking, so the indices from RankedPlayers belong to the
// section that is left and not to the one passed in. They must be used on that section alone.
std::vector<Text> ShownNames(const stats::Section& s, const Text& tokens) {
  const stats::Match m = fixture::OneSection(s);
  const stats::Match asShown = fixture::AsShown(m, Request(tokens));
  const stats::Section& shown = asShown.demos[0].sections[0];
  std::vector<Text> names;
  for (int i : RankedPlayers(shown)) {
    names.push_back(PlainText(shown.players[static_cast<std::size_t>(i)].name));
  }
  return names;
}

// The tokens are tried on one small game whose standings hold a tie, a player who did nothing and
// one who falls below that player.
TEST(ShownPlayers, NullPlayersOnlyWithDAndTopXXWhenItIsANumberInStandingOrder) {
  fixture::SectionBuilder b;
  const int a = b.Add("A", 0, 0), c = b.Add("C", 0, 0), d = b.Add("D", 0, 0);
  b.Add("idle", 0, 0);
  const int z = b.Add("Z", 0, 0);
  b.Kill(a, c, "axe", 1);
  b.Kill(a, d, "axe", 2);
  b.Kill(c, d, "axe", 3);
  b.Kill(z, a, "axe", 4);
  b.Kill(z, c, "axe", 5);
  // This suicide takes D below "idle", who has no kill and no death. With /d the list therefore
  // ends idle, D, which shows that a null player is placed by score and not simply added at the
  // end.
  b.Suicide(d, 6, true);
  // A and Z have 2 frags and 2 kills; Z died less and leads.
  const std::pair<Text, std::vector<Text>> cases[] = {
      {" /c:", {"Z", "A", "C", "D"}},     {" /d /c:", {"Z", "A", "C", "idle", "D"}},
      {" /c: /t2", {"Z", "A"}},           {" /c: /t9", {"Z", "A", "C", "D"}},
      {" /c: /t", {"Z", "A", "C", "D"}},  {" /c: /tx", {"Z", "A", "C", "D"}},
      {" /c: /t0", {"Z", "A", "C", "D"}},
  };
  // /t2 cuts after two, /t9 asks for more than there are and gets them all, and /t, /tx and /t0
  // set no bound. The order counts in the comparison as well as the names.
  for (const auto& [tokens, names] : cases) EXPECT_EQ(ShownNames(b.s, tokens), names) << tokens;
  // Fewer deaths put Z before A in the list, but they share place 1 as their frags are equal. The
  // next place is then 3, as two players stand ahead of it.
  EXPECT_EQ(Ranks(b.s, RankedPlayers(b.s)), (std::vector<int>{1, 1, 3, 4, 5}));
}

// A number out of range is not brought to the nearest type: /b4 gives the table, 0, and not the
// pie, 3. A letter or nothing after /b does the same.
TEST(WeaponChartType, OnlyZeroToThreeElseTheTable) {
  const std::pair<Text, int> cases[] = {{" /c:", 0},     {" /b0 /c:", 0}, {" /b1 /c:", 1},
                                        {" /b2 /c:", 2}, {" /b3 /c:", 3}, {" /b4 /c:", 0},
                                        {" /bx /c:", 0}, {" /b /c:", 0}};
  for (const auto& [tokens, type] : cases)
    EXPECT_EQ(cli::ReadOptionValues(Request(tokens)).chartType, type) << tokens;
}

TEST(RunColours, OneDistinctColourPerPlayerForTheWholeRun) {
  const stats::Match m = fixture::RichMatch(true);
  const RunColours colours(m);
  std::set<Text> seen;
  // The set refuses a colour it already holds, so the check fails at the second player who gets it
  // and names that player.
  for (const stats::Player& p : m.combined.players) {
    EXPECT_TRUE(seen.insert(colours.Player(p.name)).second) << PlainText(p.name);
  }
  // The same name in every section gets the combined section's colour, and the graphs and the
  // page use it.
  const cli::AnalyzerRequest r = Request(" /h /c: /gkt+");
  // Looked up by name, not by index. The loop below relies on the fixture listing Reaper first in
  // every section; the colours being distinct, another player there would not match.
  const Text reaper = colours.Player("Reaper");
  for (const stats::Demo& d : m.demos) {
    for (const stats::Section& s : d.sections) EXPECT_EQ(colours.Player(s.players[0].name), reaper);
  }
  EXPECT_TRUE(Has(WaysGraphSvg(m, colours, SvgWriter::Mode::File, "w"), reaper));
  EXPECT_TRUE(Has(TimeGraphSvg(m, colours, SvgWriter::Mode::File, "t"), reaper));
  EXPECT_TRUE(Has(RenderOutput(Output::ResultPage, ViewFor(m, r)), "--pc:" + reaper));
}

// Oklab lightness and the two colour axes of "#rrggbb", to tell how far apart colours look.
std::array<double, 3> Oklab(const Text& hex) {
  // The argument must have the full "#rrggbb" form: the pairs are read at positions 1, 3 and 5,
  // and for a short "#fff" substr would throw. The curve of sRGB is then undone to get linear
  // light: 0xff gives 1, while 0x0a, 10 / 255 = 0.039, lies on the straight part near black and
  // gives 0.003.
  double c[3];
  for (int i = 0; i < 3; ++i) {
    const double v = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
    c[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  }
  // Linear red, green and blue are mixed into three cone responses and their cube roots taken,
  // which makes equal distances look about equal. For white all three are 1, and the mix returned
  // has lightness 1 and both colour axes at about 0.
  const double l = std::cbrt(0.4122214708 * c[0] + 0.5363325363 * c[1] + 0.0514459929 * c[2]);
  const double m = std::cbrt(0.2119034982 * c[0] + 0.6806995451 * c[1] + 0.1073969566 * c[2]);
  const double s = std::cbrt(0.0883024619 * c[0] + 0.2817188376 * c[1] + 0.6299787005 * c[2]);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Distances are measured within one game's list, as two games' weapons do not meet in one chart. A
// name in both lists, such as shotgun, has one colour that must keep its distance in each.
TEST(WeaponColour, FixedPerWeaponAndEachGamesWeaponsToldApart) {
  // Every weapon a game's kill texts name, and the mods' "unknown weapon".
  const std::vector<std::vector<Text>> games = {
      {"axe", "shotgun", "super shotgun", "nailgun", "super nailgun", "grenade launcher",
       "rocket launcher", "quad rocket", "lightning gun", "telefrag", "squish", "unknown weapon"},
      {"blaster", "shotgun", "super shotgun", "machinegun", "chaingun", "grenade launcher",
       "rocket launcher", "hyperblaster", "railgun", "BFG", "hand grenade", "telefrag", "grapple",
       "unknown weapon"},
  };
  for (const auto& weapons : games) {
    for (std::size_t i = 0; i < weapons.size(); ++i) {
      // Starting at i + 1 measures each pair once and leaves out a weapon against itself, whose
      // distance is 0.
      for (std::size_t j = i + 1; j < weapons.size(); ++j) {
        const auto a = Oklab(WeaponColour(weapons[i])), b = Oklab(WeaponColour(weapons[j]));
        const double distance = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
        // Black and white are about 1 apart on this scale, so any two weapons of a game differ by
        // at least an eighth or so of that.
        EXPECT_GE(distance, 0.12) << weapons[i] << " and " << weapons[j];
      }
    }
  }
  // Not by the run's standings: one run's colours are every run's.
  const stats::Match rich = fixture::RichMatch(true);
  // A second match with other players and a nailgun kill as its one kill. The rocket launcher and
  // the mod's weapon do not occur in it at all, and still get the colour the rich match gives
  // them, since the name alone decides.
  fixture::SectionBuilder b;
  const int only = b.Add("Solo", 0, 0);
  b.Add("Other", 0, 0);
  b.Kill(only, 1, "nailgun", 5);
  const stats::Match lone = fixture::OneSection(b.s);
  for (const char* weapon : {"nailgun", "rocket launcher", "a mod's own"}) {
    EXPECT_EQ(RunColours(rich).Weapon(weapon), RunColours(lone).Weapon(weapon)) << weapon;
    EXPECT_EQ(RunColours(rich).Weapon(weapon), WeaponColour(weapon)) << weapon;
  }
}

TEST(Contrast, RatiosAndTheTextColourOnEveryFill) {
  // The first two cases swap the colours: the ratio is the lighter over the darker whichever comes
  // first, from 1 for equal colours up to 21.
  const std::tuple<Text, Text, double> cases[] = {
      {"#ffffff", "#000000", 21},
      {"#000000", "#ffffff", 21},
      {"#777777", "#777777", 1},
      {"#ffffff", "#767676", 4.54},  // the lightest grey that holds 4.5:1 on white
  };
  for (const auto& [a, b, ratio] : cases) EXPECT_NEAR(Contrast(a, b), ratio, 0.01) << a << b;
  // White or black on any fill, the better one: never below 4.3:1.
  char hex[8];
  // Steps of 15 land on both 0 and 255, so 18 values a channel and 5832 fills are tried, black and
  // white among them.
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int b = 0; b < 256; b += 15) {
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", r, g, b);
        // The ratios of pure white and pure black on one fill multiply to 21, so the better of the
        // two is at least the root of 21, about 4.58. Picking the wrong one on a clearly light or
        // dark fill falls far below 4.3.
        EXPECT_GE(Contrast(TextOn(hex), hex), 4.3) << hex;
      }
    }
  }
}

TEST(TextWidth, FitsWhatItCutsAndCutsOnlyWhatDoesNotFit) {
  EXPECT_GT(TextWidth("WWWW", 12), TextWidth("iiii", 12));
  EXPECT_GT(TextWidth("name", 12, true), TextWidth("name", 12));
  // Widths grow in proportion to the font size, so a label measured at one size can be scaled to
  // another.
  EXPECT_DOUBLE_EQ(TextWidth("name", 24), 2 * TextWidth("name", 12));
  const std::tuple<Text, double> cases[] = {
      {"Ranger", 200},
      {"a very long player name indeed", 80},
      {"x", 1},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 30},  // six two-byte letters
  };
  for (const auto& [text, width] : cases) {
    const Text fit = FitText(text, width, 12);
    // The measured width decides which rule a case must meet, so the cases hold whatever widths
    // the letters are given: text that fits comes back unchanged, anything else is a beginning of
    // it plus three dots.
    if (TextWidth(text, 12) <= width) {
      EXPECT_EQ(fit, text);
    } else {
      EXPECT_TRUE(fit.ends_with("...")) << fit;
      EXPECT_TRUE(text.starts_with(fit.substr(0, fit.size() - 3))) << fit;
      // The three dots can be wider than the room there is, as with a width of 1. Then the dots
      // set the bound.
      EXPECT_LE(TextWidth(fit, 12), std::max(width, TextWidth("...", 12))) << fit;
      // Whole characters only: no lead byte left without its follower.
      const Text kept = fit.substr(0, fit.size() - 3);
      // In UTF-8 a lead byte starts with the bits 11 and a follower with 10. A cut inside one of
      // these two-byte letters would leave 0xC3 last, and 0xC3 & 0xC0 is 0xC0; a whole letter ends
      // in 0xA9, which gives 0x80.
      EXPECT_TRUE(kept.empty() || (static_cast<unsigned char>(kept.back()) & 0xC0) != 0xC0) << fit;
    }
  }
}

TEST(QuakeColour, EveryRangeHasAColourAndOthersNone) {
  std::set<Text> colours;
  // Fourteen insertions and a set of fourteen means that no two ranges share a colour. The numbers
  // just outside, -1 and 14, give an empty text, which a caller must be ready for.
  for (int c = 0; c <= 13; ++c) colours.insert(QuakeColour(c));
  EXPECT_EQ(colours.size(), 14u);
  EXPECT_EQ(QuakeColour(-1), "");
  EXPECT_EQ(QuakeColour(14), "");
}

// Command lines → the files planned and what each must and must not hold.
struct OutputCase {
  // Begins with a space, as Request appends it to the demo's path.
  Text tokens;
  // Compared as a list, so the order in which the files are planned counts too.
  std::vector<Text> files;                     // names in the folder "/out"
  std::vector<std::pair<Text, Text>> must;     // (file, text)
  std::vector<std::pair<Text, Text>> mustNot;  // (file, text)
};

// Each row is a whole run without the disk: the line is parsed, the players are chosen, the
// outputs are planned and each is rendered into memory under its file name.
TEST(Outputs, EachOptionTokenChangesWhatIsWritten) {
  const Text page = "final.html", ways = "final-ways.svg", time = "final-time.svg",
             console = "final-console.html", log = "final.log", text = "final-console.txt";
  // The fixture's hostile name as it must look once escaped. Where a row asks for it, the name has
  // reached that file and has been made harmless to the markup there.
  const Text hostile = "&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;";
  // Forbidding "Kill chart" also forbids "Kill charts by weapon", which starts the same way; so
  // the row with /nk and /w shows that /nk drops both. The missing "<path" in the bar chart tells
  // it from the pie. /b7, out of range, gives the table again, and /c: alone plans no file.
  const OutputCase cases[] = {
      {" /h /c:",
       {page},
       {{page, "<h3>Kill chart</h3>"},
        {page, "<h3>Teams</h3>"},
        {page, "class=\"byweapon\""},
        {page, "class=\"theme-auto centre\""},
        {page, hostile},
        {page, "Grunt [x]"}},
       {{page, "<svg"}, {page, "spectator"}, {page, "Kill charts by weapon"}, {page, "<script"}}},
      {" /h /nk /c:", {page}, {{page, "<h3>Teams</h3>"}}, {{page, "Kill chart"}}},
      {" /h /nc /c:", {page}, {{page, "<h3>Kill chart</h3>"}}, {{page, "<h3>Teams</h3>"}}},
      {" /h /w /c:",
       {page},
       {{page, "<h3>Kill charts by weapon</h3>"}, {page, "rocket launcher</figcaption>"}},
       {}},
      {" /h /nk /w /c:", {page}, {}, {{page, "Kill chart"}}},
      {" /h /b0 /c:", {page}, {{page, "class=\"byweapon\""}}, {{page, "<svg"}}},
      {" /h /b1 /c:",
       {page},
       {{page, "<title>Kills by weapon, horizontal bars</title>"}, {page, "class=\"legend\""}},
       {{page, "class=\"byweapon\""}, {page, "<path"}}},
      {" /h /b2 /c:",
       {page},
       {{page, "<title>Kills by weapon, vertical bars</title>"}, {page, "rotate(-90"}},
       {{page, "class=\"byweapon\""}}},
      {" /h /b3 /c:",
       {page},
       {{page, "<title>Kills by weapon, pie</title>"}, {page, "<path d=\"M"}},
       {{page, "class=\"byweapon\""}}},
      {" /h /b7 /c:", {page}, {{page, "class=\"byweapon\""}}, {{page, "<svg"}}},
      {" /h /nz /c:", {page}, {{page, "class=\"theme-auto left\""}}, {{page, "centre\""}}},
      {" /h /d /c:", {page}, {{page, "spectator"}}, {}},
      {" /h /c: /t2",
       {page},
       {{page, "Players</span> 2</li>"}},
       {{page, ">3</td><th scope=\"row\""}}},
      {" /c: /gk+",
       {ways},
       {{ways, "<?xml"}, {ways, "Ways+Kills"}, {ways, hostile}},
       {{ways, "<script"}}},
      {" /c: /gt+", {time}, {{time, "Kills/Time"}, {time, "<polyline"}}, {}},
      {" /h /c: /gkt+",
       {page, ways, time},
       {{page, "<title>Ways+Kills: kills by weapon</title>"},
        {page, "<title>Kills/Time: frags over the match</title>"}},
       {{page, "<?xml"}, {page, "http:"}}},
      {" /c: /lh",
       {console},
       {{console, "l-chat"}, {console, "Reaper rides " + hostile + "&#39;s rocket"}},
       {{console, "<script"}, {console, "<b>"}}},
      {" /h /c: /lic",
       {page, log, text},
       {{log, "Kelbo analyzer: Kelbo demo analysis\n"}, {text, "(chat)"}},
       {{page, "<svg"}}},
      {" /c:", {}, {}, {}},
  };
  for (const OutputCase& c : cases) {
    const cli::AnalyzerRequest request = Request(c.tokens);
    // The players are chosen here, as in a run. Without this step /d and /t2 would not change who
    // is in the match the renderers get.
    const stats::Match match = fixture::AsShown(fixture::RichMatch(false), request);
    const RenderView view = ViewFor(match, request);
    const auto planned = app::PlanOutputs(request, false, "/out", "final");
    std::vector<Text> names;
    std::map<Text, Text> contents;
    for (const auto& p : planned) {
      ASSERT_TRUE(p.path.starts_with("/out")) << p.path;
      // Cut at either kind of slash, so that the name comes out right whichever one joined it to
      // the folder.
      names.push_back(p.path.substr(p.path.find_last_of("/\\") + 1));
      contents[names.back()] = RenderOutput(p.what, view);
    }
    EXPECT_EQ(names, c.files) << c.tokens;
    // For a file that was not planned, contents[file] adds an empty text: a wanted text is then
    // reported as lacking and an unwanted one passes. The comparison of names above is what
    // catches the wrong plan itself.
    for (const auto& [file, text] : c.must)
      EXPECT_TRUE(Has(contents[file], text)) << c.tokens << ": " << file << " lacks " << text;
    for (const auto& [file, text] : c.mustNot)
      EXPECT_FALSE(Has(contents[file], text)) << c.tokens << ": " << file << " holds " << text;
  }
}

// Three sources of foreign text meet on this page: the configuration with its title, its unknown
// key and its own path, the list of files written, and the level title from the demo. The known
// setting, theme, must both be quoted and take effect in the page's class.
TEST(ResultPage, EscapesTheConfigurationAndListsWhatItDidNotUnderstand) {
  const stats::Match match = fixture::RichMatch(false);
  const Text page = RenderOutput(
      Output::ResultPage,
      ViewFor(match, Request(" /h /c:/c/<k>.cfg"),
              cli::ParseConfig("title = Cup <final> & \"friends\"\nfoo<b> = 1\ntheme = dark\n",
                               "/c/<k>.cfg"),
              {"/out/<final>.html"}));
  EXPECT_FALSE(Has(page, "<final>"));
  EXPECT_FALSE(Has(page, "foo<b>"));
  EXPECT_FALSE(Has(page, "<b>Dark"));
  for (const char* text :
       {"<title>Cup &lt;final&gt; &amp; &quot;friends&quot;</title>", "/c/&lt;k&gt;.cfg was read.",
        "unknown setting &quot;foo&lt;b&gt;&quot; ignored", "theme = dark",
        "class=\"theme-dark centre\"", "/out/&lt;final&gt;.html",
        // the level title of the demo, escaped as well
        "The &lt;b&gt;Dark&lt;/b&gt; Zone &amp; &quot;co&quot;"}) {
    EXPECT_TRUE(Has(page, text)) << text;
  }
}

TEST(ResultPage, SeriesShowsTheCombinedSectionFirstAndEveryWarning) {
  const stats::Match match = fixture::RichMatch(true);
  const Text page = RenderOutput(Output::ResultPage, ViewFor(match, Request(" /h /c:")));
  // The closing </h2> in the searches ties them to the sections' headings, as the maps' names may
  // stand elsewhere on the page too.
  const std::size_t all = page.find(">All maps</h2>"), dm6 = page.find(">dm6</h2>"),
                    e1m2 = page.find(">e1m2</h2>"), dm4 = page.find(">dm4</h2>");
  ASSERT_NE(all, Text::npos);
  EXPECT_LT(all, dm6);
  EXPECT_LT(dm6, e1m2);
  EXPECT_LT(e1m2, dm4);
  // The damage is told in words and, where the frags stand, in a tip with its sign: 2 fewer frags
  // and -2 are the same difference. The demo that could not be read is named although it has no
  // section.
  for (const char* text :
       {"final3.qwd could not be read",
        "The demo final2.qwd is cut off (the last block announces 295 bytes", "The demo is cut off",
        "the obituaries give 2 fewer frags",
        "title=\"the obituaries give -2 against the scoreboard\"", "Demo</span> final2.qwd"}) {
    EXPECT_TRUE(Has(page, text)) << text;
  }
  // The cut-off notice belongs to the two sections of the cut-off demo only.
  EXPECT_EQ(Count(page, "The demo is cut off (the last block announces"), 2u);
}

TEST(ResultPage, NamesEachDemoByTheSystemsPathRules) {
  stats::Match match = fixture::RichMatch(true);
#ifdef _WIN32
  // Here both slashes divide folders, so the name starts after the last of either kind.
  match.demos[1].file = "C:\\demos/cup\\final2.qwd";
  const Text shown = "final2.qwd";
#else
  // A backslash is part of a file name here.
  match.demos[1].file = "/demos/cup\\final2.qwd";
  // With / as the one divider, what follows the last of them is the whole name, backslash
  // included.
  const Text shown = "cup\\final2.qwd";
#endif
  const Text page = RenderOutput(Output::ResultPage, ViewFor(match, Request(" /h /c:")));
  EXPECT_TRUE(Has(page, "Demo</span> " + shown)) << shown;
  EXPECT_TRUE(Has(page, "The demo " + shown + " is cut off")) << shown;
  const Text console = RenderOutput(Output::ConsolePage, ViewFor(match, Request(" /c: /lh")));
  // The surrounding > and < make this the entire text of an element, so a longer path that ends in
  // the same name would not pass.
  EXPECT_TRUE(Has(console, ">" + shown + "<")) << shown;
}

TEST(ResultPage, KillChartTotalsAreOfOthersAndTheDiagonalHoldsSuicides) {
  fixture::SectionBuilder b;
  const int a = b.Add("Ann", 4, 4), c = b.Add("Cid", 13, 13);
  // Ann kills Cid three times and Cid kills Ann once, which makes 4 kills of others. Ann's two
  // suicides, one of each kind the builder knows, go to the diagonal as 2 and into none of the
  // totals; counted in, the corner would read 6.
  for (int i = 0; i < 3; ++i) b.Kill(a, c, "rocket launcher", i);
  b.Kill(c, a, "axe", 9);
  b.Suicide(a, 10, false);
  b.Suicide(a, 11, true);
  const stats::Match m = fixture::OneSection(b.s);
  const Text page = RenderOutput(Output::ResultPage, ViewFor(m, Request(" /h /w /c:")));
  for (const char* text :
       {"title=\"Ann killed Cid 3 times\">3</td>", "title=\"Cid killed Ann 1 time\">1</td>",
        "title=\"Ann killed themself 2 times\">2</td>",
        // rows: Ann 3 of others, Cid 1; columns: Ann died 1 by others, Cid 3; all 4
        "<td class=\"tot\">3</td></tr>", "<td class=\"tot\">1</td></tr>",
        "<td class=\"tot\">1</td><td class=\"tot\">3</td><td class=\"tot all\">4</td>",
        "<figcaption><span class=\"swatch\" style=\"--c:"}) {
    EXPECT_TRUE(Has(page, text)) << text;
  }
  // Two weapons, two small charts beside the big one (and the head to head, a matrix too).
  EXPECT_EQ(Count(page, "killer \\ victim</td>"), 3u);
}

// The story as counted, in every file that shows it: the head to head's signs and tips, first
// blood, the lead and each player's streaks and rivals.
TEST(Story, EveryFileTellsTheStoryCounted) {
  fixture::SectionBuilder b;
  // The recording's length closes a lead that is still held at the end: Ann takes it at 1 and
  // keeps it to 20, hence 0:19.
  b.s.duration = 20;
  const int a = b.Add("Ann", 4, 4), c = b.Add("Cid", 13, 13);
  // The builder and the counter are told of the same kills, in the same order and at the same
  // times. The kill charts come from the one and the story from the other, so a kill given to only
  // one would set the page against itself.
  stats::StoryCounter counted;
  for (double t : {1.0, 2.0, 3.0}) {
    b.Kill(a, c, "rocket launcher", t);
    counted.Kill(a, c, t);
  }
  // This kill ends Ann's streak at 3 and brings the score to 3 against 1. It does not change the
  // lead, so the count of lead changes stays 0.
  b.Kill(c, a, "axe", 9);
  counted.Kill(c, a, 9);
  // To be called once all kills are counted and the duration is set, since it writes the finished
  // story into the section, and before OneSection builds the match from that section.
  stats::WriteStory(b.s, counted);
  const stats::Match m = fixture::OneSection(b.s);
  const cli::AnalyzerRequest r = Request(" /h /li /gt+ /c:");
  const Text page = RenderOutput(Output::ResultPage, ViewFor(m, r));
  // The head to head shows the difference seen from each side: 3 - 1 gives +2 in Ann's row and 1 -
  // 3 gives -2 in Cid's, written with a minus sign and not a hyphen. The tips name the row's
  // player first.
  for (const char* text :
       {"title=\"Ann killed Cid 3 times, Cid killed Ann 1 time\">+2</td>",
        "<td class=\"k neg strong\" style=\"--h:0.6\" title=\"Cid killed Ann 1 time, Ann killed "
        "Cid 3 times\">&minus;2</td>",
        "<span>First blood</span> Ann killed Cid at 0:01",
        "<span>Lead</span> Ann 0:19; 0 lead changes",
        // Ann: three kills in a row, 1 s apart; Cid's nemesis and favourite victim are Ann.
        "</th><td>3</td><td>1</td><td>3</td><td>0:19</td><td class=\"l\">Cid</td><td "
        "class=\"l\">Cid</td></tr>",
        "</th><td>1</td><td>0</td><td>0</td><td>0:00</td><td class=\"l\">Ann</td><td "
        "class=\"l\">Ann</td></tr>"}) {
    EXPECT_TRUE(Has(page, text)) << text;
  }
  const Text log = RenderOutput(Output::TextLog, ViewFor(m, r));
  EXPECT_TRUE(Has(log, "First blood: Ann killed Cid at 0:01\n  Lead: Ann 0:19; 0 lead changes"))
      << log;
  const Text json = BuildJson(m);
  // The comma and line end in the last three texts close the number or name, so that 3 is not
  // found in 30. The lead runs from 1.0 to 20.0, and time_in_lead is the 19.0 between them.
  for (const char* text :
       {"\"first_blood\": {\"killer\": \"Ann\", \"victim\": \"Cid\", \"time\": 1.0}",
        "\"lead_changes\": 0", "\"lead\": [{\"name\": \"Ann\", \"from\": 1.0, \"to\": 20.0}]",
        "\"longest_streak\": 3,\n", "\"nemesis\": \"Ann\",\n", "\"time_in_lead\": 19.0,\n"}) {
    EXPECT_TRUE(Has(json, text)) << text;
  }
  const Text time = TimeGraphSvg(m, RunColours(m), SvgWriter::Mode::File, "t");
  EXPECT_TRUE(Has(time, "<title>Ann leads from 0:01 to 0:20</title>")) << time;
  EXPECT_TRUE(Has(time, "Lead: Ann 0:19; 0 lead changes."));
}

TEST(ResultPage, KillChartTotalsSayWhatTheyCount) {
  // The remark goes with the option and not with its effect: it is expected with a bound as high
  // as 99 as well as with 2, and is absent when no bound is given.
  const std::tuple<Text, bool> cases[] = {
      {" /h /c:", false}, {" /h /c: /t2", true}, {" /h /d /c: /t99", true}};
  for (const auto& [tokens, onlyShown] : cases) {
    const cli::AnalyzerRequest r = Request(tokens);
    const stats::Match m = fixture::AsShown(fixture::RichMatch(false), r);
    const Text page = RenderOutput(Output::ResultPage, ViewFor(m, r));
    EXPECT_TRUE(Has(page, "class=\"l\">Deaths by others</th>")) << tokens;
    EXPECT_EQ(Has(page, "Only the players shown are counted in these totals"), onlyShown) << tokens;
  }
}

// Many players: the charts hold those with most frags up to their bound, and say how many more
// there are; the JSON lists every pair that met, and only those.
TEST(ResultPage, KillChartsOfManyPlayersHoldTheLeadersAndSayTheRest) {
  fixture::SectionBuilder b;
  // Thirty more than the charts hold, so "30 others" is right whatever the bound is.
  const int players = static_cast<int>(kKillChartPlayers) + 30;
  for (int i = 0; i < players; ++i) b.Add("P" + std::to_string(i), 4, 4);
  // The last player scores most; each kills the one before it.
  for (int i = 1; i < players; ++i) {
    // Player i has i kills and the last one 200, so the standings run against the order in which
    // the players were added. The thirty left out are P0 to P29, who were added first; a chart
    // that simply took the first players would hold them and fail.
    for (int n = 0; n < (i == players - 1 ? 200 : i); ++n) b.Kill(i, i - 1, "axe", n);
  }
  const stats::Match m = fixture::OneSection(b.s);
  const Text page = RenderOutput(Output::ResultPage, ViewFor(m, Request(" /h /w /c:")));
  const Text log = RenderOutput(Output::TextLog, ViewFor(m, Request(" /c: /li")));
  const Text json = RenderOutput(Output::Json, ViewFor(m, Request(" /c:")));
  // Header cells of the big chart, of the head to head beside it and of the axe's chart: each
  // the chart's players.
  EXPECT_EQ(Count(page, "<th scope=\"col\" class=\"v\">"), 3 * kKillChartPlayers);
  EXPECT_TRUE(Has(page, "title=\"P" + std::to_string(players - 1) + " killed P" +
                            std::to_string(players - 2) + " 200 times\""));
  // Only P1 kills P0, and both are among those left out, so the pair may not turn up in a tip.
  EXPECT_FALSE(Has(page, "killed P0 "));
  EXPECT_EQ(Count(page, "30 others are left out of this chart"), 1u);
  EXPECT_EQ(Count(log, "30 others are left out of this table"), 1u);
  const std::size_t table = log.find("Victim table\n");
  ASSERT_NE(table, Text::npos);
  // The 13 is the length of "Victim table" and its line end, so the search for the next line end
  // starts after the heading and the piece holds the heading and the line of column names under
  // it.
  const Text header = log.substr(table, log.find('\n', table + 13) - table);
  EXPECT_FALSE(Has(header, "P0 ")) << header;
  EXPECT_TRUE(Has(header, "P" + std::to_string(players - 1))) << header;
  // A killer's own and their one victim's, in the section and in the combined total.
  EXPECT_EQ(Count(json, "\"kills_by_weapon\": {\"axe\""), 4u * (players - 1));
  // P0 is missing from the charts but stands here as the victim of P1's one kill.
  EXPECT_TRUE(Has(json, "{\"name\": \"P0\", \"raw_name\": \"P0\", \"kills\": 1,"));
}

// The title is the user's text: a NUL, a control or a broken sequence in it reaches no output
// raw, nor in the configuration's lines the reports quote.
TEST(ResultPage, ATitlesNulAndBrokenBytesReachNoOutput) {
  cli::AnalyzerConfig config;
  config.source = cli::AnalyzerConfig::Source::Read;
  // The length must be given and counts the NUL: without it the text would end after the f.
  config.notes = {Text("line 2: unknown setting \"f\0o\xFF\" ignored", 38)};
  // Eleven bytes. The literal is in pieces because C and D are hex digits: "\xFFC" in one piece
  // would be read as a single, too large escape.
  config.title = Text(
      "A\0B\xFF"
      "C\x01"
      "D\xC3(\xC3\xA9",
      11);
  const stats::Match m = fixture::RichMatch(false);
  const cli::AnalyzerRequest r = Request(" /h /c: /lih");
  for (const Output o : {Output::ResultPage, Output::TextLog, Output::ConsolePage}) {
    const Text out = RenderOutput(o, ViewFor(m, r, config));
    EXPECT_EQ(out.find('\0'), Text::npos);
    // The console page is not asked for the configuration's notes, just for the title, which all
    // three outputs carry.
    if (o != Output::ConsolePage) {
      EXPECT_TRUE(Has(out, "f\xEF\xBF\xBDo\xEF\xBF\xBD")) << static_cast<int>(o);
    }
    // The bytes EF BF BD are U+FFFD, the replacement character, one for each bad byte. The first
    // 0xC3 has no follower, so it is replaced while the bracket after it stays; the second is
    // followed by 0xA9 and is kept as a whole letter.
    EXPECT_TRUE(Has(out,
                    "A\xEF\xBF\xBD"
                    "B\xEF\xBF\xBD"
                    "C\xEF\xBF\xBD"
                    "D\xEF\xBF\xBD(\xC3\xA9"))
        << static_cast<int>(o);
  }
}

TEST(Graphs, TimeGraphMarksEveryMapChangeAndWaysGraphSumsTheWeapons) {
  const cli::AnalyzerRequest r = Request(" /c: /gkt+");
  const stats::Match m = fixture::AsShown(fixture::RichMatch(true), r);
  const RunColours colours(m);
  const Text time = TimeGraphSvg(m, colours, SvgWriter::Mode::File, "t");
  EXPECT_EQ(Count(time, "class=\"mark\""), 2u);  // three sections: two changes
  for (const char* map : {"dm6</text>", "e1m2</text>", "dm4</text>"})
    EXPECT_TRUE(Has(time, map)) << map;
  // A picture written to a file of its own has no page around it to set colours, so it must bring
  // its own rule for a dark screen.
  EXPECT_TRUE(Has(time, "prefers-color-scheme:dark"));
  const Text ways = WaysGraphSvg(m, colours, SvgWriter::Mode::File, "w");
  // Every shown player's bar ends in their kill count, which the description repeats.
  for (int i : RankedPlayers(m.combined)) {
    const stats::Player& p = m.combined.players[static_cast<std::size_t>(i)];
    // The hostile name stands escaped in the picture, so its raw form cannot be looked for. The
    // empty text takes its place, and Has finds that anywhere.
    EXPECT_TRUE(Has(ways, PlainText(p.name) == fixture::kHostileName
                              ? ""
                              : PlainText(p.name) + ": " + std::to_string(p.kills) + " kills"))
        << PlainText(p.name);
  }
  EXPECT_FALSE(Has(ways, "spectator"));
}

TEST(Graphs, EveryEndLabelOfTheTimeGraphStaysInThePicture) {
  // Twelve players level at 0 at the end: their labels are stacked, all inside the picture.
  fixture::SectionBuilder b;
  b.s.duration = 100;
  for (int i = 0; i < 12; ++i) b.Add("player" + std::to_string(i), 0, 0);
  // In a ring, so each of the twelve gets exactly one frag, and the suicides that follow take it
  // away again.
  for (int i = 0; i < 12; ++i) b.Kill(i, (i + 1) % 12, "axe", 10 + i);
  for (int i = 0; i < 12; ++i) b.Suicide(i, 50 + i, false);  // all back to 0, at the foot
  // The player still has to get a label, though there is no point in the timeline to put it at.
  b.s.players[11].timeline.clear();  // one whose score never changed in the recording
  const stats::Match m = fixture::OneSection(b.s);
  const Text svg = TimeGraphSvg(m, RunColours(m), SvgWriter::Mode::File, "t");
  const std::size_t at = svg.find("viewBox=\"0 0 ");
  ASSERT_NE(at, Text::npos);
  // The 13 skips the text searched for and leads to the width; the height follows the next space.
  // From viewBox="0 0 800 400" it takes 400.
  const double height = std::stod(svg.substr(svg.find(' ', at + 13) + 1));
  std::size_t labels = 0;
  for (std::size_t t = svg.find("<text"); t != Text::npos; t = svg.find("<text", t + 1)) {
    // The space before y keeps the search from stopping at an attribute that merely ends in y,
    // such as dy.
    const std::size_t y = svg.find(" y=\"", t);
    const double value = std::stod(svg.substr(y + 4));
    // Every text in the picture is held to this, the axes' labels too; the count below is of the
    // players' alone.
    EXPECT_GT(value, 0);
    EXPECT_LT(value, height);
    const std::size_t close = svg.find("</text>", t);
    if (svg.substr(t, close - t).find(">player") != Text::npos) ++labels;
  }
  EXPECT_EQ(labels, 12u);
}

TEST(Graphs, EachLineStartsWhenThePlayerJoinedAtWhatTheyHadThen) {
  // The expected steps are a first point at the time of joining, the timeline, and a last point
  // that carries the line on to the picture's end.
  struct Case {
    const char* what;
    // Both are empty where the demo has death lines only. The line then starts at 0 and takes its
    // numbers from the obituaries.
    std::optional<int> frags, firstFrags;
    int obituaryFrags;
    double join;
    std::vector<stats::FragPoint> timeline;
    std::vector<std::pair<double, int>> steps;  // with the picture's end at 300
  };
  // When the timeline itself begins at the joining time that point comes twice, as in the first
  // case, which does not show in a line. With an empty timeline the first frags, 7, are drawn from
  // 50 to 300. Times outside the recording are moved to its edges: -5 and -3 to 0, 400 to 300.
  const Case cases[] = {
      {"from the start",
       4,
       0,
       4,
       0,
       {{0, 0}, {35, 1}, {274, 4}},
       {{0, 0}, {0, 0}, {35, 1}, {274, 4}, {300, 4}}},
      {"death lines only",
       std::nullopt,
       std::nullopt,
       2,
       0,
       {{104, 1}, {224, 2}},
       {{0, 0}, {104, 1}, {224, 2}, {300, 2}}},
      {"joined late, already at 10",
       12,
       10,
       12,
       98,
       {{98, 10}, {200, 12}},
       {{98, 10}, {98, 10}, {200, 12}, {300, 12}}},
      {"never changed", 7, 7, 0, 50, {}, {{50, 7}, {300, 7}}},
      {"times out of range",
       1,
       0,
       1,
       -5,
       {{-3, 0}, {400, 1}},
       {{0, 0}, {0, 0}, {300, 1}, {300, 1}}},
  };
  for (const Case& c : cases) {
    stats::Player p;
    p.frags = c.frags;
    p.firstFrags = c.firstFrags;
    p.obituaryFrags = c.obituaryFrags;
    p.joinTime = c.join;
    p.timeline = c.timeline;
    std::vector<std::pair<double, int>> steps;
    // The steps are handed to the callback in order; 300 is where the picture ends.
    ForEachFragStep(p, 300, [&steps](double t, int f) { steps.emplace_back(t, f); });
    EXPECT_EQ(steps, c.steps) << c.what;
  }
}

// The numbers of the time graph's end labels, by the name each follows.
std::map<Text, int> EndLabels(const Text& svg) {
  // Each label's tip reads "NAME: NUMBER frags". The search goes from its end back to the nearest
  // <title>, whose 7 characters are skipped. Names stay as written in the file, so those with
  // escaped characters would not equal their plain form, and a name met twice keeps its last
  // number.
  std::map<Text, int> out;
  for (std::size_t at = svg.find(" frags</title>"); at != Text::npos;
       at = svg.find(" frags</title>", at + 1)) {
    const std::size_t open = svg.rfind("<title>", at) + 7;
    const Text tip = svg.substr(open, at - open);
    // The last colon is the one before the number, so a name that holds ": " itself stays whole:
    // "Ann: B: 12" gives "Ann: B" and 12.
    const std::size_t colon = tip.rfind(": ");
    out[tip.substr(0, colon)] = std::stoi(tip.substr(colon + 2));
  }
  return out;
}

TEST(Graphs, ASeriesLineEndsAtTheCombinedFrags) {
  const cli::AnalyzerRequest r = Request(" /c: /gt");
  // Ordinary names are asked for here, since EndLabels does not undo escaping and the names are
  // compared with their plain form.
  const stats::Match m = fixture::AsShown(fixture::RichMatch(true, false), r);
  ASSERT_GT(m.demos.size(), 1u);
  const Text svg = TimeGraphSvg(m, RunColours(m), SvgWriter::Mode::File, "t");
  const std::map<Text, int> ends = EndLabels(svg);
  std::size_t shown = 0;
  for (int i : RankedPlayers(m.combined)) {
    const stats::Player& p = m.combined.players[static_cast<std::size_t>(i)];
    ++shown;
    const auto it = ends.find(PlainText(p.name));
    ASSERT_NE(it, ends.end()) << PlainText(p.name);
    EXPECT_EQ(it->second, p.ShownFrags()) << PlainText(p.name);
  }
  // As each shown player was found above, equal counts mean that the graph labels no one else.
  EXPECT_EQ(ends.size(), shown);
  // Each demo's start is marked with its name.
  for (const stats::Demo& d : m.demos) {
    // The folder and the ending are taken off, so a path ending in /final2.qwd is looked for as
    // "final2: ".
    const Text stem = d.file.substr(d.file.find_last_of('/') + 1);
    EXPECT_TRUE(Has(svg, stem.substr(0, stem.rfind('.')) + ": ")) << stem;
  }
}

TEST(Graphs, FragTicksAreWholeNumbers) {
  fixture::SectionBuilder b;
  b.s.duration = 60;
  const int a = b.Add("Ann", 0, 0);
  b.Add("Bob", 0, 0);
  // Copied before the kill, so the three sections tried are an empty one without players or
  // length, one with two players and no frag, and one with a single frag. With a range of 0 or 1,
  // even spacing of the axis would ask for ticks at fractions.
  stats::Section one = b.s;
  b.Kill(a, 1, "axe", 10);
  const stats::Section two = b.s;
  for (const stats::Section& s : {stats::Section{}, one, two}) {
    const stats::Match m = fixture::OneSection(s);
    const Text svg = TimeGraphSvg(m, RunColours(m), SvgWriter::Mode::File, "t");
    // The frag axis' labels: right-aligned, at size 11.
    const Text mark = "text-anchor=\"end\" font-size=\"11\">";
    std::size_t ticks = 0;
    for (std::size_t at = svg.find(mark); at != Text::npos; at = svg.find(mark, at + 1)) {
      // The searched text has no < in it, so the next one from its start closes the label, and
      // what lies between is the label alone.
      const Text label = svg.substr(at + mark.size(), svg.find('<', at) - at - mark.size());
      EXPECT_EQ(label.find('.'), Text::npos) << label;
      ++ticks;
    }
    EXPECT_GE(ticks, 2u);
  }
}

TEST(Graphs, LongNamesAreShortenedWithTheWholeNameInTheirTip) {
  fixture::SectionBuilder b;
  b.s.duration = 60;
  const Text longName = "The Unbelievably Long Name Of A Clan Member";
  const int a = b.Add(longName, 0, 0);
  b.Add("Bo", 0, 0);
  b.Kill(a, 1, "axe", 10);
  const stats::Match m = fixture::OneSection(b.s);
  for (const Text& svg : {WaysGraphSvg(m, RunColours(m), SvgWriter::Mode::File, "w"),
                          TimeGraphSvg(m, RunColours(m), SvgWriter::Mode::File, "t")}) {
    const std::size_t tip = svg.find("<text");
    ASSERT_NE(tip, Text::npos);
    EXPECT_TRUE(Has(svg, "<title>" + longName)) << svg.substr(0, 400);
    // The time graph writes the frags after the name, here Ann-like "... 1" for the one kill,
    // while the ways graph ends the shortened name with the dots.
    EXPECT_TRUE(Has(svg, "...</text>") || Has(svg, "... 1</text>"));
    EXPECT_TRUE(Has(svg, ">Bo")) << "a short name is whole";
  }
}

TEST(ResultPage, ThePodiumShowsEveryoneTiedForAPlace) {
  struct Case {
    std::vector<int> frags;
    std::size_t places;
  };
  // Places are shared as in Ranks. With 9, 7, 5, 5, 1 both fives are third, so four stand on the
  // podium; with four nines all are first. Two players fill two places and no empty third is
  // drawn.
  const Case cases[] = {{{9, 7, 5, 5, 1}, 4}, {{9, 9, 9, 9}, 4}, {{9, 7, 5, 1}, 3}, {{3, 3}, 2}};
  for (const Case& c : cases) {
    fixture::SectionBuilder b;
    for (std::size_t i = 0; i < c.frags.size(); ++i) {
      const int who = b.Add("P" + std::to_string(i), 0, 0);
      b.Score(who, 10, c.frags[i]);
      // Kills are set to the same number as the frags, so the two cannot order the players
      // differently.
      b.s.players[static_cast<std::size_t>(who)].kills = c.frags[i];
    }
    const stats::Match m = fixture::OneSection(b.s);
    const Text page = RenderOutput(Output::ResultPage, ViewFor(m, Request(" /h /c:")));
    // Only the podium's own list is counted, as other lists of the page may have items that begin
    // alike.
    const std::size_t from = page.find("<ol class=\"podium\""), to = page.find("</ol>", from);
    EXPECT_EQ(Count(page.substr(from, to - from), "<li class=\"p"), c.places);
  }
}

// A team game: the teams' result in the section's head and first in the log, and no player
// crowned; a players' game: the leader crowned, no result line.
TEST(ResultPage, ATeamGameHasItsResultInTheHeadAndNoWinningPlayer) {
  for (const bool teams : {true, false}) {
    fixture::SectionBuilder b;
    const int a = b.Add("Ace", 0, 4, teams ? "red" : "");
    const int c = b.Add("Cid", 0, 13, teams ? "blue" : "");
    const int d = b.Add("Dot", 0, 13, teams ? "blue" : "");
    b.Kill(a, c, "shotgun", 1);
    b.Kill(a, d, "shotgun", 2);
    b.Kill(a, c, "shotgun", 3);
    b.Kill(c, a, "shotgun", 4);
    // Team totals are made in the team game alone; the section of the players' game keeps its
    // empty list, and this is what the page and the log tell the two by. Red has Ace's 3 kills and
    // blue Cid's 1, so red wins by 2.
    if (teams) b.s.teams = stats::TeamTotals(b.s.players, true);
    const stats::Match m = fixture::OneSection(b.s);
    const Text page = RenderOutput(Output::ResultPage, ViewFor(m, Request(" /h /c:")));
    EXPECT_EQ(Has(page, "<strong>red wins by 2</strong> red 3 : 1 blue"), teams);
    EXPECT_EQ(Has(page, "class=\"crown\">Winner"), !teams);
    const Text log = RenderOutput(Output::TextLog, ViewFor(m, Request(" /h /c: /li")));
    EXPECT_EQ(Has(log, "Result: red wins by 2, red 3 : 1 blue\n"), teams);
    // In this team game the flag counts are all 0, so the table goes without their columns.
    EXPECT_FALSE(Has(page, "<th scope=\"col\">Captures</th>"));
  }
  // Capture the flag's numbers join the team table where there are any.
  fixture::SectionBuilder b;
  const int ace = b.Add("Ace", 0, 4, "red");
  b.Kill(ace, b.Add("Cid", 0, 13, "blue"), "shotgun", 1);
  b.s.teams = stats::TeamTotals(b.s.players, true);
  // Set after TeamTotals, whose result replaces the whole list. One count other than 0 is enough
  // to bring the flag columns, and the rest of the row is filled with 0.
  b.s.teams[1].flagReturns = 7;
  const Text page =
      RenderOutput(Output::ResultPage, ViewFor(fixture::OneSection(b.s), Request(" /h /c:")));
  EXPECT_TRUE(Has(page, "<th scope=\"col\">Captures</th>"));
  EXPECT_TRUE(Has(page, "<td>0</td><td>0</td><td>7</td><td>0</td></tr>"));
}

// Items taken, from a server's recording only, on the page and in the log.
TEST(ResultPage, ItemsTakenOnlyWhereTheDemoSentThePlayersOwnStats) {
  for (const bool server : {true, false}) {
    fixture::SectionBuilder b;
    const int a = b.Add("Ace", 0, 4);
    const int c = b.Add("Cid", 0, 13);
    b.Kill(a, c, "shotgun", 1);
    stats::OwnStats& own = b.s.players[static_cast<std::size_t>(a)].own;
    // The same numbers are set in both rounds and this flag alone differs. So it is the flag that
    // hides the table, and not a lack of items.
    own.known = server;
    own.armours.red = 3;
    own.megaHealths = 2;
    own.damageTaken = 417;
    b.s.players[static_cast<std::size_t>(c)].own.known = server;
    const stats::Match m = fixture::OneSection(b.s);
    const Text page = RenderOutput(Output::ResultPage, ViewFor(m, Request(" /h /c:")));
    EXPECT_EQ(Has(page, "<h3>Items taken</h3>"), server);
    EXPECT_EQ(Has(page, "<td>3</td><td>2</td><td>417</td></tr>"), server);
    const Text log = RenderOutput(Output::TextLog, ViewFor(m, Request(" /h /c: /li")));
    EXPECT_EQ(Has(log, "Items taken\n"), server);
    EXPECT_EQ(Has(log, "3            2           417\n"), server) << log;
  }
}

TEST(ConsolePage, TellsTheKindsApartAndShowsTheAlternateFont) {
  const stats::Match m = fixture::RichMatch(false);
  const Text log = RenderOutput(Output::ConsolePage, ViewFor(m, Request(" /c: /lh")));
  EXPECT_FALSE(Has(log, "<script"));
  EXPECT_FALSE(Has(log, "<b>no re"));
  for (const char* text : {"<li class=\"l-chat\"><span class=\"ts\">0:21.2</span><span "
                           "class=\"kind\">chat</span><span class=\"tx\">&lt;script&gt;",
                           "<li class=\"l-obituary\"><span class=\"ts\">0:20.0</span>",
                           "<span class=\"alt\">Fight</span>!",
                           "<li class=\"l-plain\"><span class=\"ts\">0:10.5</span>",
                           "Obituaries (1)", "Chat (1)", "Other lines (8)", "Centre prints (1)"}) {
    EXPECT_TRUE(Has(log, text)) << text;
  }
  // A kind the demo does not have gets no tick box.
  stats::Match quiet = m;
  stats::ConsoleLines first;
  m.demos[0].console.ForEach([&first](const stats::ConsoleLine& l) {
    // The fixture's first eight lines are of the plain kind, as the checks below bear out: eight
    // other lines and no box for chat, obituaries or centre prints.
    if (first.size() < 8) first.push_back(l);
  });
  quiet.demos[0].console = first;
  const Text plain = RenderOutput(Output::ConsolePage, ViewFor(quiet, Request(" /c: /lh")));
  EXPECT_TRUE(Has(plain, "Other lines (8)"));
  for (const char* absent : {"id=\"show-chat\"", "id=\"show-obituary\"", "id=\"show-centre\""}) {
    EXPECT_FALSE(Has(plain, absent)) << absent;
  }
}

// The demo's path in NAME.json: UTF-8 as it is; anything else (overlong forms, surrogates,
// code points beyond U+10FFFF, cut sequences, another 8-bit set) byte for byte.
TEST(Json, TheDemoPathIsAlwaysValidUtf8) {
  // A byte of 0x80 or more that is not part of valid UTF-8 is read as the Latin-1 character of
  // that number and written in two bytes: 0xE9 becomes 0xC3 0xA9, 0xAF becomes 0xC2 0xAF. ASCII
  // such as the x in the last row stays one byte.
  const std::pair<Text, Text> cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // U+1F600
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},                  // U+10FFFF, the last
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},                          // U+D7FF, before the surrogates
      {"caf\xE9", "caf\xC3\xA9"},                                // Latin-1
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                          // "/" overlong in two bytes
      {"\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},              // and in three
      {"\xF0\x8F\xBF\xBF", "\xC3\xB0\xC2\x8F\xC2\xBF\xC2\xBF"},  // U+FFFF in four
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},              // a surrogate
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // U+110000
      {"\xF5\x80\x80\x80", "\xC3\xB5\xC2\x80\xC2\x80\xC2\x80"},  // no such lead byte
      {"x\xE2\x82", "x\xC3\xA2\xC2\x82"},                        // cut off at the end
  };
  for (const auto& [name, shown] : cases) {
    stats::Match match = fixture::RichMatch(false);
    // The name is followed by ".qwd", so the sequence cut short in the last row meets a full stop
    // where a follower should be, and not the end of the text.
    match.demos[0].file = "/d/" + name + ".qwd";
    const Text json = BuildJson(match);
    EXPECT_TRUE(Has(json, "\"file\": \"/d/" + shown + ".qwd\"")) << shown;
  }
}

TEST(FilesToOpen, EachOpenTokenOpensItsOwnKindOnce) {
  // One file of each kind, with the log listed twice.
  const std::vector<app::PlannedOutput> created = {
      {Output::ResultPage, "p.html"},
      {Output::WaysGraph, "w.svg"},
      {Output::TimeGraph, "t.svg"},
      {Output::TextLog, "x.log"},
      {Output::ConsolePage, "x-console.html"},
      {Output::Json, "x.json"},
      {Output::TextLog, "x.log"},  // the same file twice: opened once
  };
  // The files come in the order they were created and not in that of the tokens: /ag before /ah
  // still puts the page first. Tokens add up without repeating a file, and /al covers both the log
  // and the console page.
  const std::pair<Text, std::vector<Text>> cases[] = {
      {" /c:", {}},
      {" /a /c:", {"p.html", "w.svg", "t.svg", "x.log", "x-console.html"}},
      {" /ah /c:", {"p.html"}},
      {" /al /c:", {"x.log", "x-console.html"}},
      {" /ag /c:", {"w.svg", "t.svg"}},
      {" /ag /ah /c:", {"p.html", "w.svg", "t.svg"}},
      {" /a /ag /ah /al /c:", {"p.html", "w.svg", "t.svg", "x.log", "x-console.html"}},
  };
  for (const auto& [tokens, files] : cases)
    EXPECT_EQ(app::FilesToOpen(created, Request(tokens)), files) << tokens;
  // The JSON is not opened even by /a, which opens all the other kinds listed here. With nothing
  // created there is nothing to open, whatever the tokens ask.
  EXPECT_TRUE(app::FilesToOpen({{Output::Json, "x.json"}}, Request(" /a /c:")).empty());
  EXPECT_TRUE(app::FilesToOpen({}, Request(" /a /ah /c:")).empty());
}

}  // namespace
}  // namespace kelbo
