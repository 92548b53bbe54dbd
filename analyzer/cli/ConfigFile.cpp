/*
 * Turns the text of a configuration file into settings, starting from the defaults held in
 * AnalyzerConfig. LoadConfig decides whether there is a file to read and takes in a bounded amount
 * of it. ParseConfig then goes through the lines, and ReadKillText cuts up the one value with a
 * structure of its own. Malformed lines stop the run with a ConfigError naming path and line,
 * while unknown settings only leave a note.
 */
#include "ConfigFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>

namespace kelbo::cli {
namespace {

// The carriage return counts as a blank, so files with CRLF line ends parse like those with plain
// newlines.
Text Trimmed(const Text& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  // Text of blanks only ends here; substr would throw if given npos as its start.
  if (first == Text::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

constexpr std::string_view kVictim = "{victim}";
constexpr std::string_view kKiller = "{killer}";
constexpr std::string_view kWeaponMark = " : ";

// `kill text = {victim} was shredded by {killer} : chainsaw`, read in one pass over the value.
AnalyzerConfig::KillText ReadKillText(const Text& value, const Text& where) {
  // Only builds the error; each caller throws it.
  const auto bad = [&where](const Text& why) {
    return ConfigError(where + ": " + why + " (kill text = WORDS {victim} WORDS {killer} WORDS" +
                       " : WEAPON, the names in either order and the weapon optional)");
  };
  std::size_t victim = Text::npos, killer = Text::npos;
  for (std::size_t at = value.find('{'); at != Text::npos; at = value.find('{', at + 1)) {
    const std::string_view rest = std::string_view(value).substr(at);
    // Points at the position to fill in, so both names share the duplicate check below.
    std::size_t* found = rest.starts_with(kVictim)   ? &victim
                         : rest.starts_with(kKiller) ? &killer
                                                     : nullptr;
    if (found == nullptr) {
      // "{word}" is a name mistyped; any other brace is the text's own.
      std::size_t end = 1;
      while (end < rest.size() && std::isalpha(static_cast<unsigned char>(rest[end]))) ++end;
      // "{weapon}" is refused here, and so is "{Victim}", as case counts. "{}" and "{1}" hold no
      // letters right after the brace and stay plain text, as does an unclosed "{abc".
      if (end > 1 && end < rest.size() && rest[end] == '}') {
        throw bad(Text(rest.substr(0, end + 1)) + " is neither {victim} nor {killer}");
      }
      continue;
    }
    if (*found != Text::npos) throw bad("{victim} and {killer} come once each");
    *found = at;
  }
  if (victim == Text::npos || killer == Text::npos) {
    throw bad("it needs both {victim} and {killer}");
  }
  AnalyzerConfig::KillText k;
  k.victimFirst = victim < killer;
  const std::size_t first = std::min(victim, killer), second = std::max(victim, killer);
  // Both marks are eight characters long, so these sums hold whichever name comes first.
  const std::size_t afterFirst = first + kVictim.size(), afterSecond = second + kKiller.size();
  k.head = value.substr(0, first);
  k.mid = value.substr(afterFirst, second - afterFirst);
  k.tail = value.substr(afterSecond);
  if (k.mid.empty()) throw bad("the two names need words between them");
  // The last " : " counts, so earlier ones stay in the text. With "{victim} was shredded by
  // {killer} : chainsaw" the names start at 0 and 25, the tail from 33 is " : chainsaw", the
  // weapon becomes "chainsaw" and the tail ends up empty.
  if (const std::size_t mark = k.tail.rfind(kWeaponMark); mark != Text::npos) {
    k.weapon = Trimmed(k.tail.substr(mark + kWeaponMark.size()));
    k.tail.resize(mark);
    if (k.weapon.empty()) throw bad("no weapon after \" : \"");
  } else if (std::string_view(k.tail).ends_with(" :")) {
    // The value arrives trimmed, so a mark with nothing after it has lost its last blank and rfind
    // misses it.
    throw bad("no weapon after \" : \"");
  }
  return k;
}

}  // namespace

// Of several title or json lines the last accepted one wins, while aliases and kill texts add up
// in file order.
AnalyzerConfig ParseConfig(const Text& contents, const Text& path) {
  AnalyzerConfig config;
  config.source = AnalyzerConfig::Source::Read;
  config.path = path;
  std::istringstream in(contents);
  Text line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines and remarks are skipped, so messages give the line's true place
    // in the file.
    ++number;
    const Text content = Trimmed(line);
    if (content.empty() || content[0] == '#' || content[0] == ';') continue;
    // Only the first '=' splits, which leaves the "=>" of an alias within its value.
    const std::size_t equals = content.find('=');
    if (equals == Text::npos) {
      throw ConfigError(path + ", line " + std::to_string(number) + ": expected name = value");
    }
    const Text name = Trimmed(content.substr(0, equals));
    const Text value = Trimmed(content.substr(equals + 1));
    if (name.empty()) {
      throw ConfigError(path + ", line " + std::to_string(number) + ": the name is missing");
    }
    const Text where = path + ", line " + std::to_string(number);
    if (name == "title") {
      // An empty title would leave the pages without a heading: the default stays.
      if (!value.empty()) config.title = value;
    } else if (name == "theme") {
      if (value == "auto" || value == "light" || value == "dark") {
        config.theme = value;
      } else {
        config.notes.push_back("line " + std::to_string(number) + ": theme \"" + value +
                               "\" is not auto, light or dark; auto used");
      }
    } else if (name == "json") {
      if (value == "yes") {
        config.json = true;
      } else if (value == "no") {
        config.json = false;
      } else {
        throw ConfigError(where + ": json takes yes or no, not \"" + value + "\"");
      }
    } else if (name == "alias") {
      const std::size_t arrow = value.find("=>");
      const Text from = arrow == Text::npos ? Text() : Trimmed(value.substr(0, arrow));
      const Text to = arrow == Text::npos ? Text() : Trimmed(value.substr(arrow + 2));
      if (from.empty() || to.empty()) {
        throw ConfigError(where + ": expected alias = OLD NAME => NAME");
      }
      config.aliases.push_back({from, to});
    } else if (name == "kill text") {
      config.killTexts.push_back(ReadKillText(value, where));
    } else {
      config.notes.push_back("line " + std::to_string(number) + ": unknown setting \"" + name +
                             "\" ignored");
    }
  }
  return config;
}

AnalyzerConfig LoadConfig(const Text& path, const FileProbe& exists, const FileProbe& isFile) {
  AnalyzerConfig defaults;
  defaults.path = path;
  if (path.empty()) return defaults;
  if (!exists(path)) {
    defaults.source = AnalyzerConfig::Source::Missing;
    return defaults;
  }
  // Checked before opening, since a folder or pipe may open yet not read like a file.
  if (!isFile(path)) throw ConfigError(path + ": not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError(path + ": cannot be opened");
  // One byte past the bound is enough to tell a file too large, however large it is.
  Text contents(kMaxConfigBytes + 1, '\0');
  // A file shorter than the buffer sets eofbit and failbit, which is the usual outcome, so only
  // bad() counts as a read error.
  in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (in.bad()) throw ConfigError(path + ": cannot be read");
  // Cuts off the unused zero bytes, so the size below is what was really read: 1048576 bytes pass,
  // 1048577 do not.
  contents.resize(static_cast<std::size_t>(in.gcount()));
  if (contents.size() > kMaxConfigBytes) {
    throw ConfigError(path + ": larger than " + std::to_string(kMaxConfigBytes) +
                      " bytes, too large for a configuration file");
  }
  return ParseConfig(contents, path);
}

}  // namespace kelbo::cli
