#pragma once

#include "analyzer/stats/Match.h"
#include "common/Text.h"

#include <iosfwd>

namespace kelbo::render {

// The demos' own console: every printed line with its time since the demo's start, chat and
// centre prints marked, the alternate font masked; one part per demo of the series.
Text BuildConsoleText(const stats::Match& match);
void WriteConsoleText(std::ostream& out, const stats::Match& match);

}  // namespace kelbo::render
