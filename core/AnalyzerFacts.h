#pragma once

// What the front end fixes about the outside analyzer program.
namespace kelbo {

// The program file the configuration window offers and the user chooses.
inline constexpr const char* kAnalyzerFileName = "kelbo1.exe";
// The analyzer's configuration file, expected in the program file's folder.
inline constexpr const char* kAnalyzerConfigFileName = "kelbo1.cfg";

}  // namespace kelbo
