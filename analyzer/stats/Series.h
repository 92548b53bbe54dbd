#pragma once

#include "Match.h"
#include "common/Text.h"

#include <optional>
#include <vector>

// A series is one match recorded in several demos; these join them and choose who is shown.
namespace kelbo::stats {

// `alias = OLD NAME => NAME` from the configuration file: OLD NAME counts as NAME.
struct Alias {
  Text from;
  Text to;
};

// The demos of the series of `named` (a file name, no folder) among the file names of its
// folder: same stem and extension, another trailing number; `named` first, then the others by
// their number. A name without a trailing number has no series.
std::vector<Text> SeriesMembers(const Text& named, const std::vector<Text>& folderEntries);

// The name a player is joined under: the alias's target when OLD NAME is the name as the demo
// holds it or as it reads with the alternate font masked, else the name itself.
Text JoinedName(const Text& name, const std::vector<Alias>& aliases);

// Every section of every demo in one, players joined by name (and aliases); maps in order.
Section Combine(const std::vector<Demo>& demos, const std::vector<Alias>& aliases);

// The section's names, its story's among them, as they are joined: one name per player in a run.
void JoinNames(Section& section, const std::vector<Alias>& aliases);

// The section as shown: null players left out unless `keepNull`, and only the `top` best by
// frags when given. Team totals stay those of every player.
Section ShownPlayers(Section section, bool keepNull, std::optional<int> top);

}  // namespace kelbo::stats
