#include "OpenWithDesktop.h"

#include <windows.h>
// Needs the types windows.h declares, so it comes second.
#include <shellapi.h>

namespace kelbo {

namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// "C:\..." or "\\server\...": a path from a root, never an address or a program's option.
bool IsWholePath(const Text& path) {
  return (path.size() > 2 && path[1] == ':' && IsSlash(path[2])) ||
         (path.size() > 1 && IsSlash(path[0]) && IsSlash(path[1]));
}

}  // namespace

bool OpenWithDesktop(const Text& path) {
  if (!IsWholePath(path)) return false;
  const HINSTANCE result =
      ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace kelbo
