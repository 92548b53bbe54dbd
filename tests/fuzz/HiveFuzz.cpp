// Any text either fails to parse with a line number inside the text, or parses to a hive that
// its written form reads back to exactly.
#include "platform/Hive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "hive round trip broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelbo::hive;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Hive hive;
  try {
    hive = ParseHive(text);
  } catch (const EHiveSyntax& e) {
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    Check(e.Line() >= 1 && e.Line() <= lines, "error line outside the text");
    return 0;
  }
  const kelbo::Text written = FormatHive(hive);
  Hive again;
  try {
    again = ParseHive(written);
  } catch (const EHiveSyntax&) {
    Check(false, "written form does not parse");
  }
  Check(again == hive, "written form reads back different");
  Check(FormatHive(again) == written, "writing is not stable");
  return 0;
}
