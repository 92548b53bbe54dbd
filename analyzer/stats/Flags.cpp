#include "Flags.h"

#include <string_view>

namespace kelbo::stats {
namespace {

struct Words {
  std::string_view words;
  FlagLine::Event event;
};

constexpr Words kWords[] = {
    {" got the ", FlagLine::Event::PickUp},
    {" lost the ", FlagLine::Event::Loss},
    {" captured the ", FlagLine::Event::Capture},
    {" returned the ", FlagLine::Event::Return},
};

constexpr std::string_view kFlags[] = {"RED", "BLUE"};
constexpr std::string_view kTail = " flag!";

bool MaskedIs(std::string_view raw, std::string_view words) {
  if (raw.size() != words.size()) return false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if ((static_cast<unsigned char>(raw[i]) & 0x7F) != static_cast<unsigned char>(words[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<FlagLine> ReadFlagLine(const Text& line, const std::vector<Text>& names) {
  const std::string_view text = line;
  std::optional<FlagLine> best;
  for (const Text& name : names) {
    // The longest name that fits: one that begins another still reads whole.
    if (name.empty() || !text.starts_with(name) || (best && best->player.size() >= name.size())) {
      continue;
    }
    const std::string_view rest = text.substr(name.size());
    for (const Words& w : kWords) {
      for (std::string_view flag : kFlags) {
        if (rest.size() == w.words.size() + flag.size() + kTail.size() &&
            MaskedIs(rest.substr(0, w.words.size()), w.words) &&
            MaskedIs(rest.substr(w.words.size(), flag.size()), flag) &&
            MaskedIs(rest.substr(w.words.size() + flag.size()), kTail)) {
          best = FlagLine{w.event, name, Text(flag)};
        }
      }
    }
  }
  return best;
}

}  // namespace kelbo::stats
