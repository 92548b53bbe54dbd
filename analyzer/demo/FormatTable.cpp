/*
 * Holds the one table that ties each demo extension to its names, JSON keys, framing check and
 * reader, and answers lookups by scanning it in order. The rows are constants that live as long as
 * the program, so the spans and row pointers handed out stay valid.
 */
#include "DemoInfo.h"
#include "FormatReaders.h"

#include <array>

namespace kelbo::demo {
namespace {

// A server's recording is QuakeWorld to everyone who shows it; only who recorded differs.
constexpr std::array kRows = {
    FormatRow{DemoFormat::Quake1, ".dem", "Quake 1", "quake1", Recording::Client, "client",
              FitsQuake1, ReadQuake1},
    FormatRow{DemoFormat::QuakeWorld, ".qwd", "QuakeWorld", "quakeworld", Recording::Client,
              "client", FitsQuakeWorld, ReadQuakeWorld},
    FormatRow{DemoFormat::Quake2, ".dm2", "Quake 2", "quake2", Recording::Client, "client",
              FitsQuake2, ReadQuake2},
    FormatRow{DemoFormat::QuakeWorld, ".mvd", "QuakeWorld", "quakeworld", Recording::Server,
              "server", FitsMvd, ReadMvd},
};

}  // namespace

std::span<const FormatRow> FormatRows() { return kRows; }

// QuakeWorld has two rows, and this gives the client's, ".qwd"; the server's is reached by going
// through FormatRows.
const FormatRow* FormatRowOf(DemoFormat format) {
  for (const FormatRow& row : kRows) {
    if (row.format == format) return &row;
  }
  return nullptr;
}

}  // namespace kelbo::demo

namespace kelbo {

const char* FormatName(DemoFormat format) {
  const demo::FormatRow* row = demo::FormatRowOf(format);
  return row != nullptr ? row->name : "unknown";
}

const char* FormatJsonKey(DemoFormat format) {
  const demo::FormatRow* row = demo::FormatRowOf(format);
  return row != nullptr ? row->jsonKey : "unknown";
}

const char* RecordingJsonKey(Recording recording) {
  // Client stops at the first row, Server at the last; rows with the same recording carry the same
  // key.
  for (const demo::FormatRow& row : demo::FormatRows()) {
    if (row.recording == recording) return row.recordingKey;
  }
  return "unknown";
}

}  // namespace kelbo
