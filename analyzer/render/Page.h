#pragma once

#include "analyzer/render/Palette.h"
#include "analyzer/render/View.h"
#include "analyzer/stats/Match.h"
#include "common/Text.h"

#include <functional>
#include <iosfwd>
#include <optional>

namespace kelbo::render {

// The graphs the page shows inline, each drawn straight into the page where it stands: the
// same pictures as the graph files of this run. An empty one is not shown.
struct InlineGraphs {
  std::function<void(std::ostream&)> ways;
  std::function<void(std::ostream&)> time;
};

// The run's colours: the ones in `view`, else worked out into `own`.
const RunColours& ColoursOf(const RenderView& view, const stats::Match& match,
                            std::optional<RunColours>& own);

// The result page: one self-contained HTML file (style sheet and pictures inline, no script,
// nothing fetched), light and dark, for screens of any width and for print.
Text BuildResultPage(const RenderView& view, const InlineGraphs& graphs);
// The same, written into `out` section by section.
void WriteResultPage(std::ostream& out, const RenderView& view, const InlineGraphs& graphs);

}  // namespace kelbo::render
