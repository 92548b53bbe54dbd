#pragma once

#include "CommandGrammar.h"
#include "common/Text.h"

#include <optional>
#include <vector>

namespace kelbo::cli {

// The numbers behind " /tXX" and " /bX". The front end sends whatever was typed in their
// boxes, so a value that is no number in range is warned about and the run goes on as if the
// option had not been given.
struct OptionValues {
  std::optional<int> topPlayers;  // 1-99; none: every player
  int chartType = 0;              // 0-3
  std::vector<Text> warnings;
};

OptionValues ReadOptionValues(const AnalyzerRequest& request);

}  // namespace kelbo::cli
