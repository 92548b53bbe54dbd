#pragma once

#include "Match.h"
#include "common/Text.h"

#include <optional>
#include <set>
#include <vector>

// A series is one match recorded in several demos; these join them and choose who is shown.
namespace kelbo::stats {

// `alias = OLD NAME => NAME` from the configuration file: OLD NAME counts as NAME.
struct Alias {
  Text from;
  Text to;
};

// The demos that may be of the series of `named` (a file name, no folder) among the file names
// of its folder: same stem and extension, a trailing number in the unbroken run of numbers
// around `named`'s (by value: final09 and final10 are neighbours, final02 is number 2 as final2
// is); `named` first, then the others by their number. A name without a trailing number has no
// series.
std::vector<Text> SeriesMembers(const Text& named, const std::vector<Text>& folderEntries);

// The names the demo's players are joined under, spectators left out.
std::set<Text> PlayerNames(const Demo& demo, const std::vector<Alias>& aliases);

// Whether one of the demo's players (no spectator) goes by one of `names`.
bool SharesAPlayer(const Demo& demo, const std::set<Text>& names,
                   const std::vector<Alias>& aliases);

// Whether the alias's OLD NAME is `name` as the demo holds it, as it reads with the alternate
// font masked, or as it is shown (its bracket and digit glyphs as those characters).
bool Matches(const Alias& alias, const Text& name);

// The aliases that match no player of any of the demos, in their order.
std::vector<Alias> UnmatchedAliases(const std::vector<Demo>& demos,
                                    const std::vector<Alias>& aliases);

// The name a player is joined under: the target of the first alias that matches it, else the
// name itself.
Text JoinedName(const Text& name, const std::vector<Alias>& aliases);

// Every section of every demo in one, players joined by name (and aliases); maps in order.
Section Combine(const std::vector<Demo>& demos, const std::vector<Alias>& aliases);

// The section's names, its story's among them, as they are joined: one name per player in a run.
void JoinNames(Section& section, const std::vector<Alias>& aliases);

// The section as shown: null players left out unless `keepNull`, and only the `top` best by
// frags when given. Team totals stay those of every player.
Section ShownPlayers(Section section, bool keepNull, std::optional<int> top);

}  // namespace kelbo::stats
