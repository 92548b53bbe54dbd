#include "OptionValues.h"

#include <algorithm>
#include <utility>

namespace kelbo::cli {
namespace {

// Takes plain digits only: an empty text, a sign or a blank gives none, while leading zeros pass,
// so "07" reads as 7.
std::optional<int> Number(const Text& text, int lowest, int highest) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

// Control characters as \xHH, so a warning shows what the line held without acting on it.
Text Escaped(const Text& value) {
  Text out;
  for (char c : value) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      static const char* const kHex = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

Text Quoted(const Text& value) { return "\"" + Escaped(value) + "\""; }

bool StartsWith(const Text& text, const Text& start) { return text.rfind(start, 0) == 0; }

std::size_t CommonStart(const Text& a, const Text& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// A kind token put right: its known letters once each in their order, then its close.
Text KindsMended(const SwitchWords& words, const Text& letters) {
  Text kept;
  for (const SwitchWords& kind : KindsOf(words.control)) {
    if (letters.find(kind.letter) != Text::npos) kept += kind.letter;
  }
  if (kept.empty()) kept = KindLetters(words.control);
  Text out = Typed(words) + kept;
  if (words.close != 0) out += words.close;
  return out;
}

// What a piece of the configuration path that starts like one of our tokens was most likely
// meant to be: the piece itself when it is a token as written, but out of its place.
Text Meant(const Text& piece) {
  const SwitchWords* best = nullptr;
  std::size_t bestLength = 0;
  for (const SwitchWords& words : kSwitchTable) {
    if (words.shape == TokenShape::Kind) continue;
    const Text token = Typed(words);
    if (words.shape == TokenShape::Flag && piece == token) return piece;
    // A token with a value or letters after it takes the whole piece when it starts it; a
    // plain token only as far as they agree, so "/te" is /temp and "/t100" is /t.
    const bool takesRest = words.shape != TokenShape::Flag && StartsWith(piece, token);
    const std::size_t length = takesRest ? token.size() : CommonStart(piece, token);
    if (length > bestLength || (length == bestLength && takesRest)) {
      best = &words;
      bestLength = length;
    }
  }
  if (best == nullptr || bestLength < 2) return {};
  const Text token = Typed(*best);
  const Text rest = StartsWith(piece, token) ? piece.substr(token.size()) : Text();
  switch (best->shape) {
    case TokenShape::Kinds: {
      const bool closed = best->close != 0 && !rest.empty() && rest.back() == best->close;
      return KindsMended(*best, closed ? rest.substr(0, rest.size() - 1) : rest);
    }
    case TokenShape::Value: {
      const std::size_t most = MostValueChars(*best);
      return rest.size() <= most ? piece : token + rest.substr(0, most);
    }
    case TokenShape::Path:
      return piece;
    default:
      return token;
  }
}

// Pieces of the configuration path that read as mistyped tokens: a blank, a slash and the
// first letter of one of ours. A hand-typed line with a token written wrong after /c: makes
// the grammar take it and all after it for part of the path, so the run would quietly use the
// defaults; it goes on so, but says what it took for a path.
std::vector<Text> MistypedTokens(const Text& configFile) {
  std::vector<Text> warnings;
  for (std::size_t at = configFile.find(" /"); at != Text::npos;
       at = configFile.find(" /", at + 1)) {
    const std::size_t end = std::min(configFile.find(' ', at + 1), configFile.size());
    const Text piece = configFile.substr(at + 1, end - at - 1);
    // A piece with a separator after its slash is a folder's name; no token holds one.
    if (piece.find_first_of("/\\", 1) != Text::npos) continue;
    const Text meant = Meant(piece);
    if (meant.empty()) continue;
    if (meant == piece) {
      // Right as written, so it is out of its place, or a later piece is not an option.
      warnings.push_back("`" + Escaped(piece) +
                         "` was read as part of the configuration path: it is out of its order, "
                         "or something after it is not an option (see --help)");
    } else {
      warnings.push_back("`" + Escaped(piece) + "` is not an option; did you mean `" +
                         Escaped(meant) + "`?");
    }
  }
  return warnings;
}

}  // namespace

OptionValues ReadOptionValues(const AnalyzerRequest& request) {
  OptionValues v;
  if (request.topPlayersGiven) {
    v.topPlayers = Number(request.topPlayers, 1, 99);
    if (!v.topPlayers) {
      v.warnings.push_back("the /t value " + Quoted(request.topPlayers) +
                           " is not a number of players from 1 to 99; every player is shown");
    }
  }
  if (request.chartTypeGiven) {
    const std::optional<int> type = Number(request.chartType, 0, 3);
    if (type) {
      v.chartType = *type;
    } else {
      v.warnings.push_back("the /b value " + Quoted(request.chartType) +
                           " is not a chart type from 0 to 3; chart type 0 is used");
    }
  }
  for (Text& w : MistypedTokens(request.configFile)) v.warnings.push_back(std::move(w));
  return v;
}

}  // namespace kelbo::cli
