#include "CommandGrammar.h"

#include "common/AnalyzerFacts.h"
#include "common/Switches.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <optional>
#include <string_view>
#include <vector>

namespace kelbo::cli {
namespace {

using View = std::string_view;

constexpr std::size_t kNone = View::npos;

#ifdef _WIN32
constexpr View kSeparators = "\\/";
// A name holds at most 255 UTF-16 units and a path 32,767, each at most three bytes in the
// ANSI code page: no file has a longer one, so none is asked after.
constexpr std::size_t kMaxNameBytes = 3 * 255;
constexpr std::size_t kMaxPathBytes = 3 * 32767;
#else
constexpr View kSeparators = "/";
// The system refuses a path of PATH_MAX bytes or more (its end included) before any file
// system sees it; how long one name may be is the file system's own business.
#ifdef PATH_MAX
constexpr std::size_t kMaxPathBytes = PATH_MAX - 1;
#else
constexpr std::size_t kMaxPathBytes = 4095;
#endif
constexpr std::size_t kMaxNameBytes = kMaxPathBytes;
#endif

bool EndsWithNoCase(View text, View tail) {
  if (text.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

bool HasDemoExtension(View path) {
  return EndsWithNoCase(path, ".dem") || EndsWithNoCase(path, ".qwd") ||
         EndsWithNoCase(path, ".dm2");
}

constexpr View TokenOf(Switch s) { return WordsOf(s).token; }

// The letters of a kind token: a non-empty selection of the kinds' letters, in their order,
// each once.
bool IsOrderedSelection(View letters, Switch group) {
  if (letters.empty()) return false;
  const std::span<const SwitchWords> kinds = KindsOf(group);
  auto next = kinds.begin();
  for (char c : letters) {
    next = std::find_if(next, kinds.end(), [c](const SwitchWords& k) { return k.letter == c; });
    if (next == kinds.end()) return false;
    ++next;
  }
  return true;
}

// " /l" and " /g" at the very end; they hold no blank, so each runs to the next blank.
bool ParseKindTokens(View rest, AnalyzerRequest& r) {
  constexpr View kLogs = TokenOf(Switch::CheckBox10);
  constexpr View kGraphs = TokenOf(Switch::CheckBox15);
  constexpr char kGraphsEnd = WordsOf(Switch::CheckBox15).close;
  r.logKinds.clear();
  r.graphKinds.clear();
  if (rest.starts_with(kLogs)) {
    const std::size_t end = std::min(rest.find(' ', 1), rest.size());
    const View letters = rest.substr(kLogs.size(), end - kLogs.size());
    if (!IsOrderedSelection(letters, Switch::CheckBox10)) return false;
    r.logKinds = Text(letters);
    rest.remove_prefix(end);
  }
  if (rest.starts_with(kGraphs)) {
    if (!rest.ends_with(kGraphsEnd)) return false;
    const View letters = rest.substr(kGraphs.size(), rest.size() - kGraphs.size() - 1);
    if (!IsOrderedSelection(letters, Switch::CheckBox15)) return false;
    r.graphKinds = Text(letters);
    rest = {};
  }
  return rest.empty();
}

// What follows the configuration path: [" /t" up to two characters] [" /l..."] [" /g...+"].
bool ParseAfterConfig(View rest, AnalyzerRequest& r) {
  constexpr View kTop = TokenOf(Switch::CheckBox11);
  r.topPlayersGiven = false;
  r.topPlayers.clear();
  if (ParseKindTokens(rest, r)) return true;
  if (!rest.starts_with(kTop)) return false;
  constexpr std::size_t kMost = MostValueChars(WordsOf(Switch::CheckBox11));
  for (std::size_t n = 0; n <= kMost && kTop.size() + n <= rest.size(); ++n) {
    if (ParseKindTokens(rest.substr(kTop.size() + n), r)) {
      r.topPlayersGiven = true;
      r.topPlayers = Text(rest.substr(kTop.size(), n));
      return true;
    }
  }
  return false;
}

// The tokens of a tail up to and including " /c:": how many characters they take, or nothing
// when the tail does not start that way.
std::optional<std::size_t> ParseUpToConfig(View tail, AnalyzerRequest& r) {
  constexpr View kChart = TokenOf(Switch::CheckBox3);
  constexpr View kConfig = TokenOf(Switch::CheckBox4);
  const std::size_t whole = tail.size();
  for (const SwitchWords& words : kSwitchTable) {
    if (words.shape != TokenShape::Flag) continue;
    const View flag = words.token;
    bool AnalyzerRequest::*const member = FlagMember(words.control);
    // Every flag is followed by another token, because " /c:" always comes.
    if (tail.starts_with(flag) && tail.size() > flag.size() && tail[flag.size()] == ' ') {
      r.*member = true;
      tail.remove_prefix(flag.size());
    } else {
      r.*member = false;
    }
  }
  r.chartTypeGiven = false;
  r.chartType.clear();
  if (tail.starts_with(kChart)) {
    constexpr std::size_t kMost = MostValueChars(WordsOf(Switch::CheckBox3));
    std::size_t n = 0;
    while (n <= kMost && !(kChart.size() + n <= tail.size() &&
                           tail.substr(kChart.size() + n).starts_with(kConfig))) {
      ++n;
    }
    if (n > kMost) return std::nullopt;
    r.chartTypeGiven = true;
    r.chartType = Text(tail.substr(kChart.size(), n));
    tail.remove_prefix(kChart.size() + n);
  }
  if (!tail.starts_with(kConfig)) return std::nullopt;
  return whole - tail.size() + kConfig.size();
}

// A way to split the line, ranked by its merits (compared in order, the first difference
// decides) and, among equals, by how early it is: the tokens start as soon as they can, then
// the program is the shortest.
struct Choice {
  std::array<bool, 5> merits{};
  std::size_t tailAt = kNone;
  std::size_t gap = kNone;  // kNone: no demo, the program runs up to the tail

  bool IsEarlierThan(const Choice& other) const {
    if (tailAt != other.tailAt) return tailAt < other.tailAt;
    if (gap == other.gap) return false;
    return gap == kNone || (other.gap != kNone && gap < other.gap);
  }
  bool Beats(const Choice& other) const {
    if (other.tailAt == kNone) return true;
    if (merits != other.merits) return other.merits < merits;
    return IsEarlierThan(other);
  }
};

class Splitter final {
 public:
  Splitter(View line, const FileProbe& isFile, const FolderProbe& isFolder)
      : line_(line), isFile_(isFile), isFolder_(isFolder), lastDots_(line.rfind("..")) {
    for (std::size_t at = line_.find(' '); at != kNone; at = line_.find(' ', at + 1)) {
      blanks_.push_back(at);
    }
    for (std::size_t at = line_.find_first_of(kSeparators); at != kNone;
         at = line_.find_first_of(kSeparators, at + 1)) {
      separators_.push_back(at);
    }
    FindTails();
  }

  // The best split, or nothing when no tail reads as tokens.
  std::optional<Choice> Best() {
    if (tails_.empty()) return std::nullopt;
    RateBlanksAsProgramEnds();
    const std::size_t lastTail = tails_.back();
    Choice best;
    const auto offer = [&best](const Choice& c) {
      if (c.Beats(best)) best = c;
    };
    // Splits whose demo is not a file: their merits hang on the program and on how far the
    // demo reaches, so the best program before each tail stands for all of them.
    for (const std::size_t tailAt : tails_) {
      const auto& head = programMerits_[BlankIndex(tailAt)];
      offer({{false, false, head[0], head[1], head[2]}, tailAt, kNone});
      const bool extension = HasDemoExtension(line_.substr(0, tailAt));
      // Gaps that leave the demo at least as long as an extension come before the rest.
      const std::size_t longEnough =
          tailAt >= 5
              ? std::upper_bound(blanks_.begin(), blanks_.end(), tailAt - 5) - blanks_.begin()
              : 0;
      if (longEnough > 0) {
        const std::size_t i = bestProgramUpTo_[longEnough - 1];
        offer(GapChoice(false, extension, i, tailAt));
      }
      for (std::size_t i = longEnough; blanks_[i] < tailAt; ++i) {
        offer(GapChoice(false, false, i, tailAt));
      }
    }
    // Splits whose demo is a file: only asked after while the folders on its way exist.
    for (std::size_t i = 0; i < blanks_.size() && blanks_[i] < lastTail; ++i) {
      const std::size_t start = blanks_[i] + 1;
      const std::size_t reach = Reach(start, lastTail);
      for (auto t = std::upper_bound(tails_.begin(), tails_.end(), start);
           t != tails_.end() && *t < reach; ++t) {
        const View demo = line_.substr(start, *t - start);
        if (isFile_(Text(demo))) offer(GapChoice(true, HasDemoExtension(demo), i, *t));
      }
    }
    return best;
  }

 private:
  void FindTails() {
    // Where the text after the configuration path may begin: a token shape, or the very end.
    std::vector<bool> restReads(line_.size() + 1, false);
    restReads[line_.size()] = true;
    AnalyzerRequest scratch;
    for (const std::size_t at : blanks_) {
      restReads[at] = ParseAfterConfig(line_.substr(at), scratch);
    }
    // The configuration path is free text, so it takes the shortest length after which the
    // rest still reads as tokens: a path that itself ends like a token is the one case this
    // misreads.
    configEnd_.assign(line_.size() + 1, line_.size());
    for (std::size_t at = line_.size(); at-- > 0;) {
      configEnd_[at] = restReads[at] ? at : configEnd_[at + 1];
    }
    for (const std::size_t at : blanks_) {
      if (at + 1 < line_.size() && line_[at + 1] == '/' &&
          ParseUpToConfig(line_.substr(at), scratch))
        tails_.push_back(at);
    }
  }

  std::size_t BlankIndex(std::size_t at) const {
    return static_cast<std::size_t>(std::lower_bound(blanks_.begin(), blanks_.end(), at) -
                                    blanks_.begin());
  }

  // The program ending at each blank, and the best of them up to each blank.
  void RateBlanksAsProgramEnds() {
    const std::size_t lastTail = tails_.back();
    const std::size_t reach = Reach(0, lastTail);
    programMerits_.resize(blanks_.size());
    bestProgramUpTo_.resize(blanks_.size());
    for (std::size_t i = 0; i < blanks_.size() && blanks_[i] <= lastTail; ++i) {
      const View program = line_.substr(0, blanks_[i]);
      programMerits_[i] = {blanks_[i] < reach && isFile_(Text(program)),
                           EndsWithNoCase(program, kAnalyzerFileName),
                           EndsWithNoCase(program, ".exe")};
      bestProgramUpTo_[i] = i > 0 && !(programMerits_[bestProgramUpTo_[i - 1]] < programMerits_[i])
                                ? bestProgramUpTo_[i - 1]
                                : i;
    }
  }

  Choice GapChoice(bool demoIsFile, bool extension, std::size_t blank, std::size_t tailAt) const {
    const auto& program = programMerits_[blank];
    return {{demoIsFile, extension, program[0], program[1], program[2]}, tailAt, blanks_[blank]};
  }

  // How far a path starting at `start` can reach and still name a file: up to the first
  // separator whose folder does not exist, and no further than the longest path and name the
  // system takes, looked at no further than `limit`. The separators are found from a list made
  // once, so each start costs only the folders it passes.
  std::size_t Reach(std::size_t start, std::size_t limit) const {
    const std::size_t longest = start + kMaxPathBytes + 1;  // a path ends before it
    limit = std::min(limit, longest);
    bool asking = true;
#ifdef _WIN32
    // A network path's server and share are no folders to ask after.
    int unasked = 0;
    const View from = line_.substr(start);
    if (from.starts_with("\\\\") || from.starts_with("//")) unasked = 3;
#endif
    std::size_t nameStart = start;
    for (auto it = std::lower_bound(separators_.begin(), separators_.end(), start);
         it != separators_.end() && *it < limit; ++it) {
      const std::size_t at = *it;
      if (at - nameStart > kMaxNameBytes) return nameStart + kMaxNameBytes + 1;
      nameStart = at + 1;
      if (at == start || !asking) continue;  // the root, or past where asking tells nothing
#ifdef _WIN32
      if (unasked > 0) {
        --unasked;
        continue;
      }
#endif
      if (!isFolder_(Text(line_.substr(start, at - start)))) {
#ifdef _WIN32
        // The system folds "..\" away before it looks, so "missing\..\x" may still name a
        // file: the names are still measured, the folders no longer asked after.
        if (lastDots_ != kNone && lastDots_ > at) {
          asking = false;
          continue;
        }
#endif
        return at;
      }
    }
    return std::min(longest, nameStart + kMaxNameBytes + 1);
  }

 public:
  AnalyzerRequest Request(const Choice& c) const {
    AnalyzerRequest r;
    const View tail = line_.substr(c.tailAt);
    const std::size_t configAt = c.tailAt + *ParseUpToConfig(tail, r);
    const std::size_t configEnd = configEnd_[configAt];
    r.configFile = Text(line_.substr(configAt, configEnd - configAt));
    ParseAfterConfig(line_.substr(configEnd), r);
    if (c.gap == kNone) {
      r.program = Text(line_.substr(0, c.tailAt));
    } else {
      r.program = Text(line_.substr(0, c.gap));
      r.demo = Text(line_.substr(c.gap + 1, c.tailAt - c.gap - 1));
    }
    return r;
  }

 private:
  View line_;
  const FileProbe& isFile_;
  const FolderProbe& isFolder_;
  std::vector<std::size_t> blanks_;
  std::vector<std::size_t> separators_;
  std::vector<std::size_t> tails_;      // where a tail that reads as tokens starts, in order
  std::vector<std::size_t> configEnd_;  // from a configuration path's start: where it ends
  std::vector<std::array<bool, 3>> programMerits_;  // per blank: exists, named ours, ".exe"
  std::vector<std::size_t> bestProgramUpTo_;        // per blank: the earliest best up to it
  std::size_t lastDots_;                            // where the last ".." starts
};

}  // namespace

bool AnalyzerRequest::*FlagMember(Switch s) {
  switch (s) {
    case Switch::CheckBox13:
      return &AnalyzerRequest::openAll;
    case Switch::CheckBox14:
      return &AnalyzerRequest::openGraphs;
    case Switch::CheckBox1:
      return &AnalyzerRequest::openHtml;
    case Switch::CheckBox2:
      return &AnalyzerRequest::openLogs;
    case Switch::CheckBox12:
      return &AnalyzerRequest::html;
    case Switch::CheckBox7:
      return &AnalyzerRequest::noKillcharts;
    case Switch::CheckBox6:
      return &AnalyzerRequest::noClanInfo;
    case Switch::CheckBox8:
      return &AnalyzerRequest::singleDemo;
    case Switch::CheckBox9:
      return &AnalyzerRequest::weaponKillcharts;
    case Switch::CheckBox5:
      return &AnalyzerRequest::keepNullplayers;
    case Switch::CheckBox21:
      return &AnalyzerRequest::tempFolder;
    case Switch::CheckBox22:
      return &AnalyzerRequest::alignLeft;
    default:
      return nullptr;
  }
}

AnalyzerRequest ParseAnalyzerCommandLine(const Text& line, const FileProbe& isFile,
                                         const FolderProbe& isFolder) {
  if (line.empty()) throw CommandLineError("the command line is empty");
  // Every way to split the line competes; an empty demo does too, so that the line composed
  // without a demo is not read as a demo named like a token.
  Splitter splitter(line, isFile, isFolder);
  const std::optional<Choice> best = splitter.Best();
  if (!best) {
    throw CommandLineError(
        "the command line does not read as: program, demo file, options in their order, "
        "ending with /c:CONFIG [/tXX] [/l...] [/g...+]");
  }
  if (best->gap == kNone || best->gap + 1 == best->tailAt) {
    throw CommandLineError("no demo file is named on the command line");
  }
  return splitter.Request(*best);
}

}  // namespace kelbo::cli
