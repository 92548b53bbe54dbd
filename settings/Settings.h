#pragma once

#include "common/Text.h"

#include <functional>
#include <stdexcept>

namespace kelbo {

// Where the two settings live, relative to HKEY_CURRENT_USER.
inline constexpr const char* kSettingsKey = "Software\\Kelbo Dravlon";
inline constexpr const char* kAnalyzerPathValue = "Kelbo Path";
inline constexpr const char* kAnalyzerConfigFileValue = "Kelbo Config File";

// A settings problem that the store itself detects (not a registry error).
class ESettingsError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Shows the configuration window modally and returns when it has closed. Returns false when
// the application has been told to end meanwhile.
using ShowConfigurationWindow = std::function<bool()>;

// Fills both texts from the store, each right after its own read. While the key does not
// exist, shows the configuration window and tries again. Returns false when the loop was
// abandoned because the application is ending; registry errors propagate.
bool LoadSettings(Text& AnalyzerPath, Text& AnalyzerConfigFile,
                  const ShowConfigurationWindow& showConfiguration);

// The configuration window's OK: open the key with creation, write "Kelbo Config File", then
// "Kelbo Path", both in one change of the store where it can take them so.
void StoreSettings(const Text& programPath, const Text& configFile);

// The program file's folder (up to and including its last separator: the backslash on Windows,
// the slash elsewhere) followed by kelbo1.cfg.
Text MakeConfigFileName(const Text& programFile);

}  // namespace kelbo
