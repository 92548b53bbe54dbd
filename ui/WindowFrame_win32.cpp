#include "WindowFrame.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <windows.h>

namespace kelbo {
namespace {

// Only Qt's Windows platform makes native windows; another (the offscreen one of the tests) has
// ids that are no window handles.
bool NativeWindows() { return QGuiApplication::platformName() == QLatin1String("windows"); }

}  // namespace

QMargins ExpectedFrame(QWidget* window) {
  // Making the native window is cheap here, and only a made window knows its frame. The frame
  // is the one Windows places the window by (its window rectangle around the client area):
  // Qt's own estimate leaves out what it takes for the invisible border of a resizable frame,
  // and was off by four pixels under wine.
  if (!NativeWindows()) {
    window->winId();
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
  }
  const auto native = reinterpret_cast<HWND>(window->winId());
  RECT outer{};
  RECT client{};
  POINT origin{0, 0};
  if (!GetWindowRect(native, &outer) || !GetClientRect(native, &client) ||
      !ClientToScreen(native, &origin))
    return {};
  const qreal scale = window->devicePixelRatioF();
  const auto dip = [scale](LONG pixels) { return qRound(pixels / scale); };
  return {dip(origin.x - outer.left), dip(origin.y - outer.top),
          dip(outer.right - (origin.x + client.right)),
          dip(outer.bottom - (origin.y + client.bottom))};
}

void AddMaximizeBox(QWidget* window) {
  if (!NativeWindows()) return;
  const auto native = reinterpret_cast<HWND>(window->winId());
  const LONG_PTR style = GetWindowLongPtrW(native, GWL_STYLE);
  // The box changes no frame metric: the frame Qt measured stays right.
  SetWindowLongPtrW(native, GWL_STYLE, style | WS_MAXIMIZEBOX);
  SetWindowPos(native, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kelbo
