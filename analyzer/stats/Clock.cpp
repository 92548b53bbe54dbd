#include "Clock.h"

#include <cmath>

namespace kelbo::stats {

void AppendClock(Text& out, double seconds, bool tenths) {
  // Demo clocks come from the file: keep a NaN or a huge value from reaching the conversion.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  if (seconds > 1e7) seconds = 1e7;
  // Cut, never rounded: a frag at 2:05.9 was scored before 2:06, and every file says 2:05.
  const long tenthsTotal = static_cast<long>(seconds * 10);
  const long whole = tenthsTotal / 10;
  const auto twoDigits = [&out](long n) {
    out += static_cast<char>('0' + n / 10);
    out += static_cast<char>('0' + n % 10);
  };
  if (whole >= 3600) {
    out += std::to_string(whole / 3600);
    out += ':';
    twoDigits(whole / 60 % 60);
  } else {
    out += std::to_string(whole / 60);
  }
  out += ':';
  twoDigits(whole % 60);
  if (tenths) {
    out += '.';
    out += static_cast<char>('0' + tenthsTotal % 10);
  }
}

Text Clock(double seconds, bool tenths) {
  Text out;
  AppendClock(out, seconds, tenths);
  return out;
}

}  // namespace kelbo::stats
