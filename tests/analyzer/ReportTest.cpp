/*
 * Pins the wording of the report helpers: HTML escaping, the masking of demo text, the options put
 * in words, and the plain text log. The log tests start from one set of run facts, itself built on
 * a request with every option set, and change only the fields they are about. They then search the
 * log for the expected passage, so other lines may change without breaking them, while the option
 * lists are compared whole, order included.
 */
#include "analyzer/render/Report.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelbo {
namespace {

TEST(HtmlEscape, EscapesEveryMarkupCharacter) {
  // Text that is already escaped is escaped again, "&amp;" to "&amp;amp;", so the function must be
  // applied just once to a given text.
  const std::pair<Text, Text> cases[] = {
      {"plain", "plain"},     {"<script>", "&lt;script&gt;"},
      {"a & b", "a &amp; b"}, {"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
      {"&amp;", "&amp;amp;"}, {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(HtmlEscape(in), out) << in;
}

TEST(DemoTextForDisplay, MasksTheAlternateFontAndControls) {
  // The high bit has to go before control bytes are mapped. 0x9B less 0x80 is 0x1B, which is 9
  // above 0x12, the glyph for 0, and so shows as "9"; mapped in the other order, a raw ESC would
  // come out. A line feed becomes an underscore too, so a name cannot break a line in two.
  const std::pair<Text, Text> cases[] = {
      {"\xC1\xE2\xE3", "Abc"},    // high-bit letters
      {"\x10x\x11", "[x]"},       // bracket glyphs
      {"\x12\x1B", "09"},         // digit glyphs, ESC among them
      {"a\x01\x7F\x0A", "a___"},  // other controls
      {"\x9B[2J", "9[2J"},        // a terminal escape with the high bit set
      {"\xBC\x62\xBE", "<b>"},    // markup hidden in high bits stays for the escaper
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DemoTextForDisplay(in), out);
}

AnalyzerRequest EveryOption() {
  AnalyzerRequest r;
  r.demo = "/d/x.dem";
  r.openAll = r.openGraphs = r.openHtml = r.openLogs = r.html = r.noKillcharts = r.noClanInfo =
      r.singleDemo = r.weaponKillcharts = r.keepNullplayers = r.tempFolder = r.alignLeft = true;
  r.chartTypeGiven = true;
  r.chartType = "2";
  r.configFile = "/c/k.cfg";
  // The flag is kept apart from the text, so that an option given without a value differs from one
  // not given: here the empty value must show as "(empty)".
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
  EXPECT_EQ(OptionsInWords(EveryOption()), expected);
}

TEST(OptionsInWords, NoOptionsLeavesOnlyTheConfigFile) {
  AnalyzerRequest r;
  // The configuration line appears even for an empty request, with words in place of the missing
  // path.
  EXPECT_EQ(OptionsInWords(r), std::vector<Text>{"Config file: (none named)"});
  r.logKinds = "h";
  r.graphKinds = "t";
  EXPECT_EQ(OptionsInWords(r), (std::vector<Text>{"Config file: (none named)", "Write log(s): HTML",
                                                  "Write graph(s): Kills/Time"}));
}

// Returns fresh facts by value, so a test can change its copy without touching another's.
RunFacts HostileFacts() {
  RunFacts f;
  f.request = EveryOption();
  f.request.demo = "/d/<i>&.dem";
  f.demo.format = DemoFormat::QuakeWorld;
  f.demo.protocol = 28;
  f.demo.mapName = "dm<3>";
  f.demo.levelTitle = "\xBC\xF3\xE3\xF2\xE9\xF0\xF4\xBE";  // "<script>" in the alternate font
  f.demo.playerNames = {"A&B", "\"q\""};
  f.demo.size = 1234;
  f.demo.durationSeconds = 125.5;
  f.config.title = "Cup <final>";
  f.createdFiles = {"/d/x.html"};
  return f;
}

// A damaged demo's clock can give any span: each is shown as a number, none turned into
// minutes it cannot have.
TEST(Logs, DurationsOutsideAnySaneSpanShowAsSecondsOnly) {
  // The line break closing each expected text proves that no minutes follow the first three
  // values. 61.25 is exact in binary and halfway between two tenths, so it prints as 61.2 by
  // rounding to even; its 61 whole seconds give 1:01.
  const std::pair<double, Text> cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), "Duration: nan s\n"},
      {1e30, "Duration: 1000000000000000019884624838656.0 s\n"},
      {-90.0, "Duration: -90.0 s\n"},
      {61.25, "Duration: 61.2 s (1:01)\n"},
  };
  for (const auto& [seconds, line] : cases) {
    RunFacts f = HostileFacts();
    f.demo.durationSeconds = seconds;
    EXPECT_NE(BuildTextLog(f).find(line), Text::npos) << line << BuildTextLog(f);
  }
}

TEST(Logs, ACutOffDemoSaysSoAndWhy) {
  RunFacts f = HostileFacts();
  // Without the flag the line must be missing, which shows that the match below comes from the two
  // fields set next.
  EXPECT_EQ(BuildTextLog(f).find("Cut off"), Text::npos);
  f.demo.cutOff = true;
  f.demo.cutOffReason = "the last block announces 295 bytes but only 140 remain";
  EXPECT_NE(BuildTextLog(f).find("Cut off: the last block announces 295 bytes but only 140 "
                                 "remain; read up to the last whole message\n"),
            Text::npos)
      << BuildTextLog(f);
}

// The log is plain text, so markup, ampersands and quotes stay as they are once the alternate font
// is turned into plain letters. Escaping them here would show entities to the reader.
TEST(Logs, TextLogMasksDemoText) {
  const RunFacts f = HostileFacts();
  const Text text = BuildTextLog(f);
  EXPECT_NE(text.find("Level title: <script>\n"), Text::npos);
  EXPECT_NE(text.find("Players: A&B, \"q\"\n"), Text::npos);
  EXPECT_NE(text.find("Writes: /d/x.html\n"), Text::npos);
}

TEST(Logs, SayWhichConfigurationWasUsed) {
  RunFacts f = HostileFacts();
  f.config.source = AnalyzerConfig::Source::Missing;
  f.config.path = "/c/k.cfg";
  EXPECT_NE(BuildTextLog(f).find("Configuration: /c/k.cfg does not exist; defaults used"),
            Text::npos);
  f.config.source = AnalyzerConfig::Source::Read;
  f.config.notes = {"line 2: unknown setting \"x\" ignored"};
  const Text log = BuildTextLog(f);
  // Notes follow directly below the configuration line, each indented by two blanks; only the
  // start of the note is compared.
  EXPECT_NE(log.find("Configuration: /c/k.cfg read\n  line 2: unknown setting"), Text::npos);
}

}  // namespace
}  // namespace kelbo
