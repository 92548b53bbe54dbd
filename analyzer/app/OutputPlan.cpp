/*
 * Decides which outputs a request yields, and which of them are opened once written. PlanOutputs
 * walks render::kOutputs, keeps what Asked accepts and builds the paths; FilesToOpen takes such a
 * list and filters it through Opens. Neither sorts, so the order of kOutputs carries through to
 * writing and opening.
 */
#include "OutputPlan.h"

#include "analyzer/io/Paths.h"
#include "common/AnalyzerFacts.h"

#include <algorithm>

namespace kelbo::app {
namespace {

using render::Output;

bool Has(const Text& letters, char c) { return letters.find(c) != Text::npos; }

// Logs and graphs hang on a letter in the request's kind strings, the result page on a flag, and
// JSON on the `json` argument alone.
bool Asked(Output what, const cli::AnalyzerRequest& r, bool json) {
  switch (what) {
    case Output::ResultPage:
      return r.html;
    case Output::TextLog:
      return Has(r.logKinds, kind::kKelboLog);
    case Output::ConsoleText:
      return Has(r.logKinds, kind::kConsoleLog);
    case Output::WaysGraph:
      return Has(r.graphKinds, kind::kWaysKills);
    case Output::TimeGraph:
      return Has(r.graphKinds, kind::kKillsTime);
    case Output::ConsolePage:
      return Has(r.logKinds, kind::kHtmlLog);
    case Output::Json:
      return json;
  }
  return false;
}

bool Opens(render::OpenedBy by, const cli::AnalyzerRequest& r) {
  switch (by) {
    case render::OpenedBy::ResultPage:
      return r.openAll || r.openHtml;
    case render::OpenedBy::Logs:
      return r.openAll || r.openLogs;
    case render::OpenedBy::Graphs:
      return r.openAll || r.openGraphs;
    case render::OpenedBy::Nothing:
      break;
  }
  return false;
}

}  // namespace

std::vector<PlannedOutput> PlanOutputs(const cli::AnalyzerRequest& request, bool json,
                                       const Text& folder, const Text& stem) {
  std::vector<PlannedOutput> planned;
  for (const render::OutputKind& kind : render::kOutputs) {
    if (Asked(kind.what, request, json)) {
      // The suffix joins the stem before the folder does: stem "e1m1" with suffix ".x" gives
      // "e1m1.x" in `folder`.
      planned.push_back({kind.what, io::JoinPath(folder, stem + kind.suffix)});
    }
  }
  return planned;
}

std::vector<Text> FilesToOpen(const std::vector<PlannedOutput>& created,
                              const cli::AnalyzerRequest& request) {
  std::vector<Text> open;
  for (const PlannedOutput& file : created) {
    // The opener group comes from the output's table entry, so Opens never has to tell single
    // outputs apart.
    if (Opens(render::KindOf(file.what).openedBy, request) &&
        std::find(open.begin(), open.end(), file.path) == open.end()) {
      open.push_back(file.path);
    }
  }
  return open;
}

}  // namespace kelbo::app
