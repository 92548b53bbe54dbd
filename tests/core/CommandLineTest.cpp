/*
 * Compares the analyzer's command line, character by character, with the text expected for a given
 * option state. Each Example changes a fresh OptionSet, and BuildCommandLine turns it, together
 * with the stored program path and config file, into one string. Because whole strings are
 * compared, the order of the arguments and the blanks between them are fixed as well. A last test
 * changes one option set twice, to show how CheckBox13 affects the result.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

namespace kelbo {
namespace {

using S = Switch;

// A named case: arrange changes an option set that has its start values, and the two paths play
// the part of the stored settings.
struct Example {
  const char* name;
  std::function<void(OptionSet&)> arrange;
  Text analyzerPath;
  Text configFile;
  Text expected;
};

// Keep these constants above kExamples: objects at namespace scope in one file are built in order,
// and the table copies them while it is being built.
const Text kPath = "C:\\Kelbo\\kelbo1.exe";
const Text kConfig = "C:\\Kelbo\\kelbo1.cfg";
const Text kDemo = "C:\\Demos\\duel1.dem";

void WithDemo(OptionSet& o, const Text& demo = kDemo) { o.SetOpenDialog1FileName(demo); }

// Options are changed as a user would: through the set operation, in an order that keeps every
// change possible from the window (a disabled switch is enabled first).
const Example kExamples[] = {
    {"StartValues", [](OptionSet& o) { WithDemo(o); }, kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /c:C:\\Kelbo\\kelbo1.cfg /li /gk+"},
    {"EverythingElse",
     [](OptionSet& o) {
       WithDemo(o);
       // While CheckBox13 is on, the single kinds are disabled, so it goes off first. In the
       // result /a then gives way to /ag, /ah and /al.
       o.SetChecked(S::CheckBox13, false);
       o.SetChecked(S::CheckBox21, false);
       for (S s : {S::CheckBox14, S::CheckBox1, S::CheckBox2, S::CheckBox7, S::CheckBox6,
                   S::CheckBox8, S::CheckBox9, S::CheckBox5, S::CheckBox22, S::CheckBox3,
                   S::CheckBox4, S::CheckBox11, S::CheckBox18, S::CheckBox19, S::CheckBox20})
         o.SetChecked(s, true);
       // These texts end up as /b2, the /c: path and /t10. The path typed in Edit2 takes the place
       // of the stored kConfig.
       o.SetText(Field::Edit1, "2");
       o.SetText(Field::Edit2, "D:\\Cfg\\team.cfg");
       o.SetText(Field::Edit3, "10");
     },
     kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /ag /ah /al /h /nk /nc /s /w /d /nz /b2 "
     "/c:D:\\Cfg\\team.cfg /t10 /lich /gkt+"},
    {"EverySwitchUnchecked",
     [](OptionSet& o) {
       WithDemo(o);
       // With every switch off, /c: still appears, here with nothing after it because the stored
       // config is empty too.
       for (int n = 1; n <= kSwitchCount; ++n) o.SetChecked(SwitchAt(n), false);
     },
     kPath, "", "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /c:"},
    {"NoKindsEmptyTexts",
     [](OptionSet& o) {
       WithDemo(o);
       // Two ways to lose a group: CheckBox17 was the one log kind that was on, while CheckBox15
       // controls the graphs as a whole. Both /l and /g disappear.
       o.SetChecked(S::CheckBox17, false);
       o.SetChecked(S::CheckBox15, false);
       o.SetChecked(S::CheckBox3, true);
       // A checked switch with an empty text still writes its argument, so /b stands alone.
       o.SetText(Field::Edit1, "");
       o.SetChecked(S::CheckBox4, true);
     },
     kPath, kConfig, "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /b /c:"},
    {"OtherKinds",
     [](OptionSet& o) {
       WithDemo(o);
       // Exchanges the default kinds for others, turning /li into /lh and /gk+ into /gt+.
       o.SetChecked(S::CheckBox17, false);
       o.SetChecked(S::CheckBox19, true);
       o.SetChecked(S::CheckBox16, false);
       o.SetChecked(S::CheckBox20, true);
     },
     kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /c:C:\\Kelbo\\kelbo1.cfg /lh /gt+"},
    {"BlanksInPaths", [](OptionSet& o) { WithDemo(o, "C:\\My Demos\\final 2.qwd"); },
     "C:\\Program Files\\Kelbo\\kelbo1.exe", "C:\\Program Files\\Kelbo\\kelbo1.cfg",
     "C:\\Program Files\\Kelbo\\kelbo1.exe C:\\My Demos\\final 2.qwd /a /h /temp "
     "/c:C:\\Program Files\\Kelbo\\kelbo1.cfg /li /gk+"},
    {"NoDemo", [](OptionSet&) {}, kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe  /a /h /temp /c:C:\\Kelbo\\kelbo1.cfg /li /gk+"},

    // Further cases that catch real faults.
    {"LogSwitchWithoutKinds",
     [](OptionSet& o) {
       WithDemo(o);
       // CheckBox10 is still checked, but without a kind there is no bare /l.
       o.SetChecked(S::CheckBox17, false);
     },
     kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /c:C:\\Kelbo\\kelbo1.cfg /gk+"},
    {"KindsUnderAnUncheckedLogSwitch",
     [](OptionSet& o) {
       WithDemo(o);
       // Two log kinds are now checked and stay so when CheckBox10 goes off; the controlling
       // switch alone is enough to drop the argument.
       o.SetChecked(S::CheckBox18, true);
       o.SetChecked(S::CheckBox10, false);
     },
     kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /c:C:\\Kelbo\\kelbo1.cfg /gk+"},
    {"GraphSwitchWithoutKinds",
     [](OptionSet& o) {
       WithDemo(o);
       o.SetChecked(S::CheckBox16, false);
     },
     kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /c:C:\\Kelbo\\kelbo1.cfg /li"},
    {"CustomConfigEmptyEvenWithAStoredOne",
     [](OptionSet& o) {
       WithDemo(o);
       // The checked switch decides, not whether Edit2 holds text: the stored config is no
       // fallback and /c: stays empty.
       o.SetChecked(S::CheckBox4, true);
     },
     kPath, kConfig, "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /c: /li /gk+"},
    {"TextLeftInAnUncheckedCustomConfig",
     [](OptionSet& o) {
       WithDemo(o);
       o.SetChecked(S::CheckBox4, true);
       o.SetText(Field::Edit2, "D:\\ignored.cfg");
       // The typed path remains in Edit2, but with the switch off again the stored config is used.
       o.SetChecked(S::CheckBox4, false);
     },
     kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /c:C:\\Kelbo\\kelbo1.cfg /li /gk+"},
    {"TextsUnderUncheckedSwitchesIgnored",
     [](OptionSet& o) {
       WithDemo(o);
       // A disabled field accepts text, so the field being empty is not what keeps /b and /t out;
       // the unchecked switches are.
       o.SetText(Field::Edit1, "3");
       o.SetText(Field::Edit3, "5");
     },
     kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /c:C:\\Kelbo\\kelbo1.cfg /li /gk+"},
    {"UncheckedValuesTakenAsTheyAre",
     [](OptionSet& o) {
       WithDemo(o);
       o.SetChecked(S::CheckBox3, true);
       // No range check and no quoting: 7 lies outside the 0-3 of the caption and still gives /b7,
       // and the quote mark passes through as /tx".
       o.SetText(Field::Edit1, "7");
       o.SetChecked(S::CheckBox11, true);
       o.SetText(Field::Edit3, "x\"");
     },
     kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /b7 /c:C:\\Kelbo\\kelbo1.cfg /tx\" "
     "/li /gk+"},
    {"EmptyTopX",
     [](OptionSet& o) {
       WithDemo(o);
       o.SetChecked(S::CheckBox11, true);
     },
     kPath, kConfig,
     "C:\\Kelbo\\kelbo1.exe C:\\Demos\\duel1.dem /a /h /temp /c:C:\\Kelbo\\kelbo1.cfg /t /li /gk+"},
    {"EmptyAnalyzerPath", [](OptionSet& o) { WithDemo(o); }, "", kConfig,
     " C:\\Demos\\duel1.dem /a /h /temp /c:C:\\Kelbo\\kelbo1.cfg /li /gk+"},
    {"PosixPathsWithQuotesAndBlanks",
     [](OptionSet& o) { WithDemo(o, "/home/me/my \"best\" demos/a b.dm2"); },
     "/opt/kelbo dir/kelbo1.exe", "/opt/kelbo dir/kelbo1.cfg",
     "/opt/kelbo dir/kelbo1.exe /home/me/my \"best\" demos/a b.dm2 /a /h /temp "
     "/c:/opt/kelbo dir/kelbo1.cfg /li /gk+"},
};

void PrintTo(const Example& c, std::ostream* os) { *os << c.name; }

class Composer : public ::testing::TestWithParam<Example> {};

// Parts are joined as they are. Paths with blanks get no quotes, a missing demo leaves two blanks
// in a row, and an empty analyzer path leaves the line starting with a blank.
TEST_P(Composer, BuildsTheExactCommandLine) {
  const Example& e = GetParam();
  OptionSet o;
  e.arrange(o);
  EXPECT_EQ(BuildCommandLine(o, e.analyzerPath, e.configFile), e.expected);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Composer, ::testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, ReadsCheckedStatesNotEnabledOnes) {
  // The single kinds are read without a test of CheckBox13; with CheckBox13 unchecked they are
  // enabled, so checking them shows; the same option set with CheckBox13 back on drops them.
  OptionSet o;
  o.SetOpenDialog1FileName("d.dem");
  o.SetChecked(S::CheckBox13, false);
  o.SetChecked(S::CheckBox2, true);
  EXPECT_EQ(BuildCommandLine(o, "k", "c"), "k d.dem /al /h /temp /c:c /li /gk+");
  // Checking CheckBox13 also unchecks CheckBox2, so /al is replaced by /a instead of standing
  // beside it.
  o.SetChecked(S::CheckBox13, true);
  EXPECT_EQ(BuildCommandLine(o, "k", "c"), "k d.dem /a /h /temp /c:c /li /gk+");
}

}  // namespace
}  // namespace kelbo
