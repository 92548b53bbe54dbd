#pragma once

#include "Text.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// The main window's switches as both programs know them: the control, its caption, and how it
// shows on the analyzer's command line. The front end composes the line from this table and the
// analyzer reads, describes and explains it from the same one, so neither can drift.
namespace kelbo {

// The 22 switches of the main window, numbered as their controls.
enum class Switch : int {
  CheckBox1 = 1,
  CheckBox2,
  CheckBox3,
  CheckBox4,
  CheckBox5,
  CheckBox6,
  CheckBox7,
  CheckBox8,
  CheckBox9,
  CheckBox10,
  CheckBox11,
  CheckBox12,
  CheckBox13,
  CheckBox14,
  CheckBox15,
  CheckBox16,
  CheckBox17,
  CheckBox18,
  CheckBox19,
  CheckBox20,
  CheckBox21,
  CheckBox22
};
inline constexpr int kSwitchCount = 22;

// Lets callers loop over every switch in control order.
constexpr Switch SwitchAt(int number) { return static_cast<Switch>(number); }
constexpr int Number(Switch s) { return static_cast<int>(s); }

// How a switch shows on the command line.
enum class TokenShape : char {
  Flag,   // its token alone: " /a"
  Value,  // its token and a typed value right after it: " /b2"
  Path,   // " /c:" and the configuration path, present whether the switch is on or not
  Kinds,  // its token and the letters of its checked kinds: " /lic", " /gkt+"
  Kind,   // no token of its own: a letter in the token of the Kinds entry before it
};

struct SwitchWords {
  Switch control;
  TokenShape shape;
  const char* token;    // with its blank and slash; empty for a kind
  char letter;          // a kind's letter, 0 for the others
  char close;           // what ends the token after its letters, 0 for none
  const char* caption;  // the control's caption in the main window
  const char* value;    // what the help calls the value after the token, empty for none; for
                        // a Value, one letter for each character it may have ("XX": two)
  const char* help;     // what the help says the token or the kind does
};

// The letters of the log and graph kinds, for the code that asks after one kind by name.
namespace kind {
inline constexpr char kKelboLog = 'i';
inline constexpr char kConsoleLog = 'c';
inline constexpr char kHtmlLog = 'h';
inline constexpr char kWaysKills = 'k';
inline constexpr char kKillsTime = 't';
}  // namespace kind

// Every switch once, in the order of its token on the command line; each kind follows the
// switch whose token carries its letter, in the order the letters stand.
inline constexpr std::array<SwitchWords, kSwitchCount> kSwitchTable{{
    {Switch::CheckBox13, TokenShape::Flag, " /a", 0, 0, "Open all created files after analysis", "",
     "open every created file afterwards"},
    {Switch::CheckBox14, TokenShape::Flag, " /ag", 0, 0, "Open graph(s) after analysis", "",
     "open the graphs afterwards"},
    {Switch::CheckBox1, TokenShape::Flag, " /ah", 0, 0, "Open HTML after analysis", "",
     "open the result page afterwards"},
    {Switch::CheckBox2, TokenShape::Flag, " /al", 0, 0, "Open log(s) after analysis", "",
     "open the log files afterwards"},
    {Switch::CheckBox12, TokenShape::Flag, " /h", 0, 0, "Write results to HTML-file(s)", "",
     "write the result page, NAME.html"},
    {Switch::CheckBox7, TokenShape::Flag, " /nk", 0, 0, "Don't output killcharts", "",
     "no kill charts"},
    {Switch::CheckBox6, TokenShape::Flag, " /nc", 0, 0, "Don't output clan info.", "",
     "no clan information"},
    {Switch::CheckBox8, TokenShape::Flag, " /s", 0, 0, "Single demo analysis", "",
     "single demo analysis"},
    {Switch::CheckBox9, TokenShape::Flag, " /w", 0, 0, "Show killchart for each weapon", "",
     "a kill chart for each weapon"},
    {Switch::CheckBox5, TokenShape::Flag, " /d", 0, 0, "Don't delete \"nullplayers\"", "",
     "do not delete \"nullplayers\""},
    {Switch::CheckBox21, TokenShape::Flag, " /temp", 0, 0, "Create all files in tempdir", "",
     "write into the temporary folder instead of the demo's"},
    {Switch::CheckBox22, TokenShape::Flag, " /nz", 0, 0, "Don't align center, but align left", "",
     "align the pages left instead of centred"},
    {Switch::CheckBox3, TokenShape::Value, " /b", 0, 0, "Kills by weapons chart type (0-3)", "X",
     "kills by weapons chart type X (0-3)"},
    {Switch::CheckBox4, TokenShape::Path, " /c:", 0, 0, "Use custom config file", "CONFIG",
     "the configuration file; with json = yes in it, NAME.json too"},
    {Switch::CheckBox11, TokenShape::Value, " /t", 0, 0, "Only output top X players", "XX",
     "only the top XX players"},
    {Switch::CheckBox10, TokenShape::Kinds, " /l", 0, 0, "Write log(s)", "KINDS", "logs:"},
    {Switch::CheckBox17, TokenShape::Kind, "", kind::kKelboLog, 0, "Kelbo", "", "NAME.log"},
    {Switch::CheckBox18, TokenShape::Kind, "", kind::kConsoleLog, 0, "Console", "",
     "NAME-console.txt"},
    {Switch::CheckBox19, TokenShape::Kind, "", kind::kHtmlLog, 0, "HTML", "", "NAME-console.html"},
    {Switch::CheckBox15, TokenShape::Kinds, " /g", 0, '+', "Write graph(s)", "KINDS", "graphs:"},
    {Switch::CheckBox16, TokenShape::Kind, "", kind::kWaysKills, 0, "Ways+Kills", "",
     "NAME-ways.svg"},
    {Switch::CheckBox20, TokenShape::Kind, "", kind::kKillsTime, 0, "Kills/Time", "",
     "NAME-time.svg"},
}};

// The table's entry of one switch.
constexpr const SwitchWords& WordsOf(Switch s) {
  for (const SwitchWords& words : kSwitchTable) {
    if (words.control == s) return words;
  }
  return kSwitchTable.front();  // not reached: every switch is in the table
}

// The kinds whose letters the token of a Kinds switch carries, in their order.
constexpr std::span<const SwitchWords> KindsOf(Switch group) {
  const SwitchWords* first = &WordsOf(group) + 1;
  const SwitchWords* last = first;
  while (last != kSwitchTable.data() + kSwitchTable.size() && last->shape == TokenShape::Kind) {
    ++last;
  }
  return {first, last};
}

// A token as a user types it, without the blank that opens it on the line: "/a", "/c:".
inline Text Typed(const SwitchWords& words) { return Text(words.token).substr(1); }

// How many characters the value after a Value switch's token may have.
constexpr std::size_t MostValueChars(const SwitchWords& words) {
  return std::string_view(words.value).size();
}

// The letters a Kinds switch's token may carry, in the one order they may stand in.
inline Text KindLetters(Switch group) {
  Text letters;
  for (const SwitchWords& kind : KindsOf(group)) letters += kind.letter;
  return letters;
}

}  // namespace kelbo
