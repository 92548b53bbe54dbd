/*
 * Puts a parsed command line into words: first the flags that are set, found by walking the switch
 * table, then the options that carry a value, each as a caption and its value.
 */
#include "Report.h"

#include "common/Switches.h"

namespace kelbo {
namespace {

// The captions of a kind token's letters, in the order they stand.
Text Kinds(const Text& letters, Switch group) {
  // A letter that matches no kind of the group adds nothing; a repeated letter repeats its
  // caption.
  Text out;
  for (char c : letters) {
    for (const SwitchWords& kind : KindsOf(group)) {
      if (kind.letter != c) continue;
      if (!out.empty()) out += ", ";
      out += kind.caption;
    }
  }
  return out;
}

Text CaptionOf(Switch s) { return WordsOf(s).caption; }

Text ValueOrNone(const Text& value) { return value.empty() ? "(empty)" : value; }

}  // namespace

std::vector<Text> OptionsInWords(const cli::AnalyzerRequest& r) {
  std::vector<Text> words;
  for (const SwitchWords& s : kSwitchTable) {
    // The shape is tested first, so FlagMember is asked only about flags.
    if (s.shape == TokenShape::Flag && r.*cli::FlagMember(s.control)) words.emplace_back(s.caption);
  }
  // The marker decides, not the value: an option given with an empty value still shows, as
  // "(empty)".
  if (r.chartTypeGiven) {
    words.push_back(CaptionOf(Switch::CheckBox3) + ": " + ValueOrNone(r.chartType));
  }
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

}  // namespace kelbo
