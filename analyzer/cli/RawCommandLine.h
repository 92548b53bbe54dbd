#pragma once

#include "common/Text.h"

namespace kelbo::cli {

// The command line as the starter composed it: GetCommandLineA on Windows. On POSIX the line
// the front end leaves in KELBO_COMMAND_LINE when it is the one these arguments were split
// from; otherwise (started by hand) the arguments joined with single blanks, which gives a
// composed line back as long as its paths hold no runs of blanks, tabs or quotes.
Text RawCommandLine(int argc, char** argv);

}  // namespace kelbo::cli
