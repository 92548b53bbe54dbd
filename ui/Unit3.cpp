#include "Unit3.h"

#include "FormSupport.h"
#include "Pictures.h"
#include "ui_Unit3.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace kelbo {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm3>()) {
  // Before the form is built: changing the flags of a window rebuilds its focus chain.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  ui_->setupUi(this);
  SetFontPixelSize(this, 11);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The credit lines are sized to their text, 13 pixels high.
  for (QLabel* label : {ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label4})
    label->resize(label->sizeHint().width(), 13);
}

TForm3::~TForm3() = default;

void TForm3::ShowAbout() {
  if (isVisible()) return;
  if (QWidget* active = QApplication::activeWindow(); active && active != this) returnTo_ = active;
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
  // Hidden while it has the keyboard, the window hands it back to the one it came from, as
  // a window manager would; with none, the keyboard would go nowhere.
  const bool hadKeyboard = !visible && isVisible() && isActiveWindow();
  QDialog::setVisible(visible);
  if (hadKeyboard && returnTo_ && returnTo_->isVisible()) returnTo_->activateWindow();
}

void TForm3::showEvent(QShowEvent* event) {
  // The banner is decoded for the first showing, not while the window waits hidden.
  if (!placed_) ShowDeclaredPictures(this);
  CentreAtFirstShowing(this, placed_);
  QDialog::showEvent(event);
}

}  // namespace kelbo
