#include "CommandGrammar.h"

#include "core/AnalyzerFacts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

namespace kelbo {
namespace {

using View = std::string_view;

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

// The letters of a kind token: a non-empty selection of `allowed`, in its order, each once.
bool IsOrderedSelection(View letters, View allowed) {
  if (letters.empty()) return false;
  std::size_t next = 0;
  for (char c : letters) {
    const std::size_t at = allowed.find(c, next);
    if (at == View::npos) return false;
    next = at + 1;
  }
  return true;
}

// " /l" and " /g" at the very end; they hold no blank, so each runs to the next blank.
bool ParseKindTokens(View rest, AnalyzerRequest& r) {
  r.logKinds.clear();
  r.graphKinds.clear();
  if (rest.starts_with(" /l")) {
    const std::size_t end = std::min(rest.find(' ', 1), rest.size());
    const View letters = rest.substr(3, end - 3);
    if (!IsOrderedSelection(letters, "ich")) return false;
    r.logKinds = Text(letters);
    rest.remove_prefix(end);
  }
  if (rest.starts_with(" /g")) {
    if (!rest.ends_with('+')) return false;
    const View letters = rest.substr(3, rest.size() - 4);
    if (!IsOrderedSelection(letters, "kt")) return false;
    r.graphKinds = Text(letters);
    rest = {};
  }
  return rest.empty();
}

// What follows the configuration path: [" /t" up to two characters] [" /l..."] [" /g...+"].
bool ParseAfterConfig(View rest, AnalyzerRequest& r) {
  r.topPlayersGiven = false;
  r.topPlayers.clear();
  if (ParseKindTokens(rest, r)) return true;
  if (!rest.starts_with(" /t")) return false;
  for (std::size_t n = 0; n <= 2 && 3 + n <= rest.size(); ++n) {
    if (ParseKindTokens(rest.substr(3 + n), r)) {
      r.topPlayersGiven = true;
      r.topPlayers = Text(rest.substr(3, n));
      return true;
    }
  }
  return false;
}

struct Flag {
  View token;
  bool AnalyzerRequest::*member;
};
constexpr std::array<Flag, 12> kFlags{{
    {" /a", &AnalyzerRequest::openAll},
    {" /ag", &AnalyzerRequest::openGraphs},
    {" /ah", &AnalyzerRequest::openHtml},
    {" /al", &AnalyzerRequest::openLogs},
    {" /h", &AnalyzerRequest::html},
    {" /nk", &AnalyzerRequest::noKillcharts},
    {" /nc", &AnalyzerRequest::noClanInfo},
    {" /s", &AnalyzerRequest::singleDemo},
    {" /w", &AnalyzerRequest::weaponKillcharts},
    {" /d", &AnalyzerRequest::keepNullplayers},
    {" /temp", &AnalyzerRequest::tempFolder},
    {" /nz", &AnalyzerRequest::alignLeft},
}};

// The whole option tail, from the blank that opens its first token to the end of the line.
// The configuration path is free text, so it takes the shortest length after which the rest
// still reads as tokens: a path that itself ends like a token is the one case this misreads.
bool ParseTail(View tail, AnalyzerRequest& r) {
  for (const Flag& flag : kFlags) {
    // Every flag is followed by another token, because " /c:" always comes.
    if (tail.starts_with(flag.token) && tail.size() > flag.token.size() &&
        tail[flag.token.size()] == ' ') {
      r.*flag.member = true;
      tail.remove_prefix(flag.token.size());
    } else {
      r.*flag.member = false;
    }
  }
  r.chartTypeGiven = false;
  r.chartType.clear();
  if (tail.starts_with(" /b")) {
    if (tail.substr(3).starts_with(" /c:")) {
      r.chartTypeGiven = true;
      tail.remove_prefix(3);
    } else if (tail.substr(4).starts_with(" /c:")) {
      r.chartTypeGiven = true;
      r.chartType = Text(tail.substr(3, 1));
      tail.remove_prefix(4);
    } else {
      return false;
    }
  }
  if (!tail.starts_with(" /c:")) return false;
  tail.remove_prefix(4);
  for (std::size_t length = 0; length <= tail.size(); ++length) {
    if (ParseAfterConfig(tail.substr(length), r)) {
      r.configFile = Text(tail.substr(0, length));
      return true;
    }
  }
  return false;
}

struct Candidate {
  AnalyzerRequest request;
  std::array<bool, 5> merits{};  // compared in order, the first difference decides
};

}  // namespace

AnalyzerRequest ParseAnalyzerCommandLine(const Text& line, const FileProbe& isFile) {
  if (line.empty()) throw CommandLineError("the command line is empty");
  const View whole(line);

  // Every way to split the line, each with its merits; an empty demo competes too, so that
  // the line composed without a demo is not read as a demo named like a token.
  std::vector<Candidate> candidates;
  const auto consider = [&candidates, &isFile](const AnalyzerRequest& parsed, View program,
                                               View demo) {
    Candidate c{parsed, {}};
    c.request.program = Text(program);
    c.request.demo = Text(demo);
    c.merits = {!demo.empty() && isFile(c.request.demo), HasDemoExtension(demo),
                isFile(c.request.program), EndsWithNoCase(program, kAnalyzerFileName),
                EndsWithNoCase(program, ".exe")};
    candidates.push_back(std::move(c));
  };
  for (std::size_t tailAt = whole.find(" /"); tailAt != View::npos;
       tailAt = whole.find(" /", tailAt + 1)) {
    AnalyzerRequest parsed;
    if (!ParseTail(whole.substr(tailAt), parsed)) continue;
    const View head = whole.substr(0, tailAt);
    // With blanks folded on the way in, a missing demo leaves the program alone in front.
    consider(parsed, head, {});
    for (std::size_t gap = head.find(' '); gap != View::npos; gap = head.find(' ', gap + 1)) {
      consider(parsed, head.substr(0, gap), head.substr(gap + 1));
    }
  }
  if (candidates.empty()) {
    throw CommandLineError(
        "the command line does not read as: program, demo file, options in their order, "
        "ending with /c:CONFIG [/tXX] [/l...] [/g...+]");
  }
  // The earliest best candidate: the tokens start as soon as they can.
  const auto best =
      std::max_element(candidates.begin(), candidates.end(),
                       [](const Candidate& a, const Candidate& b) { return a.merits < b.merits; });
  if (best->request.demo.empty()) {
    throw CommandLineError("no demo file is named on the command line");
  }
  return best->request;
}

}  // namespace kelbo
