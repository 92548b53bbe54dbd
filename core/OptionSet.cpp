/*
 * Holds the window's choices in two arrays, one slot per switch and per text field, filled at
 * construction from a constant table. Later ticks go through SetChecked, which hands a real change
 * to RunRule; that rule adjusts the enabled flags of dependent entries and may clear other
 * switches. The reset takes the same path, so enabled states follow from the rules and are not
 * copied from the table again.
 */
#include "OptionSet.h"

#include <utility>

namespace kelbo {
namespace {

struct SwitchFacts {
  bool startChecked;
  bool startEnabled;
  // Keep in step with the cases in RunRule: nothing ties the two together at compile time.
  bool hasRule = false;  // RunRule has a case for it
};

// Start values, start states and rules of CheckBox1 to CheckBox22, in control order; their
// captions are in the switch table both programs share.
constexpr std::array<SwitchFacts, kSwitchCount> kSwitchFacts{{
    {false, false},       // CheckBox1
    {false, false},       // CheckBox2
    {false, true, true},  // CheckBox3
    {false, true, true},  // CheckBox4
    {false, true},        // CheckBox5
    {false, true},        // CheckBox6
    {false, true},        // CheckBox7
    {false, true},        // CheckBox8
    {false, true},        // CheckBox9
    {true, true, true},   // CheckBox10
    {false, true, true},  // CheckBox11
    {true, true},         // CheckBox12
    {true, true, true},   // CheckBox13
    {false, false},       // CheckBox14
    {true, true, true},   // CheckBox15
    {true, true},         // CheckBox16
    {true, true},         // CheckBox17
    {false, true},        // CheckBox18
    {false, true},        // CheckBox19
    {false, true},        // CheckBox20
    {true, true},         // CheckBox21
    {false, true},        // CheckBox22
}};

const SwitchFacts& FactsOf(Switch s) {
  // Rows are found by position alone, so CheckBox13 reads row 12; a row out of order would give
  // its facts to another switch.
  return kSwitchFacts[static_cast<std::size_t>(Number(s) - 1)];
}

}  // namespace

// No rule runs here, so the start states must already agree with the rules: CheckBox13 starts
// checked, hence CheckBox14, 1 and 2 start disabled.
OptionSet::OptionSet() {
  for (int n = 1; n <= kSwitchCount; ++n) {
    const SwitchFacts& facts = FactsOf(SwitchAt(n));
    switches_[static_cast<std::size_t>(n - 1)] = {facts.startChecked, facts.startEnabled};
  }
  fields_[Index(Field::Edit1)] = {"0", false};
  fields_[Index(Field::Edit2)] = {"", false};
  fields_[Index(Field::Edit3)] = {"", false};
}

bool OptionSet::StartChecked(Switch s) { return FactsOf(s).startChecked; }

bool OptionSet::HasRule(Switch s) { return FactsOf(s).hasRule; }

const char* OptionSet::Caption(Switch s) { return WordsOf(s).caption; }

std::size_t OptionSet::MaxLength(Field f) {
  switch (f) {
    case Field::Edit1:
      return 1;
    case Field::Edit3:
      return 2;
    case Field::Edit2:
      break;
  }
  return 0;
}

void OptionSet::SetChecked(Switch s, bool checked) {
  SwitchState& state = At(s);
  if (state.checked == checked) return;
  state.checked = checked;
  RunRule(s);
}

// Neither the enabled flag nor MaxLength is checked here.
void OptionSet::SetText(Field f, Text text) { fields_[Index(f)].text = std::move(text); }

void OptionSet::RunRule(Switch s) {
  const bool on = Checked(s);
  switch (s) {
    case Switch::CheckBox3:  // CheckBox3Click
      fields_[Index(Field::Edit1)].enabled = on;
      break;
    case Switch::CheckBox4:  // CheckBox4Click
      fields_[Index(Field::Edit2)].enabled = on;
      button1Enabled_ = on;
      break;
    case Switch::CheckBox10:  // CheckBox10Click
      // The kinds keep their ticks while disabled; BuildCommandLine tests CheckBox10 first, so
      // they add no letters then.
      for (Switch kind : {Switch::CheckBox17, Switch::CheckBox18, Switch::CheckBox19}) {
        At(kind).enabled = on;
      }
      break;
    case Switch::CheckBox11:  // CheckBox11Click
      fields_[Index(Field::Edit3)].enabled = on;
      break;
    case Switch::CheckBox15:  // CheckBox15Click
      At(Switch::CheckBox16).enabled = on;
      At(Switch::CheckBox20).enabled = on;
      break;
    case Switch::CheckBox13: {  // CheckBox13Click: "all files" overrides the three single kinds
      constexpr Switch kOverridden[] = {Switch::CheckBox14, Switch::CheckBox1, Switch::CheckBox2};
      for (Switch single : kOverridden) At(single).enabled = !on;
      if (on) {
        // This recursion ends after one level, as none of the three has a rule. Their ticks are
        // lost: unchecking CheckBox13 later only enables them again.
        for (Switch single : kOverridden) SetChecked(single, false);
      }
      break;
    }
    default:
      break;
  }
}

void OptionSet::Button1Click(const ChooseFile& choose) {
  std::optional<Text> accepted = choose(openDialog2FileName_);
  if (!accepted) return;
  // Copy first, since the next line moves the text out.
  openDialog2FileName_ = *accepted;
  SetText(Field::Edit2, std::move(*accepted));
}

void OptionSet::SpeedButton2Click() {
  // Button1 and the fields are disabled again through the rules of CheckBox3, 4 and 11.
  for (int n = 1; n <= kSwitchCount; ++n) SetChecked(SwitchAt(n), StartChecked(SwitchAt(n)));
  openDialog1FileName_.clear();
  openDialog2FileName_.clear();
  speedButton1Enabled_ = false;
  SetText(Field::Edit1, "0");
  SetText(Field::Edit2, "");
  SetText(Field::Edit3, "");
}

}  // namespace kelbo
