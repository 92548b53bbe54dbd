#include "QtPorts.h"

#include <QFileDialog>

#include <algorithm>

namespace kelbo {

std::optional<FileDialogAnswer> QtFileDialogs::Open(const FileDialogRequest& request) {
  QFileDialog dialog(request.owner, request.title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails, request.hideDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.accept == FileDialogRequest::Accept::ExistingFiles
                         ? QFileDialog::ExistingFiles
                         : QFileDialog::AnyFile);
  if (!request.nameFilters.isEmpty()) {
    dialog.setNameFilters(request.nameFilters);
    const int index = request.filterIndex >= 0 && request.filterIndex < request.nameFilters.size()
                          ? request.filterIndex
                          : 0;
    dialog.selectNameFilter(request.nameFilters.at(index));
  }
  if (!request.initialName.isEmpty()) dialog.selectFile(request.initialName);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  FileDialogAnswer answer;
  answer.files = dialog.selectedFiles();
  answer.filterIndex =
      std::max(0, static_cast<int>(request.nameFilters.indexOf(dialog.selectedNameFilter())));
  return answer;
}

QMessageBox::StandardButton QtMessageBoxes::Show(const MessageRequest& request) {
  QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.owner);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace kelbo
