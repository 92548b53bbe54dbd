#include "settings/Settings.h"

#include "common/AnalyzerFacts.h"

#include "platform/Registry.h"

#include <climits>

namespace kelbo {

namespace {

// The longest program path the system will start: MAX_PATH less its terminating null on
// Windows, PATH_MAX less the same elsewhere.
#ifdef _WIN32
constexpr std::size_t kLongestAnalyzerPath = 259;
#else
constexpr std::size_t kLongestAnalyzerPath = PATH_MAX - 1;
#endif

Text RefusedPathMessage(std::size_t length) {
  return "The stored \"" + Text(kAnalyzerPathValue) + "\" is " + std::to_string(length) +
         " characters long, more than the " + std::to_string(kLongestAnalyzerPath) +
         " a program path may have. Choose the analyzer again with File > Config.";
}

}  // namespace

bool LoadSettings(Text& AnalyzerPath, Text& AnalyzerConfigFile,
                  const ShowConfigurationWindow& showConfiguration) {
  while (true) {
    {
      RegistryAccessor registry;
      if (registry.OpenKey(kSettingsKey, false)) {
        Text path = registry.ReadString(kAnalyzerPathValue);
        // A path no process start can take would fail without a word at every run.
        if (path.size() > kLongestAnalyzerPath) {
          throw ESettingsError(RefusedPathMessage(path.size()));
        }
        AnalyzerPath = std::move(path);
        AnalyzerConfigFile = registry.ReadString(kAnalyzerConfigFileValue);
        return true;
      }
    }
    // Storing into a key the user may not open fails every time, so asking again would never end.
    if (RegistryKeyExists(kSettingsKey)) {
      throw ESettingsError(
          "The settings key \"HKEY_CURRENT_USER\\" + Text(kSettingsKey) +
          "\" exists but cannot be opened for reading and writing; it is kept in " +
          RegistryLocation() + ".");
    }
    if (!showConfiguration()) return false;
  }
}

void StoreSettings(const Text& programPath, const Text& configFile) {
  RegistryAccessor registry;
  // Not examined: when the key is not open, the first write fails and says so.
  registry.OpenKey(kSettingsKey, true);
  // Together, so that a crash cannot leave one folder's configuration file beside another's
  // program, where the system allows it; the configuration file first all the same.
  registry.WriteStrings(
      {{kAnalyzerConfigFileValue, configFile}, {kAnalyzerPathValue, programPath}});
}

Text MakeConfigFileName(const Text& programFile) {
  // The folder ends at the system's own separator only: a forward slash is part of a name for
  // Windows' purpose here, and a backslash is an ordinary character of a POSIX file name.
#ifdef _WIN32
  constexpr char kSeparator = '\\';
#else
  constexpr char kSeparator = '/';
#endif
  const std::size_t last = programFile.rfind(kSeparator);
  const Text folder = last == Text::npos ? Text() : programFile.substr(0, last + 1);
  return folder + kAnalyzerConfigFileName;
}

}  // namespace kelbo
