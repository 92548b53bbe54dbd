#include "OpenWithDesktop.h"

#include <windows.h>
// Needs the types windows.h declares, so it comes second.
#include <shellapi.h>

namespace kelbo {

bool OpenWithDesktop(const Text& path) {
  const HINSTANCE result =
      ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace kelbo
