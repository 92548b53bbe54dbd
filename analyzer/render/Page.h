#pragma once

#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/cli/ConfigFile.h"
#include "analyzer/render/Palette.h"
#include "analyzer/stats/Match.h"
#include "common/Text.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

namespace kelbo::render {

// Everything the HTML pages and the graphs of one run are made from.
struct RenderFacts {
  const stats::Match* match = nullptr;
  cli::AnalyzerRequest request;
  cli::AnalyzerConfig config;
  std::vector<Text> createdFiles;  // every file this run writes
  Text charset = "utf-8";
  // The run's colours, when the caller made them once for all its files; else each file
  // works them out itself.
  const RunColours* colours = nullptr;
};

// The graphs the page shows inline, each drawn straight into the page where it stands: the
// same pictures as the graph files of this run. An empty one is not shown.
struct InlineGraphs {
  std::function<void(std::ostream&)> ways;
  std::function<void(std::ostream&)> time;
};

// The run's colours: the ones in `facts`, else worked out into `own`.
const RunColours& ColoursOf(const RenderFacts& facts, const stats::Match& match,
                            std::optional<RunColours>& own);

// The result page: one self-contained HTML file (style sheet and pictures inline, no script,
// nothing fetched), light and dark, for screens of any width and for print.
Text BuildResultPage(const RenderFacts& facts, const InlineGraphs& graphs);
// The same, written into `out` section by section.
void WriteResultPage(std::ostream& out, const RenderFacts& facts, const InlineGraphs& graphs);

}  // namespace kelbo::render
