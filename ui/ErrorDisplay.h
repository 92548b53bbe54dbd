#pragma once

#include "Ports.h"
#include "common/Text.h"

#include <exception>

namespace kelbo {

// The application's title: its error boxes' caption and the main window's.
inline constexpr const char* kApplicationTitle = "Kelbo Dravlon";

// The message as the error box shows it: a full stop is added when the last character sorts
// after '.', so "No key" gains one while "Disk full." and "... for 'x'" do not.
Text ErrorBoxText(Text message);

// The application's error display: the message in a box captioned with the application's
// title, with the stop icon and one OK button, over whatever window is active. With no boxes
// (before the program has wired them) the message goes to the standard error instead.
void ShowError(MessageBoxes* boxes, const Text& message);

// Runs `action` as an event handler runs: an error escaping it skips the rest of it, is shown
// by the error display and goes no further. False when that happened.
template <typename Action>
bool ShowErrorsOf(MessageBoxes* boxes, Action&& action) {
  try {
    action();
    return true;
  } catch (const std::exception& error) {
    ShowError(boxes, error.what());
  }
  return false;
}

}  // namespace kelbo
