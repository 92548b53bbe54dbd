#include "Outputs.h"

#include "analyzer/render/Charts.h"
#include "analyzer/render/HtmlLog.h"
#include "analyzer/render/Palette.h"
#include "common/Switches.h"

#include <ostream>
#include <sstream>

namespace kelbo::render {
namespace {

Text Joined(const Text& folder, const Text& name) {
  if (folder.empty()) return name;
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  return folder.back() == separator || folder.back() == '/' ? folder + name
                                                            : folder + separator + name;
}

bool Has(const Text& letters, char c) { return letters.find(c) != Text::npos; }

const char* kWaysTitle = "Ways+Kills: kills by weapon";
const char* kTimeTitle = "Kills/Time: frags over the match";

}  // namespace

std::vector<PlannedHtmlOutput> PlanHtmlOutputs(const cli::AnalyzerRequest& request,
                                               const Text& folder, const Text& stem) {
  std::vector<PlannedHtmlOutput> out;
  if (request.html) out.push_back({HtmlOutput::ResultPage, Joined(folder, stem + ".html")});
  if (Has(request.graphKinds, kind::kWaysKills)) {
    out.push_back({HtmlOutput::WaysGraph, Joined(folder, stem + "-ways.svg")});
  }
  if (Has(request.graphKinds, kind::kKillsTime)) {
    out.push_back({HtmlOutput::TimeGraph, Joined(folder, stem + "-time.svg")});
  }
  if (Has(request.logKinds, kind::kHtmlLog)) {
    out.push_back({HtmlOutput::ConsolePage, Joined(folder, stem + "-console.html")});
  }
  return out;
}

void WriteHtmlOutput(std::ostream& out, HtmlOutput what, const RenderFacts& facts) {
  static const stats::Match kNoMatch;
  const stats::Match& match = facts.match != nullptr ? *facts.match : kNoMatch;
  std::optional<RunColours> own;
  const RunColours& colours = ColoursOf(facts, match, own);
  const cli::AnalyzerRequest& r = facts.request;
  switch (what) {
    case HtmlOutput::ResultPage: {
      // The graph token always ends in its "+": a graph that is written is shown here too.
      InlineGraphs graphs;
      if (Has(r.graphKinds, kind::kWaysKills)) {
        graphs.ways = [&](std::ostream& o) {
          WaysGraphSvg(match, colours, SvgWriter::Mode::Inline, kWaysTitle, &o);
        };
      }
      if (Has(r.graphKinds, kind::kKillsTime)) {
        graphs.time = [&](std::ostream& o) {
          TimeGraphSvg(match, colours, SvgWriter::Mode::Inline, kTimeTitle, &o);
        };
      }
      RenderFacts withColours = facts;
      withColours.colours = &colours;
      WriteResultPage(out, withColours, graphs);
      return;
    }
    case HtmlOutput::WaysGraph:
      WaysGraphSvg(match, colours, SvgWriter::Mode::File, kWaysTitle, &out);
      return;
    case HtmlOutput::TimeGraph:
      TimeGraphSvg(match, colours, SvgWriter::Mode::File, kTimeTitle, &out);
      return;
    case HtmlOutput::ConsolePage:
      WriteConsolePage(out, facts);
      return;
  }
}

Text RenderHtmlOutput(HtmlOutput what, const RenderFacts& facts) {
  std::ostringstream out;
  WriteHtmlOutput(out, what, facts);
  return std::move(out).str();
}

}  // namespace kelbo::render
