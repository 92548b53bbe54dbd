#pragma once

#include "Ports.h"

namespace kelbo {

// Qt's own file dialog, not the desktop's, so every desktop shows the same one and it can be
// driven from the keyboard alike everywhere.
class QtFileDialogs final : public FileDialogs {
 public:
  std::optional<FileDialogAnswer> Open(const FileDialogRequest& request) override;
};

class QtMessageBoxes final : public MessageBoxes {
 public:
  QMessageBox::StandardButton Show(const MessageRequest& request) override;
};

}  // namespace kelbo
