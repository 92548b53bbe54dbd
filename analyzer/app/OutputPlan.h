#pragma once

#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/render/Outputs.h"
#include "common/Text.h"

#include <vector>

namespace kelbo::app {

struct PlannedOutput {
  render::Output what;
  Text path;
};

// The files the request (and the configuration's `json`) asks for, in the order they are
// written, in `folder` named after `stem`.
std::vector<PlannedOutput> PlanOutputs(const cli::AnalyzerRequest& request, bool json,
                                       const Text& folder, const Text& stem);

// The files to hand to the desktop's opener, in the order they were written, each once:
// " /a" every file this run created but the JSON (data for programs, not for reading),
// " /ah" the result page, " /al" the logs, " /ag" the graphs.
std::vector<Text> FilesToOpen(const std::vector<PlannedOutput>& created,
                              const cli::AnalyzerRequest& request);

}  // namespace kelbo::app
