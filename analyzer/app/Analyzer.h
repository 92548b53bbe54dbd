#pragma once

#include "common/Text.h"

#include <iosfwd>

namespace kelbo::app {

// Exit statuses of kelbo1.exe.
enum ExitStatus : int {
  kExitSuccess = 0,
  kExitBadCommandLine = 2,
  kExitBadDemo = 3,      // missing, unreadable, not a demo, or a protocol we do not read
  kExitBadConfig = 4,    // the configuration file exists but cannot be used
  kExitWriteFailed = 5,  // a result file could not be written; none is left behind
  kExitOutOfMemory = 6,  // the run could not get the memory it needed; no result file is left
};

// What a run that runs out of memory says on the error stream.
inline constexpr const char* kOutOfMemoryMessage =
    "kelbo1.exe: out of memory: the run stopped, and no result file was written or replaced\n";
// ...and one that ran out once its files were in place (warnings or openings may be missing).
inline constexpr const char* kOutOfMemoryAfterWriting =
    "kelbo1.exe: out of memory once the result files were written: the run stopped there\n";

// One whole run on a raw command line: parse, read the demo (and the rest of its series) and
// the configuration, count, write the files asked for (all or none), open what was asked to be
// opened. Warnings and what went wrong go to `err`; nothing is written to `out`, since the
// front end shows no one the analyzer's standard output.
int RunAnalyzer(const Text& commandLine, std::ostream& out, std::ostream& err);

}  // namespace kelbo::app
