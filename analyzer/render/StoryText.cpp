/*
 * Adds up each leader's spans into one total, sorts the totals and words them as a single line.
 */
#include "StoryText.h"

#include "analyzer/stats/Clock.h"

#include <algorithm>
#include <map>

namespace kelbo::render {

std::vector<std::pair<Text, double>> LeadTimes(const stats::SectionStory& story) {
  std::map<Text, double> seconds;
  // A new leader starts from zero; spans of 0-30 and 50-60 make 40 seconds.
  for (const stats::LeadSpan& span : story.lead) seconds[span.leader] += span.to - span.from;
  std::vector<std::pair<Text, double>> times(seconds.begin(), seconds.end());
  // The map delivers names in order and the sort is stable, so equal times stay sorted by name.
  std::stable_sort(times.begin(), times.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return times;
}

Text LeadSummary(const stats::SectionStory& story, Text (*shown)(const Text&)) {
  const auto times = LeadTimes(story);
  if (times.empty()) return "no one led alone";
  Text out;
  for (const auto& [name, seconds] : times) {
    out += (out.empty() ? "" : ", ") + shown(name) + " " + stats::Clock(seconds);
  }
  return out + "; " + std::to_string(story.leadChanges) +
         (story.leadChanges == 1 ? " lead change" : " lead changes");
}

}  // namespace kelbo::render
