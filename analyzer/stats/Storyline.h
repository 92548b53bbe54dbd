#pragma once

#include "Match.h"
#include "Story.h"

#include <functional>

// The story put together from what a section holds once it is counted.
namespace kelbo::stats {

// A player's frags-over-time line, point by point without holding them: from when they joined,
// at what they had then, through each change of their timeline (the scoreboard's, or the
// death messages' where it gave none), to `end` at the frags shown. Times are cut to 0..end.
void ForEachFragStep(const Player& player, double end,
                     const std::function<void(double, int)>& visit);

// What `counted` followed while the section was read, written into it, then its rivals and its
// lead. The section's kill chart and frags-over-time lines must be final.
void WriteStory(Section& section, const StoryCounter& counted);

// Each player's nemesis and favourite victim from the kill chart: most kills, and of those
// level, the one whose last kill came first (who reached that count first).
void ChooseRivals(Section& section);

// Along the frags-over-time lines of every player but the null ones: who was alone on the most
// frags, for how long, and how often that lead passed from one player to another.
void FindLead(Section& section);

}  // namespace kelbo::stats
