#include "ConsoleText.h"

#include "PlainText.h"
#include "analyzer/stats/Clock.h"

#include <ostream>
#include <sstream>

namespace kelbo::render {
namespace {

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
  // Lines gather in a piece that goes out whole once it is large enough; it has room for its
  // last line from the start, rather than growing by doubling.
  constexpr std::size_t kPieceBytes = 32 * 1024;
  Text piece;
  piece.reserve(kPieceBytes + 4096);
  const auto spill = [&out, &piece](std::size_t least) {
    if (piece.size() < least) return;
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    piece.clear();
  };
  bool first = true;
  for (const stats::Demo& d : match.demos) {
    if (!first) piece += "\n";
    first = false;
    piece += "Console of " + EscapedControls(d.file) + "\n";
    d.console.ForEach([&piece, &spill](const stats::ConsoleLine& line) {
      piece += '[';
      stats::AppendClock(piece, line.time, true);
      piece += ']';
      piece += Mark(line.kind);
      AppendReadableText(piece, line.text);
      piece += '\n';
      spill(kPieceBytes);
    });
    if (d.cutOff) piece += "(the demo is cut off here)\n";
  }
  spill(0);
}

Text BuildConsoleText(const stats::Match& match) {
  std::ostringstream out;
  WriteConsoleText(out, match);
  return std::move(out).str();
}

}  // namespace kelbo::render
