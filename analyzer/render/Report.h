#pragma once

#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/cli/ConfigFile.h"
#include "analyzer/demo/DemoInfo.h"
#include "common/Text.h"

#include <vector>

namespace kelbo {

// Everything a report says about one run.
struct RunFacts {
  cli::AnalyzerRequest request;
  DemoInfo demo;
  cli::AnalyzerConfig config;
  std::vector<Text> createdFiles;  // every file this run writes, the report itself included
  Text charset = "utf-8";
  std::vector<Text> warnings;  // a cut-off demo, option values out of range, ...
};

// Every option of the command line in words, one entry each, in command line order.
std::vector<Text> OptionsInWords(const cli::AnalyzerRequest& request);

}  // namespace kelbo
