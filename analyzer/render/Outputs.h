#pragma once

#include "analyzer/render/Page.h"

#include <iosfwd>
#include <vector>

namespace kelbo::render {

// The HTML and SVG files a run can write.
enum class HtmlOutput {
  ResultPage,   // " /h": NAME.html
  WaysGraph,    // " /g" with k: NAME-ways.svg
  TimeGraph,    // " /g" with t: NAME-time.svg
  ConsolePage,  // " /l" with h: NAME-console.html
};

struct PlannedHtmlOutput {
  HtmlOutput what;
  Text path;
};

// The files of these kinds the request asks for, in that order, in `folder` named after `stem`.
std::vector<PlannedHtmlOutput> PlanHtmlOutputs(const cli::AnalyzerRequest& request,
                                               const Text& folder, const Text& stem);

// The contents of one of them. The result page shows the graphs this run writes inline.
Text RenderHtmlOutput(HtmlOutput what, const RenderFacts& facts);
// The same, written into `out` as it is made.
void WriteHtmlOutput(std::ostream& out, HtmlOutput what, const RenderFacts& facts);

}  // namespace kelbo::render
