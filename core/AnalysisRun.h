#pragma once

#include "OptionSet.h"
#include "common/Text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelbo {

// What the demo dialog gives back on a confirmed choice: the folder and the selected names,
// in the dialog's order. A single selection may come as one full path with no folder.
struct DemoSelection {
  Text folder;
  std::vector<Text> names;
};

// The first selected entry as a full path: a name that is already a full path stands as it
// is, any other is joined to the folder with one separator.
Text FirstSelectedFile(const DemoSelection& selection);

// Shows the demo dialog with the held demo name as its initial name. Nothing on a cancel or a
// failed dialog.
using OpenDemoDialog = std::function<std::optional<DemoSelection>(const Text& initialName)>;

// The outside world of a run, wired by the main window to its message box, the settings
// store and the process launcher, and by tests to fakes.
struct RunPorts {
  // The "Select a File!" box; returns once the user has dismissed it.
  std::function<void()> ShowSelectAFile;
  // Fills both settings texts from the store. Returns false when the run is to be abandoned
  // quietly (the application is ending); an error it raises abandons the run as well.
  std::function<bool(Text& analyzerPath, Text& analyzerConfigFile)> LoadSettings;
  // Starts the program with the whole command line and waits for its end. The result is the
  // exit status, or nothing when no process was started.
  std::function<std::optional<std::int32_t>(const Text& program, const Text& commandLine)>
      StartAndWait;
};

// The main window's analysis request: the option set and the two loaded settings texts, with
// the Open and Run actions.
class AnalysisRequest final {
 public:
  OptionSet options;
  Text AnalyzerPath;
  Text AnalyzerConfigFile;

  // Open: a confirmed choice replaces the demo name and makes Run available.
  void SpeedButton3Click(const OpenDemoDialog& dialog);
  // Run: check the demo, load the settings, compose, start and wait, reset.
  void SpeedButton1Click(const RunPorts& ports);
  // Clear.
  void SpeedButton2Click() { options.SpeedButton2Click(); }
};

}  // namespace kelbo
