/*
 * Gives the option tests one check that the enabled states in an OptionSet agree with the checked
 * states that control them. It reads the set through its public queries and changes nothing, so it
 * can be called after any operation.
 */
#pragma once

#include "core/OptionSet.h"

#include <gtest/gtest.h>

#include <string>

namespace kelbo::testing {

// The seven relations between controlling switches and their dependents that must hold after
// every operation. Returns the first one broken, or an empty text.
inline std::string BrokenInvariant(const OptionSet& o) {
  using S = Switch;
  // Comparing the two flags for inequality catches both faults: a field enabled without its
  // switch, and one disabled despite it.
  if (o.Enabled(Field::Edit1) != o.Checked(S::CheckBox3)) return "Edit1 follows CheckBox3";
  if (o.Enabled(Field::Edit2) != o.Checked(S::CheckBox4) ||
      o.Button1Enabled() != o.Checked(S::CheckBox4))
    return "Edit2 and Button1 follow CheckBox4";
  for (S kind : {S::CheckBox17, S::CheckBox18, S::CheckBox19})
    if (o.Enabled(kind) != o.Checked(S::CheckBox10)) return "log kinds follow CheckBox10";
  if (o.Enabled(Field::Edit3) != o.Checked(S::CheckBox11)) return "Edit3 follows CheckBox11";
  for (S kind : {S::CheckBox16, S::CheckBox20})
    if (o.Enabled(kind) != o.Checked(S::CheckBox15)) return "graph kinds follow CheckBox15";
  // These work the other way round: they are enabled while CheckBox13 is off, and must also be
  // unchecked while it is on.
  for (S single : {S::CheckBox1, S::CheckBox2, S::CheckBox14}) {
    if (o.Enabled(single) == o.Checked(S::CheckBox13)) return "single opens oppose CheckBox13";
    if (o.Checked(S::CheckBox13) && o.Checked(single)) return "single open checked under all";
  }
  // Starts at 3 because 1 and 2 depend on CheckBox13. Of the rest, 14 and 16 to 20 have a
  // controlling switch and are left out.
  for (int n = 3; n <= 22; ++n) {
    const S s = SwitchAt(n);
    const bool dependent = s == S::CheckBox14 || (n >= 16 && n <= 20);
    if (!dependent && !o.Enabled(s)) return "CheckBox" + std::to_string(n) + " always enabled";
  }
  return {};
}

}  // namespace kelbo::testing
