/*
 * Turns an output's kind into a call of the writer that makes it. WriteOutput is the one place
 * where the choice is made; RenderOutput runs it into a string stream. The outputs that need no
 * colours made here return from the switch, and the graphs and the result page go on to share one
 * RunColours.
 */
#include "Outputs.h"

#include "analyzer/render/Charts.h"
#include "analyzer/render/ConsoleText.h"
#include "analyzer/render/HtmlLog.h"
#include "analyzer/render/Json.h"
#include "analyzer/render/Page.h"
#include "analyzer/render/TextLog.h"

#include <optional>
#include <ostream>
#include <sstream>

namespace kelbo::render {
namespace {

const char* kWaysTitle = "Ways+Kills: kills by weapon";
const char* kTimeTitle = "Kills/Time: frags over the match";

}  // namespace

const OutputKind& KindOf(Output what) {
  for (const OutputKind& kind : kOutputs) {
    if (kind.what == what) return kind;
  }
  // Reached only when no row of the table has this value; the result page's row then stands in.
  return kOutputs[0];
}

void WriteOutput(std::ostream& out, Output what, const RenderView& view) {
  static const stats::Match kNoMatch;
  const stats::Match& match = view.match != nullptr ? *view.match : kNoMatch;
  switch (what) {
    case Output::TextLog:
      WriteKelboLog(out, match, view);
      return;
    case Output::ConsoleText:
      WriteConsoleText(out, match);
      return;
    case Output::Json:
      WriteJson(out, match);
      return;
    case Output::ConsolePage:
      WriteConsolePage(out, view);
      return;
    case Output::ResultPage:
    case Output::WaysGraph:
    case Output::TimeGraph:
      break;
  }
  // Stays empty when the view brings its colours; otherwise ColoursOf builds them in it, so it
  // must outlive `colours`.
  std::optional<RunColours> own;
  const RunColours& colours = ColoursOf(view, match, own);
  if (what == Output::WaysGraph) {
    WaysGraphSvg(match, colours, SvgWriter::Mode::File, kWaysTitle, &out);
    return;
  }
  if (what == Output::TimeGraph) {
    TimeGraphSvg(match, colours, SvgWriter::Mode::File, kTimeTitle, &out);
    return;
  }
  // The graph token always ends in its "+": a graph that is written is shown here too.
  InlineGraphs graphs;
  if (view.waysGraph) {
    graphs.ways = [&](std::ostream& o) {
      WaysGraphSvg(match, colours, SvgWriter::Mode::Inline, kWaysTitle, &o);
    };
  }
  if (view.timeGraph) {
    graphs.time = [&](std::ostream& o) {
      TimeGraphSvg(match, colours, SvgWriter::Mode::Inline, kTimeTitle, &o);
    };
  }
  // A copy, as the caller's view is const; with the colours set, WriteResultPage uses these and
  // does not build a second set.
  RenderView withColours = view;
  withColours.colours = &colours;
  WriteResultPage(out, withColours, graphs);
}

Text RenderOutput(Output what, const RenderView& view) {
  std::ostringstream out;
  WriteOutput(out, what, view);
  return std::move(out).str();
}

}  // namespace kelbo::render
