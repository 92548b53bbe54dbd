#pragma once

// What the front end and our own analyzer agree on about the program itself; its command line's
// tokens are in Switches.h. Both sides take them from here, so neither can drift from the other.
namespace kelbo {

// The program file the configuration window offers and the user chooses.
inline constexpr const char* kAnalyzerFileName = "kelbo1.exe";
// The analyzer's configuration file, expected in the program file's folder.
inline constexpr const char* kAnalyzerConfigFileName = "kelbo1.cfg";

// On POSIX the analyzer also finds its whole command line in this environment variable: an
// argument vector cannot carry runs of blanks or quote characters, which a path may hold.
inline constexpr const char* kCommandLineVariable = "KELBO_COMMAND_LINE";

}  // namespace kelbo
