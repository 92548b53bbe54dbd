#include "analyzer/app/RunView.h"
#include "analyzer/render/Svg.h"
#include "analyzer/stats/Names.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelbo {
namespace {

TEST(XmlEscape, EscapesEveryMarkupCharacter) {
  const std::pair<Text, Text> cases[] = {
      {"plain", "plain"},     {"<script>", "&lt;script&gt;"},
      {"a & b", "a &amp; b"}, {"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
      {"&amp;", "&amp;amp;"}, {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(render::XmlEscape(in), out) << in;
}

TEST(ReadableName, MasksTheAlternateFontAndControls) {
  const std::pair<Text, Text> cases[] = {
      {"\xC1\xE2\xE3", "Abc"},    // high-bit letters
      {"\x10x\x11", "[x]"},       // bracket glyphs
      {"\x12\x1B", "09"},         // digit glyphs, ESC among them
      {"a\x01\x7F\x0A", "a___"},  // other controls
      {"\x9B[2J", "9[2J"},        // a terminal escape with the high bit set
      {"\xBC\x62\xBE", "<b>"},    // markup hidden in high bits stays for the escaper
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(stats::ReadableName(in), out);
}

cli::AnalyzerRequest EveryOption() {
  cli::AnalyzerRequest r;
  r.demo = "/d/x.dem";
  r.openAll = r.openGraphs = r.openHtml = r.openLogs = r.html = r.noKillcharts = r.noClanInfo =
      r.singleDemo = r.weaponKillcharts = r.keepNullplayers = r.tempFolder = r.alignLeft = true;
  r.chartTypeGiven = true;
  r.chartType = "2";
  r.configFile = "/c/k.cfg";
  r.topPlayersGiven = true;
  r.topPlayers = "";
  r.logKinds = "ich";
  r.graphKinds = "kt";
  return r;
}

TEST(OptionsInWords, NamesEveryOptionByItsCaption) {
  const std::vector<Text> expected = {
      "Open all created files after analysis",
      "Open graph(s) after analysis",
      "Open HTML after analysis",
      "Open log(s) after analysis",
      "Write results to HTML-file(s)",
      "Don't output killcharts",
      "Don't output clan info.",
      "Single demo analysis",
      "Show killchart for each weapon",
      "Don't delete \"nullplayers\"",
      "Create all files in tempdir",
      "Don't align center, but align left",
      "Kills by weapons chart type (0-3): 2",
      "Config file: /c/k.cfg",
      "Only output top X players: (empty)",
      "Write log(s): Kelbo, Console, HTML",
      "Write graph(s): Ways+Kills, Kills/Time",
  };
  EXPECT_EQ(app::OptionsInWords(EveryOption()), expected);
}

TEST(OptionsInWords, NoOptionsLeavesOnlyTheConfigFile) {
  cli::AnalyzerRequest r;
  EXPECT_EQ(app::OptionsInWords(r), std::vector<Text>{"Config file: (none named)"});
  r.logKinds = "h";
  r.graphKinds = "t";
  EXPECT_EQ(app::OptionsInWords(r),
            (std::vector<Text>{"Config file: (none named)", "Write log(s): HTML",
                               "Write graph(s): Kills/Time"}));
}

}  // namespace
}  // namespace kelbo
