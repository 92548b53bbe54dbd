/*
 * Checks the option model behind the window: start values, captions, the rules by which one switch
 * enables or disables others, the reset, and browsing for a config file. Most tests change an
 * OptionSet through its public operations and compare it with a copy or with a new one, so a stray
 * change in any compared entry shows. BrokenInvariant adds a check of the links between switches
 * and their dependents.
 */
#include "core/OptionSet.h"

#include "Invariants.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <string>
#include <vector>

namespace kelbo {
namespace {

using S = Switch;

// One row of the expected start state. Enabled is stored apart from checked because they vary
// independently: CheckBox1 starts with neither, CheckBox3 enabled but unchecked.
struct SwitchStart {
  S s;
  bool checked;
  bool enabled;
};

// The start values, written out independently of the implementation's own table.
const SwitchStart kStart[] = {
    {S::CheckBox1, false, false}, {S::CheckBox2, false, false},  {S::CheckBox3, false, true},
    {S::CheckBox4, false, true},  {S::CheckBox5, false, true},   {S::CheckBox6, false, true},
    {S::CheckBox7, false, true},  {S::CheckBox8, false, true},   {S::CheckBox9, false, true},
    {S::CheckBox10, true, true},  {S::CheckBox11, false, true},  {S::CheckBox12, true, true},
    {S::CheckBox13, true, true},  {S::CheckBox14, false, false}, {S::CheckBox15, true, true},
    {S::CheckBox16, true, true},  {S::CheckBox17, true, true},   {S::CheckBox18, false, true},
    {S::CheckBox19, false, true}, {S::CheckBox20, false, true},  {S::CheckBox21, true, true},
    {S::CheckBox22, false, true},
};

// Used both for a new set and after a reset, so the reset is measured against written-out values
// and not merely against another OptionSet.
void ExpectStartValues(const OptionSet& o) {
  for (const SwitchStart& row : kStart) {
    SCOPED_TRACE("CheckBox" + std::to_string(Number(row.s)));
    EXPECT_EQ(o.Checked(row.s), row.checked);
    EXPECT_EQ(o.Enabled(row.s), row.enabled);
  }
  // Edit1 holds "0" from the start although it is disabled; the other two fields are empty.
  EXPECT_EQ(o.GetText(Field::Edit1), "0");
  EXPECT_EQ(o.GetText(Field::Edit2), "");
  EXPECT_EQ(o.GetText(Field::Edit3), "");
  for (Field f : {Field::Edit1, Field::Edit2, Field::Edit3}) EXPECT_FALSE(o.Enabled(f));
  EXPECT_FALSE(o.Button1Enabled());
  EXPECT_FALSE(o.SpeedButton1Enabled());
  EXPECT_EQ(o.OpenDialog1FileName(), "");
  EXPECT_EQ(o.OpenDialog2FileName(), "");
}

TEST(OptionSet, CreationGivesTheStartValuesAndTheInvariantsHold) {
  const OptionSet o;
  ExpectStartValues(o);
  EXPECT_EQ(testing::BrokenInvariant(o), "");
}

// The exact wording matters beyond this class: the report's list of options is tested for these
// same captions.
TEST(OptionSet, CaptionsOfTheSwitchesThatNeedCare) {
  EXPECT_STREQ(OptionSet::Caption(S::CheckBox5), "Don't delete \"nullplayers\"");
  EXPECT_STREQ(OptionSet::Caption(S::CheckBox6), "Don't output clan info.");
  EXPECT_STREQ(OptionSet::Caption(S::CheckBox3), "Kills by weapons chart type (0-3)");
  EXPECT_STREQ(OptionSet::Caption(S::CheckBox22), "Don't align center, but align left");
}

TEST(OptionSet, MaxLengths) {
  EXPECT_EQ(OptionSet::MaxLength(Field::Edit1), 1u);
  EXPECT_EQ(OptionSet::MaxLength(Field::Edit2), 0u);
  EXPECT_EQ(OptionSet::MaxLength(Field::Edit3), 2u);
}

// A controlling switch and what its rule drives; the dependents follow it both ways and keep
// their own values while disabled.
struct RuleCase {
  const char* name;
  S controller;
  std::vector<S> dependentSwitches;
  std::vector<Field> dependentFields;
  // Set for CheckBox4 alone, which controls a button as well as a field.
  bool drivesButton1;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class Rules : public ::testing::TestWithParam<RuleCase> {};

// Runs each controller through on, off and on again. CheckBox13 is not among the cases because its
// rule unchecks its dependents instead of keeping their values.
TEST_P(Rules, DependentsFollowTheControllerAndKeepTheirValues) {
  const RuleCase& c = GetParam();
  OptionSet o;
  const bool start = o.Checked(c.controller);

  // Bring the dependents to the enabled side, and give them values of their own.
  if (!start) o.SetChecked(c.controller, true);
  // Flips the dependents away from their start values, for example CheckBox17 to off and
  // CheckBox18 to on. A rule that wrongly put back the defaults would then be noticed.
  for (S d : c.dependentSwitches) o.SetChecked(d, !o.Checked(d));
  // Four letters are more than the maximum lengths of Edit1 and Edit3, yet they must come back
  // whole: SetText does not shorten.
  for (Field f : c.dependentFields) o.SetText(f, "kept");
  // Copied while the controller is on, so the final comparison after switching it off and on
  // covers the whole set.
  const OptionSet before = o;

  o.SetChecked(c.controller, false);
  for (S d : c.dependentSwitches) {
    EXPECT_FALSE(o.Enabled(d));
    EXPECT_EQ(o.Checked(d), before.Checked(d)) << "disabling must not change a value";
  }
  for (Field f : c.dependentFields) {
    EXPECT_FALSE(o.Enabled(f));
    EXPECT_EQ(o.GetText(f), "kept");
  }
  if (c.drivesButton1) {
    EXPECT_FALSE(o.Button1Enabled());
  }
  EXPECT_EQ(testing::BrokenInvariant(o), "");

  o.SetChecked(c.controller, true);
  EXPECT_EQ(o, before) << "checking again restores the same values, enabled";
}

INSTANTIATE_TEST_SUITE_P(
    OptionSet, Rules,
    ::testing::Values(
        RuleCase{"CheckBox3", S::CheckBox3, {}, {Field::Edit1}, false},
        RuleCase{"CheckBox4", S::CheckBox4, {}, {Field::Edit2}, true},
        RuleCase{
            "CheckBox10", S::CheckBox10, {S::CheckBox17, S::CheckBox18, S::CheckBox19}, {}, false},
        RuleCase{"CheckBox11", S::CheckBox11, {}, {Field::Edit3}, false},
        RuleCase{"CheckBox15", S::CheckBox15, {S::CheckBox16, S::CheckBox20}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionSet, AllFilesOverridesTheSingleKinds) {
  OptionSet o;
  // Switching CheckBox13 off enables the single kinds but checks none of them.
  o.SetChecked(S::CheckBox13, false);
  for (S single : {S::CheckBox1, S::CheckBox2, S::CheckBox14}) {
    EXPECT_TRUE(o.Enabled(single));
    EXPECT_FALSE(o.Checked(single));
  }
  // CheckBox2 is left unchecked, so the rule is tried on kinds that are on and on one that is
  // already off.
  o.SetChecked(S::CheckBox1, true);
  o.SetChecked(S::CheckBox14, true);
  o.SetChecked(S::CheckBox13, true);
  for (S single : {S::CheckBox1, S::CheckBox2, S::CheckBox14}) {
    EXPECT_FALSE(o.Enabled(single));
    EXPECT_FALSE(o.Checked(single));
  }
  EXPECT_EQ(testing::BrokenInvariant(o), "");
}

TEST(OptionSet, EnabledNeverChangesAValue) {
  OptionSet o;
  o.SetChecked(S::CheckBox3, true);
  o.SetText(Field::Edit1, "7");
  o.SetChecked(S::CheckBox3, false);
  EXPECT_EQ(o.GetText(Field::Edit1), "7");
  o.SetText(Field::Edit1, "");  // a disabled field still holds whatever it is given
  o.SetChecked(S::CheckBox3, true);
  EXPECT_EQ(o.GetText(Field::Edit1), "");
}

// The window binds a switch through its handler exactly when the model says it has a rule; a
// switch whose change moves no other entry must not claim one, and none that does may lack it.
TEST(OptionSet, HasRuleMarksTheSwitchesWhoseChangeMovesOtherEntries) {
  // Collects enabled states only, not checked ones, so flipping a switch without a rule leaves the
  // list equal to the start.
  const auto enabledStates = [](const OptionSet& o) {
    std::vector<bool> states;
    for (int n = 1; n <= kSwitchCount; ++n) states.push_back(o.Enabled(SwitchAt(n)));
    for (int n = 1; n <= kFieldCount; ++n) states.push_back(o.Enabled(FieldAt(n)));
    states.push_back(o.Button1Enabled());
    return states;
  };
  const std::vector<bool> start = enabledStates(OptionSet());
  for (int n = 1; n <= kSwitchCount; ++n) {
    SCOPED_TRACE("CheckBox" + std::to_string(n));
    // A new set for each switch keeps the effects apart. Each is flipped from its own start value,
    // so CheckBox13 goes off while CheckBox3 goes on.
    OptionSet o;
    o.SetChecked(SwitchAt(n), !o.Checked(SwitchAt(n)));
    // Checks both directions: a claimed rule must move something, and a switch that moves
    // something must claim a rule.
    EXPECT_EQ(OptionSet::HasRule(SwitchAt(n)), enabledStates(o) != start);
  }
}

TEST(OptionSet, ResetFromAnyStateGivesTheStartValues) {
  OptionSet o;
  for (int n = 1; n <= kSwitchCount; ++n) {
    // The enabled state is read afresh at each step, so earlier flips matter. CheckBox13 goes off
    // before 14 is reached, which lets 14 be checked; 10 and 15 go off and thereby skip 16 to 20.
    if (o.Enabled(SwitchAt(n))) o.SetChecked(SwitchAt(n), !o.Checked(SwitchAt(n)));
  }
  o.SetText(Field::Edit1, "x");
  o.SetText(Field::Edit2, "/tmp/my.cfg");
  o.SetText(Field::Edit3, "10");
  o.SetOpenDialog1FileName("/demos/a.dem");
  o.SetSpeedButton1Enabled(true);
  // Fills the remembered dialog name too, which SetText cannot reach, and replaces the path just
  // typed in Edit2.
  o.Button1Click([](const Text&) { return std::optional<Text>("/tmp/other.cfg"); });
  // Without a real difference here, the reset below would prove nothing.
  ASSERT_NE(o, OptionSet());

  o.SpeedButton2Click();
  ExpectStartValues(o);
  EXPECT_EQ(o, OptionSet());
}

TEST(OptionSet, ResetUnchecksASingleKindThroughTheAllFilesRule) {
  // CheckBox13 comes back before CheckBox14 is reached, so its rule does the unchecking.
  OptionSet o;
  o.SetChecked(S::CheckBox13, false);
  o.SetChecked(S::CheckBox14, true);
  o.SpeedButton2Click();
  EXPECT_FALSE(o.Checked(S::CheckBox14));
  EXPECT_FALSE(o.Enabled(S::CheckBox14));
  EXPECT_EQ(o, OptionSet());
}

// A reset walks through the switches and their rules, so this makes sure that doing so from the
// start state has no side effect.
TEST(OptionSet, ResetOfTheStartValuesChangesNothing) {
  OptionSet o;
  o.SpeedButton2Click();
  EXPECT_EQ(o, OptionSet());
}

TEST(OptionSet, BrowseAcceptedFillsBothNamesAndProposesTheLastOne) {
  OptionSet o;
  o.SetChecked(S::CheckBox4, true);
  // Typed text is not what the dialog proposes: the first proposal is still empty, because it
  // comes from the last accepted file name.
  o.SetText(Field::Edit2, "typed by hand");
  std::vector<Text> proposed;
  const auto chooseTeam = [&](const Text& p) {
    proposed.push_back(p);
    return std::optional<Text>("D:\\Cfg\\team.cfg");
  };
  o.Button1Click(chooseTeam);
  EXPECT_EQ(o.OpenDialog2FileName(), "D:\\Cfg\\team.cfg");
  EXPECT_EQ(o.GetText(Field::Edit2), "D:\\Cfg\\team.cfg");
  o.Button1Click(chooseTeam);
  EXPECT_EQ(proposed, (std::vector<Text>{"", "D:\\Cfg\\team.cfg"}));
}

TEST(OptionSet, BrowseCancelledChangesNothing) {
  OptionSet o;
  o.SetChecked(S::CheckBox4, true);
  o.Button1Click([](const Text&) { return std::optional<Text>("/cfg/a.cfg"); });
  // Makes the field differ from the remembered file name, so a cancel that copied the name into
  // the field again would be caught.
  o.SetText(Field::Edit2, "edited");
  const OptionSet before = o;
  o.Button1Click([](const Text&) { return std::optional<Text>(); });
  EXPECT_EQ(o, before);
  EXPECT_EQ(o.GetText(Field::Edit2), "edited");
  EXPECT_EQ(o.OpenDialog2FileName(), "/cfg/a.cfg");
}

}  // namespace
}  // namespace kelbo
