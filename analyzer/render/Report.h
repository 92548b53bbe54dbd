#pragma once

#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/cli/ConfigFile.h"
#include "analyzer/demo/DemoInfo.h"
#include "core/Text.h"

#include <vector>

namespace kelbo {

// Everything a report says about one run.
struct RunFacts {
  AnalyzerRequest request;
  DemoInfo demo;
  AnalyzerConfig config;
  std::vector<Text> createdFiles;  // every file this run writes, the report itself included
  Text charset = "utf-8";
  std::vector<Text> warnings;  // a cut-off demo, option values out of range, ...
};

// Escapes the five characters that carry meaning in HTML text and attribute values.
Text HtmlEscape(const Text& text);

// A text from a demo as plain ASCII: the high "alternate font" bit masked off, the font's
// bracket and digit glyphs turned into their characters, every other control byte into '_'.
// Keeps terminal escapes and stray bytes out of the console and the files alike.
Text DemoTextForDisplay(const Text& text);

// Every option of the command line in words, one entry each, in command line order.
std::vector<Text> OptionsInWords(const AnalyzerRequest& request);

// The log: the same lines for the console and the text file.
std::vector<Text> LogLines(const RunFacts& facts);
Text BuildTextLog(const RunFacts& facts);

}  // namespace kelbo
