#pragma once

// One reader per format, internal to the demo stage: each reads its framing from the input
// and sends OnEnd, and each can tell whether a demo's first bytes fit its framing. The table
// of formats says which is which.

#include "DemoEvents.h"
#include "DemoInput.h"

#include <cstddef>
#include <span>

namespace kelbo::demo {

void ReadQuake1(DemoInput& in, EventSink& sink);
void ReadQuakeWorld(DemoInput& in, EventSink& sink);
void ReadQuake2(DemoInput& in, EventSink& sink);
void ReadMvd(DemoInput& in, EventSink& sink);

// Whether the first blocks of `bytes` frame as the format does. A block that runs past the
// bytes fits: more may follow, or the demo is cut off there.
bool FitsQuake1(const unsigned char* bytes, std::size_t size);
bool FitsQuakeWorld(const unsigned char* bytes, std::size_t size);
bool FitsQuake2(const unsigned char* bytes, std::size_t size);
bool FitsMvd(const unsigned char* bytes, std::size_t size);

// How many blocks the sniffing checks.
inline constexpr int kSniffBlocks = 4;

// Everything the analyzer knows of one kind of demo file.
struct FormatRow {
  DemoFormat format;
  const char* extension;  // lower case, with its dot
  const char* name;       // as the logs and the page say it
  const char* jsonKey;
  Recording recording;
  const char* recordingKey;  // the recording's JSON key
  bool (*fits)(const unsigned char* bytes, std::size_t size);
  void (*read)(DemoInput& in, EventSink& sink);
};

// The rows in the order to try them when the extension names none.
std::span<const FormatRow> FormatRows();
// The first row of the format; none for a value outside the table.
const FormatRow* FormatRowOf(DemoFormat format);

}  // namespace kelbo::demo
