#include "Unit2.h"

#include "ErrorDisplay.h"
#include "FormSupport.h"
#include "ui_Unit2.h"

#include <QKeyEvent>

namespace kelbo {

TForm2* Form2 = nullptr;

TForm2::TForm2(const Services& services, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TForm2>()), services_(services) {
  BuildForm(this, *ui_, true, 11);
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
    openDialog1FileName_ = answer->files.first();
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
  if (!placed_) FitWidthToText(ui_->Label1);
  CentreAtFirstShowing(this, placed_);
  QDialog::showEvent(event);
}

}  // namespace kelbo
