#pragma once

#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/cli/ConfigFile.h"
#include "analyzer/render/View.h"
#include "common/Text.h"

#include <vector>

namespace kelbo::app {

// Every option of the command line in words, one entry each, in command line order.
std::vector<Text> OptionsInWords(const cli::AnalyzerRequest& request);

// What the renderers show of a run besides the match: the request's switches and the
// configuration in the words and flags the pages and logs use. `chartType` is the "/b" value
// already read; `files` every file the run writes.
render::RenderView ViewOf(const stats::Match& match, const cli::AnalyzerRequest& request,
                          const cli::AnalyzerConfig& config, int chartType,
                          const std::vector<Text>& files, const Text& charset = "utf-8");

}  // namespace kelbo::app
