#include "DemoInfo.h"
#include "FormatReaders.h"

#include <array>

namespace kelbo::demo {
namespace {

constexpr std::array kRows = {
    FormatRow{DemoFormat::Quake1, ".dem", "Quake 1", "quake1", FitsQuake1, ReadQuake1},
    FormatRow{DemoFormat::QuakeWorld, ".qwd", "QuakeWorld", "quakeworld", FitsQuakeWorld,
              ReadQuakeWorld},
    FormatRow{DemoFormat::Quake2, ".dm2", "Quake 2", "quake2", FitsQuake2, ReadQuake2},
};

}  // namespace

std::span<const FormatRow> FormatRows() { return kRows; }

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

}  // namespace kelbo
