#pragma once

// What the front end and our own analyzer agree on: the program's names and its command line's
// tokens. Both sides take them from here, so neither can drift from the other.
namespace kelbo {

// The program file the configuration window offers and the user chooses.
inline constexpr const char* kAnalyzerFileName = "kelbo1.exe";
// The analyzer's configuration file, expected in the program file's folder.
inline constexpr const char* kAnalyzerConfigFileName = "kelbo1.cfg";

// On POSIX the analyzer also finds its whole command line in this environment variable: an
// argument vector cannot carry runs of blanks or quote characters, which a path may hold.
inline constexpr const char* kCommandLineVariable = "KELBO_COMMAND_LINE";

// The plain option tokens, each a blank and a slash first, in the order they are composed.
namespace token {
inline constexpr const char* kOpenAll = " /a";
inline constexpr const char* kOpenGraphs = " /ag";
inline constexpr const char* kOpenHtml = " /ah";
inline constexpr const char* kOpenLogs = " /al";
inline constexpr const char* kHtml = " /h";
inline constexpr const char* kNoKillcharts = " /nk";
inline constexpr const char* kNoClanInfo = " /nc";
inline constexpr const char* kSingleDemo = " /s";
inline constexpr const char* kWeaponKillcharts = " /w";
inline constexpr const char* kKeepNullplayers = " /d";
inline constexpr const char* kTempFolder = " /temp";
inline constexpr const char* kAlignLeft = " /nz";
// Tokens that carry a value right after them.
inline constexpr const char* kChartType = " /b";
inline constexpr const char* kConfigFile = " /c:";
inline constexpr const char* kTopPlayers = " /t";
inline constexpr const char* kLogs = " /l";
inline constexpr const char* kGraphs = " /g";
// Closes the graph token.
inline constexpr char kGraphsEnd = '+';
}  // namespace token

// The letters of the log and graph tokens, in the one order they may stand in.
namespace kind {
inline constexpr char kKelboLog = 'i';
inline constexpr char kConsoleLog = 'c';
inline constexpr char kHtmlLog = 'h';
inline constexpr const char* kLogLetters = "ich";
inline constexpr char kWaysKills = 'k';
inline constexpr char kKillsTime = 't';
inline constexpr const char* kGraphLetters = "kt";
}  // namespace kind

}  // namespace kelbo
