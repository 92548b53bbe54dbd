/*
 * Lists the options of a run as captions for a report. Switches appear only when set, options with
 * a value carry it behind their caption, and lists of letters are turned into words by Kinds. The
 * order of the calls is the order of the list.
 */
#include "Report.h"

namespace kelbo {
namespace {

// A letter's position in `alphabet` picks its entry in `words`, so the two must match in order and
// length. Unknown letters are skipped. With "ich", the letters "hi" give "HTML, Kelbo".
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
  // The flag decides, not the text, so an option given without a value is still listed, as
  // "(empty)".
  if (r.chartTypeGiven) {
    words.push_back("Kills by weapons chart type (0-3): " + ValueOrNone(r.chartType));
  }
  // Listed even when no file was named.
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

}  // namespace kelbo
