#include "Unit2.h"

#include "ErrorDisplay.h"
#include "FormSupport.h"
#include "ui_Unit2.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace kelbo {

TForm2* Form2 = nullptr;

TForm2::TForm2(const Services& services, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TForm2>()), services_(services) {
  // Before the form is built: changing the flags of a window rebuilds its focus chain.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  ui_->setupUi(this);
  SetFontPixelSize(this, 11);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The caption label is sized to its text, in whatever face stands in for the classic one.
  ui_->Label1->resize(ui_->Label1->sizeHint().width(), ui_->Label1->height());
}

TForm2::~TForm2() = default;

void TForm2::ShowModal() {
  // Shown again right after it closed, no window has the keyboard yet: the one that had it
  // before the earlier showing still gets it back.
  if (QWidget* active = QApplication::activeWindow(); active && active != this) returnTo_ = active;
  setWindowModality(Qt::ApplicationModal);
  exec();
  // The keyboard goes back where it was, also where no window manager hands it back.
  if (returnTo_ && returnTo_->isVisible()) returnTo_->activateWindow();
}

void TForm2::Button3Click() {
  try {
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
  } catch (const std::exception& error) {
    ShowError(*services_.messageBoxes, error.what());
  }
}

void TForm2::Edit1Change() { ui_->Button1->setEnabled(!ui_->Edit1->text().isEmpty()); }

void TForm2::Button1Click() {
  try {
    if (ui_->Edit1->text().isEmpty()) {
      MessageRequest box;
      box.caption = QStringLiteral("ERROR");
      box.text = QStringLiteral("Click Browse and choose the path!");
      box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
      if (services_.messageBoxes->Show(box) != QMessageBox::Ok) reject();
      return;
    }
    const Text programPath = ui_->Edit1->text().toLocal8Bit().toStdString();
    const Text chosen = openDialog1FileName_.toLocal8Bit().toStdString();
    // A failed write leaves the window shown, so the user can try again or cancel.
    services_.StoreSettings(programPath, services_.MakeConfigFileName(chosen));
    accept();
  } catch (const std::exception& error) {
    ShowError(*services_.messageBoxes, error.what());
  }
}

void TForm2::Button2Click() { reject(); }

void TForm2::keyPressEvent(QKeyEvent* event) {
  if (!HandleDialogKey(this, event)) QDialog::keyPressEvent(event);
}

void TForm2::showEvent(QShowEvent* event) {
  CentreAtFirstShowing(this, placed_);
  QDialog::showEvent(event);
}

}  // namespace kelbo
