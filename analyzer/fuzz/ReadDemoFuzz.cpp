// Any bytes under any of the three extensions: the readers either read them or refuse them.
#include "analyzer/cli/CommandGrammar.h"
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
  try {
    kelbo::ParseAnalyzerCommandLine(kelbo::Text(data, data + size),
                                    [](const kelbo::Text& p) { return p.size() % 7 == 0; });
  } catch (const kelbo::CommandLineError&) {
  }
  return 0;
}
