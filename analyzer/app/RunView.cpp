#include "RunView.h"

#include "analyzer/render/PlainText.h"
#include "core/AnalyzerFacts.h"

namespace kelbo::app {
namespace {

Text Kinds(const Text& letters, const char* const* words, const char* alphabet) {
  Text out;
  for (char c : letters) {
    const Text a = alphabet;
    const std::size_t at = a.find(c);
    if (at == Text::npos) continue;
    if (!out.empty()) out += ", ";
    out += words[at];
  }
  return out;
}

const char* const kLogWords[] = {"Kelbo", "Console", "HTML"};
const char* const kGraphWords[] = {"Ways+Kills", "Kills/Time"};

Text ValueOrNone(const Text& value) { return value.empty() ? "(empty)" : value; }

// Which configuration was used: as the pages say it, and as the text log does.
struct ConfigurationWords {
  Text page, log;
};

ConfigurationWords ConfigurationInWords(const AnalyzerConfig& config) {
  const Text shown = render::EscapedControls(config.path);
  switch (config.source) {
    case AnalyzerConfig::Source::NotNamed:
      return {"No configuration file was named; the defaults were used.",
              "no configuration file was named; defaults used"};
    case AnalyzerConfig::Source::Missing:
      return {config.path + " does not exist; the defaults were used.",
              shown + " does not exist; defaults used"};
    case AnalyzerConfig::Source::Read:
      break;
  }
  return {config.path + " was read.", shown + " read"};
}

}  // namespace

std::vector<Text> OptionsInWords(const AnalyzerRequest& r) {
  std::vector<Text> words;
  const auto flag = [&words](bool on, const char* caption) {
    if (on) words.emplace_back(caption);
  };
  flag(r.openAll, "Open all created files after analysis");
  flag(r.openGraphs, "Open graph(s) after analysis");
  flag(r.openHtml, "Open HTML after analysis");
  flag(r.openLogs, "Open log(s) after analysis");
  flag(r.html, "Write results to HTML-file(s)");
  flag(r.noKillcharts, "Don't output killcharts");
  flag(r.noClanInfo, "Don't output clan info.");
  flag(r.singleDemo, "Single demo analysis");
  flag(r.weaponKillcharts, "Show killchart for each weapon");
  flag(r.keepNullplayers, "Don't delete \"nullplayers\"");
  flag(r.tempFolder, "Create all files in tempdir");
  flag(r.alignLeft, "Don't align center, but align left");
  if (r.chartTypeGiven) {
    words.push_back("Kills by weapons chart type (0-3): " + ValueOrNone(r.chartType));
  }
  words.push_back("Config file: " + (r.configFile.empty() ? Text("(none named)") : r.configFile));
  if (r.topPlayersGiven) {
    words.push_back("Only output top X players: " + ValueOrNone(r.topPlayers));
  }
  if (!r.logKinds.empty()) words.push_back("Write log(s): " + Kinds(r.logKinds, kLogWords, "ich"));
  if (!r.graphKinds.empty()) {
    words.push_back("Write graph(s): " + Kinds(r.graphKinds, kGraphWords, "kt"));
  }
  return words;
}

render::RenderView ViewOf(const stats::Match& match, const AnalyzerRequest& request,
                          const AnalyzerConfig& config, int chartType,
                          const std::vector<Text>& files, const Text& charset) {
  render::RenderView view;
  view.match = &match;
  view.chartType = chartType;
  view.alignLeft = request.alignLeft;
  view.victimTables = !request.noKillcharts;
  view.teams = !request.noClanInfo;
  view.victimTablesByWeapon = request.weaponKillcharts;
  view.waysGraph = request.graphKinds.find(kind::kWaysKills) != Text::npos;
  view.timeGraph = request.graphKinds.find(kind::kKillsTime) != Text::npos;
  view.options = OptionsInWords(request);
  view.title = config.title;
  view.theme = config.theme;
  const ConfigurationWords words = ConfigurationInWords(config);
  view.configuration = words.page;
  view.configurationInLog = words.log;
  view.configNotes = config.notes;
  view.files = files;
  view.charset = charset;
  return view;
}

}  // namespace kelbo::app
