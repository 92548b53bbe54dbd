#include "RawCommandLine.h"

#ifdef _WIN32

#include <windows.h>

namespace kelbo::cli {

Text RawCommandLine(int, char**) { return GetCommandLineA(); }

}  // namespace kelbo::cli

#else

#include "common/AnalyzerFacts.h"
#include "platform/StartAndWait.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kelbo::cli {

Text RawCommandLine(int argc, char** argv) {
  // The front end hands over the line as composed; it is taken only when it is the line these
  // very arguments were split from, so a variable left over from elsewhere cannot mislead.
  if (const char* raw = std::getenv(kCommandLineVariable)) {
    const std::vector<Text> split = SplitCommandLine(raw);
    if (split.size() == static_cast<std::size_t>(argc) &&
        std::equal(split.begin(), split.end(), argv))
      return raw;
  }
  Text line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace kelbo::cli

#endif
