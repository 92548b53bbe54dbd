#include "OptionValues.h"

namespace kelbo::cli {
namespace {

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

Text Quoted(const Text& value) {
  Text out = "\"";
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
  return out + "\"";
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
  return v;
}

}  // namespace kelbo::cli
