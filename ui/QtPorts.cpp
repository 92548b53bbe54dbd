#include "QtPorts.h"

#include "FormSupport.h"

#include <QFileDialog>

namespace kelbo {
namespace {

// The entry the dialog reports as selected. With the patterns hidden, this Qt reports the
// entry as shown, without its patterns.
int FilterIndex(const QStringList& filters, const QString& selected) {
  for (int i = 0; i < filters.size(); ++i) {
    if (filters.at(i) == selected) return i;
  }
  for (int i = 0; i < filters.size(); ++i) {
    const QString& filter = filters.at(i);
    const qsizetype patterns = filter.lastIndexOf(u'(');
    if (patterns > 0 && filter.left(patterns).trimmed() == selected.trimmed()) return i;
  }
  return 0;
}

}  // namespace

std::optional<FileDialogAnswer> QtFileDialogs::Open(const FileDialogRequest& request) {
  const ScopedKeyboardReturn keyboard;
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
  answer.filterIndex = FilterIndex(request.nameFilters, dialog.selectedNameFilter());
  return answer;
}

QMessageBox::StandardButton QtMessageBoxes::Show(const MessageRequest& request) {
  const ScopedKeyboardReturn keyboard;
  // Qt never leaves a caption empty on X11: it puts the application's name there instead. A
  // lone blank is what an empty caption looks like.
  const QString caption = request.caption.isEmpty() ? QStringLiteral(" ") : request.caption;
  QMessageBox box(request.icon, caption, request.text, request.buttons, request.owner);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace kelbo
