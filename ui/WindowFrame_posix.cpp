#include "WindowFrame.h"

#include <QRect>
#include <QWidget>

namespace kelbo {

QMargins ExpectedFrame(QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect client = window->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

void AddMaximizeBox(QWidget*) {}

}  // namespace kelbo
