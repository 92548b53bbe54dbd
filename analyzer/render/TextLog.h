#pragma once

#include "analyzer/stats/Match.h"
#include "common/Text.h"

#include <iosfwd>

#include <vector>

namespace kelbo::render {

// What the log says about the run besides the match.
struct RunNotes {
  Text title;                         // the configuration's title
  Text configuration;                 // which configuration was used, in words
  std::vector<Text> configNotes;      // what the configuration file had that was ignored
  std::vector<Text> files;            // every file the run writes
  bool victimTables = true;           // without " /nk"
  bool teams = true;                  // without " /nc"
  bool victimTablesByWeapon = false;  // " /w"
};

// The Kelbo log: per demo and section the scoreboard, the teams, the kills by weapon and the
// victim table as text tables, then the combined total of a series, and every warning.
Text BuildKelboLog(const stats::Match& match, const RunNotes& notes);
void WriteKelboLog(std::ostream& out, const stats::Match& match, const RunNotes& notes);

// Every warning of the match, the demo it concerns named: for the logs and standard error.
std::vector<Text> AllWarnings(const stats::Match& match);

}  // namespace kelbo::render
