// Test tool: what Win32 itself says of the top-level windows with the given captions, one
// line each, for the end-to-end run under wine:
//   CAPTION|found|resizable maximizebox minimizebox sysmenu|client W H|window X Y W H|screen W H
// or CAPTION|missing. The X window wine shows includes the frame wine draws, and says nothing
// of the window's style.

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  for (int i = 1; i < argc; ++i) {
    HWND window = FindWindowA(nullptr, argv[i]);
    if (!window) {
      std::printf("%s|missing\n", argv[i]);
      continue;
    }
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    RECT client{};
    RECT outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    std::printf("%s|found|%d %d %d %d|%ld %ld|%ld %ld %ld %ld|%d %d\n", argv[i],
                (style & WS_THICKFRAME) != 0, (style & WS_MAXIMIZEBOX) != 0,
                (style & WS_MINIMIZEBOX) != 0, (style & WS_SYSMENU) != 0,
                client.right - client.left, client.bottom - client.top, outer.left, outer.top,
                outer.right - outer.left, outer.bottom - outer.top, screenWidth, screenHeight);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
