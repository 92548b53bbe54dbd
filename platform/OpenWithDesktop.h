#pragma once

#include "common/Text.h"

namespace kelbo {

// Asks the desktop to open a file (xdg-open found on PATH, started detached; ShellExecuteA on
// Windows) named by its whole path: a relative one, which the opener might take for an option
// or an address, is refused. Returns false then, when there is no opener or it could not be
// started; never waits.
bool OpenWithDesktop(const Text& path);

}  // namespace kelbo
