/*
 * Puts an error message into its final form and sends it to a message box or to stderr.
 */
#include "ErrorDisplay.h"

#include <QApplication>

#include <cstdio>

namespace kelbo {

Text ErrorBoxText(Text message) {
  // Compared as unsigned bytes: every character outside ASCII sorts after '.'.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

void ShowError(MessageBoxes* boxes, const Text& message) {
  if (!boxes) {
    std::fprintf(stderr, "%s\n", ErrorBoxText(message).c_str());
    return;
  }
  MessageRequest box;
  // Null when no window of the program is active.
  box.owner = QApplication::activeWindow();
  box.caption = QString::fromLatin1(kApplicationTitle);
  box.text = FromText(ErrorBoxText(message));
  box.buttons = QMessageBox::Ok;
  box.icon = QMessageBox::Critical;
  boxes->Show(box);
}

}  // namespace kelbo
