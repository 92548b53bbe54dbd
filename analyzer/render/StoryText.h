#pragma once

#include "analyzer/stats/Match.h"
#include "common/Text.h"

#include <utility>
#include <vector>

// The story's words, the same in the log, the page and the graph.
namespace kelbo::render {

// Who led alone and for how long, the longest first (names raw, as the section holds them).
std::vector<std::pair<Text, double>> LeadTimes(const stats::SectionStory& story);

// "Ranger 3:10, Bob 1:05; 2 lead changes", names shown by `shown`; "no one led alone".
Text LeadSummary(const stats::SectionStory& story, Text (*shown)(const Text&));

}  // namespace kelbo::render
