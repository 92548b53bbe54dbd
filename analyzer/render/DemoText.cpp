/*
 * Splits demo text into stretches by the high bit of each byte, which marks the alternate font,
 * and turns them into readable runs. RunsValue wraps the runs of DisplayRuns for the templates,
 * while WriteRuns finds the same borders itself and writes the markup straight out. The clock
 * formatting stands apart and shares no state with this.
 */
#include "DemoText.h"

#include "analyzer/render/PlainText.h"

#include <cmath>

namespace kelbo::render {

std::vector<TextRun> DisplayRuns(const Text& raw) {
  std::vector<TextRun> runs;
  std::size_t start = 0;
  while (start < raw.size()) {
    const bool alternate = (static_cast<unsigned char>(raw[start]) & 0x80) != 0;
    std::size_t end = start;
    // The first test holds for raw[start] itself, so end moves on by at least one byte and the
    // outer loop finishes. With the hex bytes 61 62 C1 63 the runs are 61 62, then C1, then 63.
    while (end < raw.size() && ((static_cast<unsigned char>(raw[end]) & 0x80) != 0) == alternate) {
      ++end;
    }
    runs.push_back({ReadableText(raw.substr(start, end - start)), alternate});
    start = end;
  }
  return runs;
}

Value RunsValue(const Text& raw) {
  List list;
  for (const TextRun& run : DisplayRuns(raw)) {
    list.push_back(Object{{"text", run.text}, {"alt", run.alternate}});
  }
  return list;
}

void WriteRuns(MarkupWriter& w, std::string_view raw) {
  for (std::size_t start = 0; start < raw.size();) {
    const bool alternate = (static_cast<unsigned char>(raw[start]) & 0x80) != 0;
    std::size_t end = start;
    while (end < raw.size() && ((static_cast<unsigned char>(raw[end]) & 0x80) != 0) == alternate) {
      ++end;
    }
    const std::string_view run = raw.substr(start, end - start);
    if (alternate) {
      w.Raw("<span class=\"alt\">").EscReadable(run).Raw("</span>");
    } else {
      w.EscReadable(run);
    }
    start = end;
  }
}

Text PlainText(const Text& raw) { return ReadableText(raw); }

void AppendClock(Text& out, double seconds, bool tenths) {
  // Demo clocks come from the file: keep a NaN or a huge value from reaching the conversion.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Ten times this cap is 1e8, which still fits a 32-bit long.
  if (seconds > 1e7) seconds = 1e7;
  // Cut, not rounded, as the logs cut them: 2:05.9 is 2:05 in every file (a hair added
  // against 2.3 * 10 coming out as 22.999...).
  const long tenthsTotal = static_cast<long>(seconds * 10 + 1e-6);
  // With 3725.48 and tenths on, tenthsTotal is 37254 and whole is 3725, giving 1:02:05.4.
  const long whole = tenths ? tenthsTotal / 10 : static_cast<long>(seconds);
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

}  // namespace kelbo::render
