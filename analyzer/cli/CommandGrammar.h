#pragma once

#include "common/Switches.h"
#include "common/Text.h"

#include <functional>
#include <stdexcept>

namespace kelbo::cli {

// What one run of the analyzer was asked to do, as read from its command line.
struct AnalyzerRequest {
  Text program;
  Text demo;
  bool openAll = false;           // /a
  bool openGraphs = false;        // /ag
  bool openHtml = false;          // /ah
  bool openLogs = false;          // /al
  bool html = false;              // /h
  bool noKillcharts = false;      // /nk
  bool noClanInfo = false;        // /nc
  bool singleDemo = false;        // /s
  bool weaponKillcharts = false;  // /w
  bool keepNullplayers = false;   // /d
  bool tempFolder = false;        // /temp
  bool alignLeft = false;         // /nz
  bool chartTypeGiven = false;    // /bX
  Text chartType;                 // X: at most one character, may be empty
  Text configFile;                // /c:PATH, always present, may be empty
  bool topPlayersGiven = false;   // /tXX
  Text topPlayers;                // XX: at most two characters, may be empty
  Text logKinds;                  // letters of "ich" in that order; empty: no log
  Text graphKinds;                // letters of "kt" in that order; empty: no graph

  bool operator==(const AnalyzerRequest&) const = default;
};

// The member of the request that a Flag switch of the table sets; nothing for the others.
bool AnalyzerRequest::*FlagMember(Switch s);

// Raised for a command line the grammar cannot read; the message says what is wrong.
class CommandLineError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Tells whether a path names an existing regular file (or, for the second kind, a folder).
using FileProbe = std::function<bool(const Text& path)>;
using FolderProbe = std::function<bool(const Text& path)>;

// Reads the analyzer's command line: its own path, one blank, the demo path, then the option
// tokens in their fixed order, nothing quoted. Paths may hold blanks and " /" sequences, so the
// tail is matched strictly by the known token shapes, and where more than one split remains the
// one whose files exist (then the one whose names look right) wins. A path is only asked after
// while every folder on its way exists, so the time taken stays near the line's length however
// many splits it allows.
AnalyzerRequest ParseAnalyzerCommandLine(const Text& line, const FileProbe& isFile,
                                         const FolderProbe& isFolder);

}  // namespace kelbo::cli
