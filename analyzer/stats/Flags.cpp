/*
 * Reads a line as a flag announcement by trying known names at its start and matching the whole
 * remainder against the tables of words, colours and ending; nothing is kept between calls.
 */
#include "Flags.h"

#include "Names.h"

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

}  // namespace

std::optional<FlagLine> ReadFlagLine(const Text& line, const KnownNames& names) {
  const std::string_view text = line;
  std::optional<FlagLine> read;
  // The longest name that fits: one that begins another still reads whole.
  names.AnyAt(text, 0, [&](const Text& name) {
    const std::string_view rest = text.substr(name.size());
    for (const Words& w : kWords) {
      for (std::string_view flag : kFlags) {
        // The sizes must add up exactly, 9 + 3 + 6 = 18 bytes after the name for a RED pick-up, so
        // the cuts below stay in range and trailing text fails.
        if (rest.size() == w.words.size() + flag.size() + kTail.size() &&
            ReadsAs(rest.substr(0, w.words.size()), w.words) &&
            ReadsAs(rest.substr(w.words.size(), flag.size()), flag) &&
            ReadsAs(rest.substr(w.words.size() + flag.size()), kTail)) {
          // The colour comes from the table, so the line's alternate font bytes stay out of it.
          read = FlagLine{w.event, name, Text(flag)};
          return true;
        }
      }
    }
    return false;
  });
  return read;
}

}  // namespace kelbo::stats
