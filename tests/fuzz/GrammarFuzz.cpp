// Any text as the analyzer's command line: it is read or refused with a reason, and what is read
// is the line itself, cut in its places: program, blank, demo, then the tokens. The disk's
// answers come from the paths' lengths, so they differ from path to path.
#include "analyzer/cli/CommandGrammar.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "command grammar broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kelbo::Text line(data, data + size);
  const auto isFile = [](const kelbo::Text& p) { return p.size() % 7 == 0; };
  const auto isFolder = [](const kelbo::Text& p) { return p.size() % 3 == 0; };
  kelbo::cli::AnalyzerRequest r;
  try {
    r = kelbo::cli::ParseAnalyzerCommandLine(line, isFile, isFolder);
  } catch (const kelbo::cli::CommandLineError& e) {
    Check(*e.what() != '\0', "refused without a reason");
    return 0;
  }
  const kelbo::Text head = r.program + " " + r.demo + " /";
  Check(!r.demo.empty(), "read without a demo");
  Check(line.compare(0, head.size(), head) == 0, "program and demo are not the line's start");
  Check(line.find(" /c:" + r.configFile) != kelbo::Text::npos, "configuration not in the line");
  Check(r.chartType.size() <= 1 && r.topPlayers.size() <= 2,
        "a value longer than its token allows");
  return 0;
}
