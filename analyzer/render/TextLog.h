#pragma once

#include "analyzer/render/View.h"
#include "analyzer/stats/Match.h"
#include "common/Text.h"

#include <iosfwd>

#include <vector>

namespace kelbo::render {

// The Kelbo log: per demo and section the scoreboard, the teams, the kills by weapon and the
// victim table as text tables, then the combined total of a series, and every warning.
Text BuildKelboLog(const stats::Match& match, const RenderView& view);
void WriteKelboLog(std::ostream& out, const stats::Match& match, const RenderView& view);

// Every warning of the match, the demo it concerns named: for the logs and standard error.
std::vector<Text> AllWarnings(const stats::Match& match);

}  // namespace kelbo::render
