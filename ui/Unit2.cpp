#include "Unit2.h"

#include "ErrorDisplay.h"
#include "FormSupport.h"
#include "ui_Unit2.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kelbo {

TForm2* Form2 = nullptr;

TForm2::TForm2(const Services& services, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TForm2>()), services_(services) {
  BuildForm(this, *ui_, true, 11);
  building_ = false;
  // Only the text field lays its text out in its font as it is made and at each change of it;
  // the other controls take the window's font back at once.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!qobject_cast<QLineEdit*>(child)) child->setFont(QFont());
  }
}

bool TForm2::event(QEvent* event) {
  // While the form is built, each control starts in the program's default face, which the main
  // window has already loaded: the text field would otherwise load this window's face as it is
  // made, before the main window's first frame, for a window that waits hidden. The declared
  // face is the field's again at the first showing.
  if (building_ && event->type() == QEvent::ChildAdded) {
    if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
      QFont standIn = QApplication::font();
      standIn.setResolveMask(QFont::AllPropertiesResolved);
      child->setFont(standIn);
    }
  }
  return QDialog::event(event);
}

TForm2::~TForm2() = default;

void TForm2::ShowModal() {
  keyboard_.Note(this);
  setWindowModality(Qt::ApplicationModal);
  exec();
  keyboard_.GiveBack();
}

void TForm2::Button3Click() {
  ShowErrorsOf(services_.messageBoxes, [&] {
    FileDialogRequest dialog;
    dialog.owner = this;
    dialog.title = QStringLiteral("Open Kelbo Program File");
    // Shown as "Kelbo Program File (kelbo1.exe)"; the name matches in any case, as on Windows.
    dialog.nameFilters = {
        QStringLiteral("Kelbo Program File (kelbo1.exe) ([kK][eE][lL][bB][oO]1.[eE][xX][eE])")};
    dialog.hideDetails = true;
    dialog.initialName = openDialog1FileName_;
    dialog.accept = FileDialogRequest::Accept::AnyFile;
    std::optional<FileDialogAnswer> answer = services_.fileDialogs->Open(dialog);
    if (!answer || answer->files.isEmpty()) return;
    openDialog1FileName_ = NativePath(answer->files.first());
    ui_->Edit1->setText(openDialog1FileName_);
  });
}

void TForm2::Edit1Change() { ui_->Button1->setEnabled(!ui_->Edit1->text().isEmpty()); }

void TForm2::Button1Click() {
  ShowErrorsOf(services_.messageBoxes, [&] {
    if (ui_->Edit1->text().isEmpty()) {
      MessageRequest box;
      box.caption = QStringLiteral("ERROR");
      box.text = QStringLiteral("Click Browse and choose the path!");
      box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
      if (services_.messageBoxes->Show(box) != QMessageBox::Ok) reject();
      return;
    }
    const Text programPath = ToText(ui_->Edit1->text());
    const Text chosen = ToText(openDialog1FileName_);
    // A failed write leaves the window shown, so the user can try again or cancel.
    services_.StoreSettings(programPath, services_.MakeConfigFileName(chosen));
    accept();
  });
}

void TForm2::Button2Click() { reject(); }

void TForm2::keyPressEvent(QKeyEvent* event) {
  if (!HandleDialogKey(this, event)) QDialog::keyPressEvent(event);
}

void TForm2::showEvent(QShowEvent* event) {
  // Measured for the first showing: measuring text loads the glyphs, which a window waiting
  // hidden does not need yet.
  if (!placed_) {
    ui_->Edit1->setFont(QFont());
    FitWidthToText(ui_->Label1);
  }
  CentreAtFirstShowing(this, placed_);
  QDialog::showEvent(event);
}

}  // namespace kelbo
