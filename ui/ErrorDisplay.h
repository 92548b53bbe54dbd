#pragma once

#include "Ports.h"
#include "core/Text.h"

namespace kelbo {

// The application's title: its error boxes' caption and the main window's.
inline constexpr const char* kApplicationTitle = "Kelbo Dravlon";

// The message as the error box shows it: a full stop is added when the last character sorts
// after '.', so "No key" gains one while "Disk full." and "... for 'x'" do not.
Text ErrorBoxText(Text message);

// The application's error display: the message in a box captioned with the application's
// title, with the stop icon and one OK button, over whatever window is active.
void ShowError(MessageBoxes& boxes, const Text& message);

}  // namespace kelbo
