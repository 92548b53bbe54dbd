// Any bytes under any of the three extensions: the readers either read them or refuse them,
// and never read outside the input or do anything undefined on the way. The first byte picks
// the extension.
#include "analyzer/demo/DemoReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* names[] = {"x.dem", "x.qwd", "x.dm2"};
  const std::vector<unsigned char> bytes(data + 1, data + size);
  try {
    kelbo::ReadDemo(bytes, names[data[0] % 3]);
  } catch (const kelbo::DemoError&) {
  } catch (const kelbo::UnsupportedProtocol&) {
  }
  return 0;
}
