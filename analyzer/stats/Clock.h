#pragma once

#include "common/Text.h"

namespace kelbo::stats {

// A time as every report shows it: "4:05", from an hour on "1:02:05", with tenths "4:05.3";
// cut after the last digit shown. What is no time (negative, NaN) reads "0:00".
Text Clock(double seconds, bool tenths = false);
// The same, appended to `out`.
void AppendClock(Text& out, double seconds, bool tenths = false);

}  // namespace kelbo::stats
