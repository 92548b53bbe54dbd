#include "ErrorDisplay.h"

#include <QApplication>

namespace kelbo {

Text ErrorBoxText(Text message) {
  // Compared as unsigned bytes: every character outside ASCII sorts after '.'.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

void ShowError(MessageBoxes& boxes, const Text& message) {
  MessageRequest box;
  box.owner = QApplication::activeWindow();
  box.caption = QString::fromLatin1(kApplicationTitle);
  box.text = QString::fromLocal8Bit(ErrorBoxText(message));
  box.buttons = QMessageBox::Ok;
  box.icon = QMessageBox::Critical;
  boxes.Show(box);
}

}  // namespace kelbo
