#pragma once

#include "analyzer/render/Palette.h"
#include "analyzer/render/Svg.h"
#include "analyzer/stats/Match.h"
#include "analyzer/stats/Storyline.h"

#include <functional>
#include <iosfwd>
#include <utility>
#include <vector>

namespace kelbo::render {

// Kills per weapon over the whole section (every player, shown or not), most first.
using WeaponTotals = std::vector<std::pair<Text, int>>;
WeaponTotals SectionWeaponTotals(const stats::Section& section);

// Each picture below is returned whole, or with a `sink` written into it as it is drawn (and
// nothing returned).

// The kills-by-weapon chart as a picture: type 1 horizontal bars, 2 vertical bars, 3 a pie.
// Every number is in the picture's labels and in its description as well.
Text WeaponChartSvg(int type, const WeaponTotals& totals, const RunColours& colours, const Text& id,
                    const Text& caption, std::ostream* sink = nullptr);

// The sections a run's graphs cover, in play order: each demo's sections, demo after demo.
std::vector<const stats::Section*> PlayedSections(const stats::Match& match);

// Ways+Kills: per player of the whole run the kills split by weapon, stacked.
Text WaysGraphSvg(const stats::Match& match, const RunColours& colours, SvgWriter::Mode mode,
                  const Text& title, std::ostream* sink = nullptr);

// A player's frags-over-time line, step by step: the lead is found along the same lines.
using stats::ForEachFragStep;

// Kills/Time: each player's frags over the run's time from when they joined, map and demo
// changes marked; a run of several sections is drawn from its combined section, each line
// going on across the maps and demos to the combined frags.
Text TimeGraphSvg(const stats::Match& match, const RunColours& colours, SvgWriter::Mode mode,
                  const Text& title, std::ostream* sink = nullptr);

}  // namespace kelbo::render
