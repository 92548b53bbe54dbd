#include "ConsoleText.h"

#include "PlainText.h"

#include <cstdio>
#include <ostream>
#include <sstream>

namespace kelbo::render {
namespace {

Text Stamp(double seconds) {
  if (!(seconds >= 0) || seconds > 1e9) seconds = 0;
  const long tenths = static_cast<long>(seconds * 10);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "[%ld:%02ld.%ld]", tenths / 600, tenths / 10 % 60,
                tenths % 10);
  return buffer;
}

const char* Mark(stats::ConsoleLine::Kind kind) {
  switch (kind) {
    case stats::ConsoleLine::Kind::Chat:
      return " (chat) ";
    case stats::ConsoleLine::Kind::Centre:
      return " (centre) ";
    case stats::ConsoleLine::Kind::Obituary:
    case stats::ConsoleLine::Kind::Plain:
      break;
  }
  return " ";
}

}  // namespace

void WriteConsoleText(std::ostream& out, const stats::Match& match) {
  bool first = true;
  for (const stats::Demo& d : match.demos) {
    if (!first) out << "\n";
    first = false;
    out << "Console of " << EscapedControls(d.file) << "\n";
    d.console.ForEach([&out](const stats::ConsoleLine& line) {
      out << Stamp(line.time) << Mark(line.kind) << ReadableText(line.text) << "\n";
    });
    if (d.cutOff) out << "(the demo is cut off here)\n";
  }
}

Text BuildConsoleText(const stats::Match& match) {
  std::ostringstream out;
  WriteConsoleText(out, match);
  return std::move(out).str();
}

}  // namespace kelbo::render
