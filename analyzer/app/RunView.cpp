/*
 * Gathers what the renderers need besides the counted match into one RenderView. ViewOf copies or
 * inverts the request's switches, has OptionsInWords and ConfigurationInWords phrase the command
 * line and the configuration's origin, and cleans user text on the way. The view keeps a pointer
 * to the match, so the match must outlive the view and stay where it is.
 */
#include "RunView.h"

#include "analyzer/cli/OptionValues.h"
#include "analyzer/render/PlainText.h"
#include "common/AnalyzerFacts.h"
#include "common/Switches.h"

namespace kelbo::app {
namespace {

// The captions of a kind token's letters, in the order they stand.
Text Kinds(const Text& letters, Switch group) {
  Text out;
  for (char c : letters) {
    for (const SwitchWords& kind : KindsOf(group)) {
      // A letter the group does not know adds neither caption nor comma.
      if (kind.letter != c) continue;
      if (!out.empty()) out += ", ";
      out += kind.caption;
    }
  }
  return out;
}

Text CaptionOf(Switch s) { return WordsOf(s).caption; }

// Callers test first that the option was given, so "(empty)" means a token typed without a value,
// not a missing token.
Text ValueOrNone(const Text& value) { return value.empty() ? "(empty)" : value; }

// Which configuration was used: as the pages say it, and as the text log does.
struct ConfigurationWords {
  Text page, log;
};

ConfigurationWords ConfigurationInWords(const cli::AnalyzerConfig& config) {
  // Only the log wording takes the path with its control characters escaped; the page wording
  // takes it unescaped.
  const Text shown = render::EscapedControls(config.path);
  switch (config.source) {
    case cli::AnalyzerConfig::Source::NotNamed:
      return {"No configuration file was named; the defaults were used.",
              "no configuration file was named; defaults used"};
    case cli::AnalyzerConfig::Source::Missing:
      return {config.path + " does not exist; the defaults were used.",
              shown + " does not exist; defaults used"};
    case cli::AnalyzerConfig::Source::Read:
      break;
  }
  return {config.path + " was read.", shown + " read"};
}

}  // namespace

std::vector<Text> OptionsInWords(const cli::AnalyzerRequest& r) {
  std::vector<Text> words;
  for (const SwitchWords& s : kSwitchTable) {
    // The shape test must come first: FlagMember returns null for switches that are not flags, and
    // reading through a null member pointer is undefined. A new Flag row in the table therefore
    // needs its case in FlagMember too.
    if (s.shape == TokenShape::Flag && r.*cli::FlagMember(s.control)) words.emplace_back(s.caption);
  }
  if (r.chartTypeGiven) {
    words.push_back(CaptionOf(Switch::CheckBox3) + ": " + ValueOrNone(r.chartType));
  }
  // Added even when no path was given, so the list is never empty.
  words.push_back("Config file: " + (r.configFile.empty() ? Text("(none named)") : r.configFile));
  if (r.topPlayersGiven) {
    words.push_back(CaptionOf(Switch::CheckBox11) + ": " + ValueOrNone(r.topPlayers));
  }
  if (!r.logKinds.empty()) {
    words.push_back(CaptionOf(Switch::CheckBox10) + ": " + Kinds(r.logKinds, Switch::CheckBox10));
  }
  if (!r.graphKinds.empty()) {
    words.push_back(CaptionOf(Switch::CheckBox15) + ": " + Kinds(r.graphKinds, Switch::CheckBox15));
  }
  return words;
}

render::RenderView ViewOf(const stats::Match& match, const cli::AnalyzerRequest& request,
                          const cli::AnalyzerConfig& config, int chartType,
                          const std::vector<Text>& files, const Text& charset) {
  render::RenderView view;
  view.match = &match;
  view.chartType = chartType;
  view.alignLeft = request.alignLeft;
  // The request's switches turn these parts off while the view's fields turn them on, hence the
  // negation here and for `teams`.
  view.victimTables = !request.noKillcharts;
  view.teams = !request.noClanInfo;
  view.victimTablesByWeapon = request.weaponKillcharts;
  // Follows the value as read, not topPlayersGiven: a token whose value yields no number leaves
  // this false.
  view.topPlayersOnly = cli::ReadOptionValues(request).topPlayers.has_value();
  view.waysGraph = request.graphKinds.find(kind::kWaysKills) != Text::npos;
  view.timeGraph = request.graphKinds.find(kind::kKillsTime) != Text::npos;
  view.options = OptionsInWords(request);
  // A NUL or a broken sequence in the title, or in a line it did not understand, reaches no
  // output as it is.
  cli::AnalyzerConfig shown = config;
  shown.title = render::CleanUserText(config.title);
  view.title = shown.title;
  view.theme = config.theme;
  const ConfigurationWords words = ConfigurationInWords(shown);
  view.configuration = words.page;
  view.configurationInLog = words.log;
  view.configNotes = config.notes;
  for (Text& note : view.configNotes) note = render::CleanUserText(note);  // quotes the file
  view.files = files;
  view.charset = charset;
  return view;
}

}  // namespace kelbo::app
