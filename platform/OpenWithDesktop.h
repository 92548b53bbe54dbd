#pragma once

#include "common/Text.h"

namespace kelbo {

// Asks the desktop to open a file (xdg-open found on PATH, started detached; ShellExecuteA on
// Windows). Returns false when there is no opener or it could not be started; never waits.
bool OpenWithDesktop(const Text& path);

}  // namespace kelbo
