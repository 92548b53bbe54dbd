#pragma once

#include "analyzer/render/Palette.h"
#include "analyzer/stats/Match.h"
#include "common/Text.h"

#include <vector>

namespace kelbo::render {

// Everything the renderers show besides the match itself. The run reads its command line and
// its configuration once and puts here what they mean, so no renderer reads either.
struct RenderView {
  const stats::Match* match = nullptr;
  int chartType = 0;                  // kills by weapon: 0 a table, 1 and 2 bars, 3 a pie
  bool alignLeft = false;             // the pages set to the left, not centred
  bool victimTables = true;           // the kill charts and victim tables
  bool teams = true;                  // the team tables
  bool victimTablesByWeapon = false;  // a kill chart and victim table per weapon too
  bool topPlayersOnly = false;        // only the best players are shown (and counted in charts)
  bool waysGraph = false;             // graphs this run writes, shown in the result page too
  bool timeGraph = false;
  std::vector<Text> options;  // every option of the command line in words
  Text title = "Kelbo demo analysis";
  Text theme = "auto";
  Text configuration;             // which configuration was used, as the pages say it
  Text configurationInLog;        // the same, as the text log says it
  std::vector<Text> configNotes;  // what the configuration file had that was ignored
  std::vector<Text> files;        // every file the run writes
  Text charset = "utf-8";
  // The run's colours, when the caller made them once for all its files; else each file
  // works them out itself.
  const RunColours* colours = nullptr;
};

}  // namespace kelbo::render
