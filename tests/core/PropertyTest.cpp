/*
 * Plays seeded random sessions against an option set and checks it after each step. A random
 * number picks the action: flip a switch, type into a field, press a button, choose a demo or
 * reset. Controls that are disabled are left alone, as a user could not work them. The option set
 * is then checked against its invariants, and the command line built from it is searched for
 * tokens that must appear once or must not appear together.
 */
#include "core/CommandLine.h"
#include "core/OptionSet.h"

#include "Invariants.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace kelbo {
namespace {

// Characters a user might type; no '/' or ':' so that a typed text can never look like a token.
constexpr char kTyped[] = "0123456789abcXYZ .\\\"'-_";

// A maximum of 0 is taken as no limit, and 12 is used instead. Both ends of the range count, so an
// empty text comes up too.
Text RandomText(std::mt19937& rng, std::size_t maxLength) {
  const std::size_t limit = maxLength == 0 ? 12 : maxLength;
  std::uniform_int_distribution<std::size_t> length(0, limit);
  // The array's size includes the closing null, so the last real character sits at size minus 2.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kTyped) - 2);
  Text text;
  for (std::size_t n = length(rng); n > 0; --n) text += kTyped[pick(rng)];
  return text;
}

// A match counts only when a blank or the line's end follows it, so " /a" is not found in " /ag".
bool HasToken(const Text& line, const Text& token) {
  for (std::size_t at = line.find(token); at != Text::npos; at = line.find(token, at + 1)) {
    const std::size_t end = at + token.size();
    if (end == line.size() || line[end] == ' ') return true;
  }
  return false;
}

std::size_t Count(const Text& line, const Text& piece) {
  std::size_t count = 0;
  for (std::size_t at = line.find(piece); at != Text::npos; at = line.find(piece, at + 1)) ++count;
  return count;
}

// Long random sessions of what a user can do in the window; after every step the option set is
// consistent and the command line well formed.
TEST(OptionSetProperty, RandomUserSessionsKeepEveryRule) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> action(0, 99);
    std::uniform_int_distribution<int> anySwitch(1, kSwitchCount);
    std::uniform_int_distribution<int> anyField(1, kFieldCount);
    OptionSet o;
    for (int step = 0; step < 400; ++step) {
      const int a = action(rng);
      if (a < 60) {
        const Switch s = SwitchAt(anySwitch(rng));
        if (o.Enabled(s)) o.SetChecked(s, !o.Checked(s));
      } else if (a < 80) {
        const Field f = FieldAt(anyField(rng));
        if (o.Enabled(f)) o.SetText(f, RandomText(rng, OptionSet::MaxLength(f)));
      } else if (a < 85) {
        if (o.Button1Enabled()) {
          const bool accept = action(rng) < 50;
          const Text name = "D:\\cfg " + RandomText(rng, 6);
          o.Button1Click(
              [&](const Text&) { return accept ? std::optional<Text>(name) : std::nullopt; });
        }
      } else if (a < 92) {
        o.SetOpenDialog1FileName("C:\\Demos\\" + RandomText(rng, 8) + ".dem");
        o.SetSpeedButton1Enabled(true);
      } else {
        o.SpeedButton2Click();
        ASSERT_EQ(o, OptionSet()) << "a reset gives back the exact start values";
      }

      ASSERT_EQ(testing::BrokenInvariant(o), "") << "after step " << step;
      const Text line = BuildCommandLine(o, "C:\\Kelbo\\kelbo1.exe", "C:\\Kelbo\\kelbo1.cfg");
      ASSERT_EQ(Count(line, " /c:"), 1u) << line;
      // The plain token rules out its three longer forms.
      if (HasToken(line, " /a")) {
        for (const char* single : {" /ag", " /ah", " /al"})
          ASSERT_FALSE(HasToken(line, single)) << line;
      }
    }
  }
}

}  // namespace
}  // namespace kelbo
