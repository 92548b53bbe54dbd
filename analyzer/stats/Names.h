#pragma once

#include "core/Text.h"

namespace kelbo::stats {

// A demo's text as plain ASCII: the alternate font's high bit masked, its bracket and digit
// glyphs as those characters, every other control byte as '_'.
Text ReadableName(const Text& raw);

// "18:27" for 1107 seconds; "0:00" for anything that is no time.
Text MinutesAndSeconds(double seconds);

}  // namespace kelbo::stats
