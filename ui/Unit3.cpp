/*
 * Shows a window that borrows the keyboard: ShowAbout notes the keyboard's place before showing,
 * and setVisible gives it back on hiding, whether Button1 or a key closed the window.
 */
#include "Unit3.h"

#include "FormSupport.h"
#include "Pictures.h"
#include "ui_Unit3.h"

#include <QKeyEvent>
#include <QLabel>

namespace kelbo {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm3>()) {
  BuildForm(this, *ui_, true, 11);
}

TForm3::~TForm3() = default;

void TForm3::ShowAbout() {
  if (isVisible()) return;
  keyboard_.Note(this);
  show();
  raise();
  activateWindow();
  ui_->Button1->setFocus(Qt::OtherFocusReason);
}

void TForm3::Button1Click() { close(); }

void TForm3::keyPressEvent(QKeyEvent* event) {
  if (!HandleDialogKey(this, event)) QDialog::keyPressEvent(event);
}

void TForm3::setVisible(bool visible) {
  // Read before the base call, because a hidden window is no longer active. If the user has
  // already moved to another window, this is false and closing does not pull the keyboard away
  // from there.
  const bool hadKeyboard = !visible && isVisible() && isActiveWindow();
  QDialog::setVisible(visible);
  if (hadKeyboard) keyboard_.GiveBack();
}

void TForm3::showEvent(QShowEvent* event) {
  // The banner is decoded and the credit lines measured for the first showing, not while the
  // window waits hidden.
  if (!placed_) {
    ShowDeclaredPictures(this);
    for (QLabel* label : {ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label4})
      FitWidthToText(label);
  }
  CentreAtFirstShowing(this, placed_);
  QDialog::showEvent(event);
}

}  // namespace kelbo
