#pragma once

#include "OptionSet.h"
#include "common/Text.h"

namespace kelbo {

// The analyzer's whole command line: its path, the demo, then the option tokens in their fixed
// order. Nothing is quoted, escaped or checked; the same inputs always give the same text.
Text BuildCommandLine(const OptionSet& options, const Text& AnalyzerPath,
                      const Text& AnalyzerConfigFile);

}  // namespace kelbo
