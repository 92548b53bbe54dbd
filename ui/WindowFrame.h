#pragma once

#include <QMargins>

class QWidget;

namespace kelbo {

// The frame a top-level window has or will have around its client area, as far as it can be
// known before the window is shown. On Windows the frame follows from the window's style, so
// the native window is made now (no round trip to anyone) and its frame read
// (WindowFrame_win32.cpp); under X11 the window manager chooses the frame only once the window
// is mapped, so a window not made yet has none (WindowFrame_posix.cpp).
QMargins ExpectedFrame(QWidget* window);

// Gives a fixed-frame window the maximize box its flags ask for. Windows' fixed frame (the one
// that cannot be dragged wider) comes in Qt without the box, so it is added to the native
// window, which is made for that (WindowFrame_win32.cpp); elsewhere the flag alone does it.
void AddMaximizeBox(QWidget* window);

}  // namespace kelbo
