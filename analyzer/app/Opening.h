#pragma once

#include "analyzer/cli/CommandGrammar.h"
#include "common/Text.h"

#include <vector>

namespace kelbo {

// What a written file is, as far as opening it goes.
enum class OutputKind { ResultPage, Graph, Log, Json };

struct CreatedFile {
  OutputKind kind;
  Text path;
};

// The files to hand to the desktop's opener, in the order they were written, each once:
// " /a" every file this run created but the JSON (data for programs, not for reading),
// " /ah" the result page, " /al" the logs, " /ag" the graphs.
std::vector<Text> FilesToOpen(const std::vector<CreatedFile>& created,
                              const cli::AnalyzerRequest& request);

}  // namespace kelbo
