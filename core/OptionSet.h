#pragma once

#include "common/Switches.h"
#include "common/Text.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace kelbo {

// The three one-line text fields of the main window.
enum class Field : int { Edit1 = 1, Edit2, Edit3 };
inline constexpr int kFieldCount = 3;

// Lets callers loop over every field in control order.
constexpr Field FieldAt(int number) { return static_cast<Field>(number); }
constexpr int Number(Field f) { return static_cast<int>(f); }

// Picks a file for the custom configuration Browse. Gets the name to propose; returns the
// accepted full path, or nothing when the user cancelled.
using ChooseFile = std::function<std::optional<Text>(const Text& proposed)>;

// Everything the user has chosen in the main window for the next analysis, with the rules that
// enable and disable dependent entries and the reset. Plain data: no window code.
class OptionSet final {
 public:
  OptionSet();

  bool Checked(Switch s) const { return switches_[Index(s)].checked; }
  bool Enabled(Switch s) const { return switches_[Index(s)].enabled; }
  // The one way a switch changes. Runs the switch's rule, only on a real change.
  void SetChecked(Switch s, bool checked);

  const Text& GetText(Field f) const { return fields_[Index(f)].text; }
  bool Enabled(Field f) const { return fields_[Index(f)].enabled; }
  // Characters the user may type into the field; 0 means no limit of its own.
  static std::size_t MaxLength(Field f);
  void SetText(Field f, Text text);

  bool Button1Enabled() const { return button1Enabled_; }
  bool SpeedButton1Enabled() const { return speedButton1Enabled_; }
  void SetSpeedButton1Enabled(bool enabled) { speedButton1Enabled_ = enabled; }

  const Text& OpenDialog1FileName() const { return openDialog1FileName_; }
  void SetOpenDialog1FileName(Text name) { openDialog1FileName_ = std::move(name); }
  const Text& OpenDialog2FileName() const { return openDialog2FileName_; }

  // Browse for the custom configuration file: an accepted file fills both OpenDialog2's name
  // and Edit2; a cancel changes nothing.
  void Button1Click(const ChooseFile& choose);

  // Clear: every entry back to its start value, through the set operation.
  void SpeedButton2Click();

  static bool StartChecked(Switch s);
  // Whether a change of the switch runs a rule that enables or disables other entries.
  static bool HasRule(Switch s);
  static const char* Caption(Switch s);

  friend bool operator==(const OptionSet&, const OptionSet&) = default;

 private:
  struct SwitchState {
    bool checked = false;
    bool enabled = true;
    friend bool operator==(const SwitchState&, const SwitchState&) = default;
  };
  struct FieldState {
    Text text;
    bool enabled = false;
    friend bool operator==(const FieldState&, const FieldState&) = default;
  };

  static std::size_t Index(Switch s) { return static_cast<std::size_t>(Number(s) - 1); }
  static std::size_t Index(Field f) { return static_cast<std::size_t>(Number(f) - 1); }
  SwitchState& At(Switch s) { return switches_[Index(s)]; }
  void RunRule(Switch s);

  std::array<SwitchState, kSwitchCount> switches_{};
  std::array<FieldState, kFieldCount> fields_{};
  bool button1Enabled_ = false;
  bool speedButton1Enabled_ = false;
  Text openDialog1FileName_;
  Text openDialog2FileName_;
};

}  // namespace kelbo
