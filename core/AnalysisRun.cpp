#include "AnalysisRun.h"

#include "CommandLine.h"

namespace kelbo {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
bool IsFullPath(const Text& name) {
  return (!name.empty() && name[0] == '\\') ||
         (name.size() > 3 && name[1] == ':' && name[2] == '\\');
}
#else
constexpr char kSeparator = '/';
bool IsFullPath(const Text& name) { return !name.empty() && name[0] == '/'; }
#endif

}  // namespace

Text FirstSelectedFile(const DemoSelection& selection) {
  if (selection.names.empty()) return selection.folder;
  const Text& name = selection.names.front();
  if (IsFullPath(name) || selection.folder.empty()) return name;
  Text path = selection.folder;
  if (path.back() != kSeparator) path += kSeparator;
  return path + name;
}

void AnalysisRequest::SpeedButton3Click(const OpenDemoDialog& dialog) {
  std::optional<DemoSelection> chosen = dialog(options.OpenDialog1FileName());
  if (!chosen) return;
  Text file = FirstSelectedFile(*chosen);
  if (file.empty()) return;  // a confirmed dialog that named nothing holds nothing to run
  options.SetOpenDialog1FileName(std::move(file));
  options.SetSpeedButton1Enabled(true);
}

void AnalysisRequest::SpeedButton1Click(const RunPorts& ports) {
  if (options.OpenDialog1FileName().empty()) {
    ports.ShowSelectAFile();
    options.SetSpeedButton1Enabled(false);
    return;
  }
  // An error here leaves the options, the demo and Run as they were.
  if (!ports.LoadSettings(AnalyzerPath, AnalyzerConfigFile)) return;
  const Text commandLine = BuildCommandLine(options, AnalyzerPath, AnalyzerConfigFile);
  // Neither a failure to start nor the exit status changes what follows.
  (void)ports.StartAndWait(AnalyzerPath, commandLine);
  SpeedButton2Click();
}

}  // namespace kelbo
