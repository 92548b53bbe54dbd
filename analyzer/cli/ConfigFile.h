#pragma once

#include "analyzer/cli/CommandGrammar.h"
#include "common/Text.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace kelbo::cli {

// The analyzer's configuration file. Nothing creates it, so a missing file is the normal case
// and means the defaults. The format is lines of `name = value`; blank lines and lines whose
// first non-blank character is '#' or ';' are ignored; names are case-sensitive and blanks
// around names and values are dropped. Known names:
//   title = TEXT             the heading of the result page and the HTML log
//   json = yes|no            whether NAME.json is written too
//   alias = OLD NAME => NAME a player seen as OLD NAME counts as NAME (several lines allowed)
//   theme = auto|light|dark  the pages' colours: the reader's system setting, or fixed
//   kill text = WORDS        a mod's own kill text: {victim} and {killer} once each, words
//                            between them, optionally " : WEAPON" last (several lines allowed)
// Unknown names are kept as notes in the report and otherwise ignored, so a file written for a
// later version still works.
struct AnalyzerConfig {
  enum class Source { NotNamed, Missing, Read };
  Source source = Source::NotNamed;
  Text path;
  Text title = "Kelbo demo analysis";
  Text theme = "auto";
  bool json = false;
  struct Alias {
    Text from, to;
    bool operator==(const Alias&) const = default;
  };
  std::vector<Alias> aliases;
  // A kill text cut at its two names: head, first name, mid, second name, tail.
  struct KillText {
    Text head, mid, tail;
    bool victimFirst = true;
    Text weapon;  // empty: none given
    bool operator==(const KillText&) const = default;
  };
  std::vector<KillText> killTexts;
  std::vector<Text> notes;  // what was ignored, one note per line
};

// Raised for a configuration file that exists but cannot be read or holds a malformed line.
class ConfigError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

AnalyzerConfig ParseConfig(const Text& contents, const Text& path);

// A configuration file is a few lines: a larger one is refused (ConfigError) without being
// read past the bound, so no file can make the analyzer hold more than this of it.
inline constexpr std::size_t kMaxConfigBytes = 1024 * 1024;

// Reads the file at `path` if it exists; defaults otherwise, and for an empty path. The probes
// tell whether a path exists at all and whether it is a regular file.
AnalyzerConfig LoadConfig(const Text& path, const FileProbe& exists, const FileProbe& isFile);

}  // namespace kelbo::cli
